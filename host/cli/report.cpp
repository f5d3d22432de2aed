// panelhost report: one HTML page about a module for the author who receives
// it: the validation, every gauge at three scales beside its mouse map, the
// panel file's windows and the flight of a scenario.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/command.h"
#include "support/format.h"
#include "cli/expect.h"
#include "cli/fly.h"
#include "cli/panel_open.h"
#include "cli/session.h"
#include "cli/values.h"
#include "inspect/module_info.h"
#include "panel/panel_drawing.h"
#include "probe/child_runner.h"
#include "render/render.h"
#include "results/validate_output.h"
#include "scenario/player.h"
#include "scenario/scenario.h"
#include "report/report_page.h"
#include "support/files.h"
#include "support/paths.h"
#include "validate/validator.h"

namespace panel::cli {

namespace {

// Just module and dir are required. An empty panel or scenario leaves its section off the page,
// and an empty expect is replaced by a default in run_report.
struct ReportOptions {
  std::string module;
  std::string dir;
  std::string panel;
  std::string scenario;
  std::string expect;  // as validate --expect; empty: by the module's name
  double timeout = 10.0;
};

// Flushed at once, so progress shows during the long steps even when stdout is a pipe.
void say(const char* what) {
  std::printf("report: %s\n", what);
  std::fflush(stdout);
}

// Whether the panel file and the scenario given can be used, read and
// checked against the module before anything is drawn, so that a bad one
// leaves no part of a report behind; else the exit status.
bool inputs_usable(const ReportOptions& o, int* status) {
  if (!o.panel.empty()) {
    Session session;
    Renderer renderer(session.host);
    PanelFile file;
    if (!open_panel("report", session, renderer, o.panel, ModuleOptions{.files = {o.module}}, &file, status)) return false;
  }
  if (!o.scenario.empty()) {
    scenario::Scenario flight;
    std::string error;
    if (!scenario::read_file(o.scenario, scenario::host_names(), &flight, &error)) {
      std::fprintf(stderr, "panelhost report: %s\n", error.c_str());
      *status = kExitBadInput;
      return false;
    }
  }
  return true;
}

// Copies each picture the flight compared with a kept one beside the page
// (flight/kept/NAME), so that the page needs nothing from outside; the
// copies' names relative to the page, "" for one that cannot be copied.
std::vector<std::string> copy_kept_pictures(const nlohmann::ordered_json& flight, const std::string& dir) {
  std::vector<std::string> copies;
  if (!flight.is_object() || !flight.contains("pictures")) return copies;
  for (const auto& p : flight["pictures"]) {
    const std::string kept = p["kept"].get<std::string>();
    const std::string name = "flight/kept/" + std::filesystem::path(kept).filename().string();
    std::error_code error;
    std::filesystem::create_directories(dir + "/flight/kept", error);
    std::filesystem::copy_file(kept, dir + "/" + name, std::filesystem::copy_options::overwrite_existing, error);
    copies.push_back(error ? "" : name);
  }
  return copies;
}

int run_report(const ReportOptions& o) {
  const auto started = std::chrono::steady_clock::now();
  int usable = kExitOk;
  if (!inputs_usable(o, &usable)) return usable;
  // The validation, in child processes as validate runs it.
  say("validating");
  const std::string expect = o.expect.empty() ? default_expectations(o.module) : o.expect;
  std::optional<Expectations> expectations;
  std::string expect_error;
  if (!read_expectations(expect, &expectations, &expect_error)) {
    std::fprintf(stderr, "panelhost report: --expect: %s\n", expect_error.c_str());
    return kExitBadInput;
  }
  const ValidationReport checked = validate_module(
      o.module,
      {.child_program = support::program_path(), .time_limit = o.timeout, .expectations = std::move(expectations)},
      checks());
  if (checked.unreadable) {
    for (const CheckResult& r : checked.results) std::fprintf(stderr, "panelhost report: %s\n", ValidationReport::line(r).c_str());
    return kExitBadInput;
  }
  if (!make_folder("report", o.dir)) return kExitFailed;
  report::PageContents page{.module = o.module, .validation = results::validation_json(checked, o.module)};

  // What the module holds, and each gauge drawn.
  {
    Session session;
    int status = kExitOk;
    if (!session.open(o.module, &status)) return status;
    session.apply({});
    say("describing the gauges");
    page.info = inspect::describe_module(session.host, o.module);
    say("drawing the gauges at scales 0.5, 1 and 2");
    std::string error;
    if (!report::draw_gauges(session.host, page.info, o.dir, &error)) {
      std::fprintf(stderr, "panelhost report: %s\n", error.c_str());
      return kExitFailed;
    }
  }

  // The panel file's windows.
  if (!o.panel.empty()) {
    say("drawing the panel file's windows");
    Session session;
    Renderer renderer(session.host);
    PanelFile file;
    int status = kExitOk;
    if (!open_panel("report", session, renderer, o.panel, ModuleOptions{.files = {o.module}}, &file, &status)) return status;
    session.apply({});
    std::string error;
    if (!install_panel(session.host, file, &error)) {
      std::fprintf(stderr, "panelhost report: %s\n", error.c_str());
      return kExitFailed;
    }
    session.run_frames(1, 0.0);
    if (!report::draw_windows(renderer, session.host, file, o.dir, &page.windows, &error)) {
      std::fprintf(stderr, "panelhost report: %s\n", error.c_str());
      return kExitFailed;
    }
    page.panel = o.panel;
  }

  // The flight of the scenario: its expectations, its pictures and plots.
  bool flight_held = true;
  if (!o.scenario.empty()) {
    say("flying the scenario");
    FlyOptions fly{.scenario = o.scenario, .modules = {.files = {o.module}}, .out = o.dir + "/flight"};
    const int flown = fly_scenario(fly, stdout, &page.flight);
    if (page.flight.is_null()) return flown;
    flight_held = flown == kExitOk;
    page.scenario = o.scenario;
    page.kept_copies = copy_kept_pictures(page.flight, o.dir);
  }
  page.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const std::string path = o.dir + "/index.html";
  std::string reason;
  if (!support::write_file(path, report::page_html(page, o.dir), &reason)) {
    std::fprintf(stderr, "panelhost report: cannot write %s: %s\n", path.c_str(), reason.c_str());
    return kExitFailed;
  }
  std::printf("%s: %s, %s\n", path.c_str(), counted(checked.results.size(), "check").c_str(),
              counted(page.info["gauges"].size(), "gauge").c_str());
  // The page is written either way; a status of failure says why here too.
  std::fflush(stdout);
  for (const CheckResult& r : checked.results) {
    if (r.status == CheckStatus::Fail || r.status == CheckStatus::Crashed || r.status == CheckStatus::Timeout) {
      std::fprintf(stderr, "panelhost report: %s", ValidationReport::line(r).c_str());
    }
  }
  if (!flight_held) std::fprintf(stderr, "panelhost report: the flight's expectations did not all hold (see its section)\n");
  return checked.passed() && flight_held ? kExitOk : kExitFailed;
}

std::function<int()> define(Arguments& command) {
  // Shared with the returned function, which runs after the parser has filled the fields and
  // define is long gone.
  auto o = std::make_shared<ReportOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("OUTDIR", o->dir, "the folder the page (index.html) and its pictures go into (made if missing)")
      ->required();
  command.add_option("--panel", o->panel, "a panel file: each of its windows drawn on the page");
  command.add_option("--scenario", o->scenario, "a scenario to fly: its expectations, pictures and plots on the page");
  command.add_option("--expect", o->expect,
                     "the manifest the validation applies, as validate --expect (VELDAN_GAUGE, FILE or none; by default "
                     "VELDAN_GAUGE for a module named VELDAN_GAUGE.dll, else none)")
      ->type_name("WHAT");
  command.add_option("--timeout", o->timeout, "seconds each check may take (default 10)")
      ->type_name("SECONDS")
      ->check(number_in(0.0, false, 3600.0));
  command.footer(
      "Writes OUTDIR/index.html, one page with no outside resources (its pictures beside it): the validation with "
      "every check's status and message, every gauge at scales 0.5, 1 and 2 beside its mouse map and the table of "
      "its rectangles (cursor, help id, event or function, what a click sent, tooltip text; hovering a rectangle "
      "lights its row), the windows of the panel file and the flight of the scenario.\n"
      "Exit status: 0 the module passed every check and every expectation of the flight held, 1 one did not or a "
      "file could not be written, 2 a bad command line, scenario or panel file, or a file that cannot be read as a "
      "module.");
  return [o] { return run_report(*o); };
}

}  // namespace

extern const Command report_command = {
    "report", "write one HTML page about a module: validation, gauges and mouse maps, panel windows, a flight", define};

}  // namespace panel::cli
