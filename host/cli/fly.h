// Flying a scenario, for panelhost fly and panelhost report.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "cli/panel_open.h"

namespace panel::cli {

struct FlyOptions {
  std::string scenario;
  // The panel's modules (--module, --module-path); without a panel file,
  // the first file given, else VELDAN_GAUGE.dll beside panelhost.exe.
  ModuleOptions modules;
  std::string out = ".";
  std::string format = "text";
  bool update = false;  // rewrite the kept pictures of picture steps
};

// Flies the scenario into options.out; the exit status. The progress goes to
// progress (by default stdout, or stderr with format json); the result, as
// panelhost fly --format json prints it, into *document where given (and
// then not printed).
int fly_scenario(FlyOptions options, std::FILE* progress = nullptr, nlohmann::ordered_json* document = nullptr);

}  // namespace panel::cli
