// Flying a scenario, for panelhost fly and panelhost report.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace panel::cli {

struct FlyOptions {
  std::string scenario;
  std::string module;  // empty: VELDAN_GAUGE.dll beside panelhost.exe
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
