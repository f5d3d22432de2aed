// panelhost fly: plays a scenario file against the module.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/command.h"
#include "core/panel_host.h"
#include "scenario/player.h"
#include "scenario/scenario.h"

namespace panel::cli {

namespace {

struct FlyOptions {
  std::string scenario;
  std::string module;  // empty: VELDAN_GAUGE.dll beside panelhost.exe
  std::string out = ".";
};

std::string beside_program(const char* file) {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string dir(path, n);
  return dir.substr(0, dir.find_last_of("\\/") + 1) + file;
}

int run_fly(FlyOptions options) {
  scenario::Scenario flight;
  std::string error;
  if (!scenario::read_file(options.scenario, scenario::host_names(), &flight, &error)) {
    std::fprintf(stderr, "panelhost fly: %s\n", error.c_str());
    return 2;
  }
  if (options.module.empty()) options.module = beside_program("VELDAN_GAUGE.dll");
  std::error_code made;
  std::filesystem::create_directories(options.out, made);
  if (made || !std::filesystem::is_directory(options.out)) {
    std::fprintf(stderr, "panelhost fly: cannot make the folder %s\n", options.out.c_str());
    return 2;
  }

  sim::World world;
  PanelHost host(world);
  if (!host.module().load(options.module, &error)) {
    std::fprintf(stderr, "panelhost fly: %s: %s\n", options.module.c_str(), error.c_str());
    return host.module().load_problem() == LoadProblem::Unreadable ? 2 : 1;
  }
  std::printf("%s: %s, %.1f s of flight\n", options.scenario.c_str(),
              flight.title.empty() ? "(no title)" : flight.title.c_str(), scenario::seconds_for(flight.total_frames));
  const scenario::FlightResult result = scenario::fly(host, flight, options.out, stdout);
  for (uint32_t slot : host.log().violations()) std::printf("  contract violation: slot %u called\n", slot);
  for (const std::string& what : host.log().module_faults()) std::printf("  fault: %s\n", what.c_str());
  if (!result.passed) {
    const std::string where = result.failed_line > 0 ? ":" + std::to_string(result.failed_line) : "";
    std::fprintf(stderr, "panelhost fly: %s%s: %s\n", options.scenario.c_str(), where.c_str(), result.message.c_str());
    return result.expectation_failed ? 1 : 2;
  }
  std::printf("%s: every expectation held\n", options.scenario.c_str());
  return host.log().violations().empty() && host.log().module_faults().empty() ? 0 : 1;
}


std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<FlyOptions>();
  command.add_option("SCENARIO", o->scenario, "the scenario file (TOML)")->required();
  command.add_option("--module", o->module, "the gauge module (default: VELDAN_GAUGE.dll beside panelhost.exe)");
  command.add_option("--out", o->out, "the folder the scenario's files are written into (default: .)");
  command.footer(
      "Flies a scenario: installs the gauges, plays its timed steps one frame every 1/18 s, writes its pictures, "
      "the CSV of its recorded tokens and their plots into the output folder.\n"
      "Exit status 0 when every expectation held, 1 when one did not, 2 for a bad scenario.");
  return [o] { return run_fly(*o); };
}

}  // namespace

extern const Command fly_command = {"fly", "fly a scenario file: its steps, pictures, CSV and plots", define};

}  // namespace panel::cli
