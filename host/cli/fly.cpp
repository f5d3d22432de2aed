// panelhost fly: plays a scenario file against the module.
#include <windows.h>

#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/values.h"
#include "cli/contract_checks.h"
#include "cli/fly.h"
#include "cli/panel_open.h"
#include "cli/session.h"
#include "core/panel_host.h"

#include <nlohmann/json.hpp>
#include "panel/panel_drawing.h"
#include "probe/symbols.h"
#include "results/validate_output.h"
#include "scenario/installer.h"
#include "scenario/player.h"
#include "scenario/scenario.h"
#include "scenario/scenario_panel.h"
#include "support/paths.h"

namespace panel::cli {

// Works in a fixed order: read the scenario, load the modules, check and start them, fly, then
// report. Each stage before the flight returns its own status on failure, and in those cases
// *document is left unwritten, so a caller must look at the status before using it.
int fly_scenario(FlyOptions options, std::FILE* progress, nlohmann::ordered_json* document) {
  scenario::Scenario flight;
  std::string error;
  // The scenario is read before any module is loaded, because it can name the panel file that
  // decides which modules are needed.
  if (!scenario::read_file(options.scenario, scenario::host_names(), &flight, &error)) {
    std::fprintf(stderr, "panelhost fly: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& w : flight.warnings) std::fprintf(stderr, "panelhost fly: warning: %s\n", w.c_str());
  if (!make_folder("fly", options.out)) return kExitFailed;

  // The modules: those the scenario's panel file names, found beside it (or
  // given), else the one --module gives, else ours beside panelhost.exe.
  Session session;
  // The host belongs to the session, and the renderer is built on that host, so both must stay
  // alive until the flight is over. The declaration order also destroys the renderer first.
  PanelHost& host = session.host;
  Renderer renderer(host);
  PanelFile panel;
  const std::string panel_file = scenario::panel_file_for(options.scenario, flight);
  int status = kExitOk;
  if (!panel_file.empty()) {
    if (!open_panel("fly", session, renderer, panel_file, options.modules, &panel, &status)) {
      // This second message is for a panel file the scenario names itself, since only then is
      // there a scenario line to point to. One found by the default search has been reported by
      // open_panel alone.
      if (!flight.panel.empty()) {
        std::fprintf(stderr, "panelhost fly: %s:%d: the panel file named here cannot be used\n",
                     options.scenario.c_str(), flight.panel_line);
      }
      return status;
    }
  } else {
    // Without a panel file one module flies: the first of the given files, any further ones being
    // ignored here.
    const std::string module =
        options.modules.files.empty() ? support::program_folder() + "VELDAN_GAUGE.dll" : options.modules.files.front();
    if (!host.module().load(module, &error)) {
      std::fprintf(stderr, "panelhost fly: %s: %s\n", module.c_str(), error.c_str());
      // A file that cannot be read counts as bad input (2); one that was read but would not load
      // is a failed module (1).
      return host.module().load_problem() == LoadProblem::Unreadable ? 2 : 1;
    }
  }
  // The gauges the scenario installs, checked before any of them starts, each
  // module with its own (a name no module has is the player's to tell).
  std::vector<scenario::GaugeToInstall> chosen;
  // Where this fails, no module is checked or started here and the code goes on to scenario::fly.
  if (scenario::flight_gauges(host, flight, panel_file.empty() ? nullptr : &panel, &chosen, &error)) {
    for (const auto& m : host.modules()) {
      std::vector<GAUGEHDR*> its;
      for (const scenario::GaugeToInstall& g : chosen) {
        // Gauges are matched to their module by address, not by name, so two modules that hold a
        // gauge of the same name each get their own.
        if (g.module == &m->module) its.push_back(g.gauge);
      }
      int refused = 0;
      // An entry with no handle holds no loaded module and is passed over. A loaded module with no
      // gauge in this flight still goes through with an empty list, because this call also starts
      // it. The first refusal ends the command before anything flies.
      if (m->module.handle() && !contract_checks_allow("fly", host, m->module, its, &refused)) return refused;
    }
  }
  // A module that faults stops, its gauges showing what they last showed; the others fly on.
  host.stop_faulted_modules(true);
  // With --format json the progress goes to stderr and the document to stdout.
  const bool json = options.format == "json" || document;
  // A stream given by the caller wins. Otherwise JSON, or a caller that wants the document, sends
  // the progress to stderr, so that stdout carries nothing but the result.
  std::FILE* log = progress ? progress : json ? stderr : stdout;
  std::fprintf(log, "%s: %s, %.1f s of flight\n", options.scenario.c_str(),
               flight.title.empty() ? "(no title)" : flight.title.c_str(), scenario::seconds_for(flight.total_frames));
  // Pushes the heading out before the flight, which may take a while, in case the stream is
  // buffered.
  std::fflush(log);
  const scenario::FlightResult result = scenario::fly(host, flight, options.out, log,
                                                              panel_file.empty() ? nullptr : &panel, {}, options.update);
  host.module().check_heaps();
  // Each line names its module.
  std::vector<std::string> violations, faults;
  // Gathered once as text, because the same lines are printed to the log and later put into the
  // JSON.
  for (const auto& m : host.modules()) {
    const std::string who = m->module.name() + ": ";
    for (uint32_t slot : m->module.log().violations()) violations.push_back(who + "slot " + std::to_string(slot) + " called");
    for (const std::string& what : m->module.log().module_faults()) faults.push_back(who + what);
  }
  for (const std::string& v : violations) std::fprintf(log, "  contract violation: %s\n", v.c_str());
  for (const std::string& what : faults) std::fprintf(log, "  fault: %s\n", what.c_str());
  if (!result.passed) {
    std::string where;
    if (result.failed_line > 0) where.append(":").append(std::to_string(result.failed_line));
    std::fprintf(stderr, "panelhost fly: %s%s: %s\n", options.scenario.c_str(), where.c_str(), result.message.c_str());
    // An expectation that did not hold gives 1; any other failure of the flight counts as a bad
    // scenario and gives 2. Violations and faults do not change either status.
    status = result.expectation_failed ? kExitFailed : kExitBadInput;
  } else {
    std::fprintf(log, "%s: every expectation held\n", options.scenario.c_str());
    // A flight can meet every expectation and still fail, if a module broke its contract or
    // faulted on the way.
    if (!violations.empty() || !faults.empty()) status = kExitFailed;
  }
  if (json) {
    // "passed" follows the exit status and not result.passed. A flight whose expectations all held
    // but with one contract violation therefore has passed false, failed_line null and an empty
    // message; the reason is then in contract_violations or faults. The ordered type keeps the
    // keys in the order written here.
    nlohmann::ordered_json out = {{"scenario", options.scenario},
                                  {"title", flight.title},
                                  {"module", host.module().file().path},
                                  {"seconds", scenario::seconds_for(flight.total_frames)},
                                  {"passed", status == kExitOk},
                                  {"failed_line", result.failed_line > 0 ? nlohmann::ordered_json(result.failed_line)
                                                                         : nlohmann::ordered_json(nullptr)},
                                  {"message", result.passed ? "" : result.message}};
    nlohmann::ordered_json expectations = nlohmann::ordered_json::array();
    for (const scenario::ExpectationResult& e : result.expectations) {
      expectations.push_back({{"line", e.line},
                              {"condition", e.condition},
                              {"seconds", e.seconds},
                              {"held", e.held},
                              {"message", e.message}});
    }
    out["expectations"] = expectations;
    nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
    for (const scenario::PictureResult& p : result.pictures) {
      // No difference picture is given as null, so a reader need not treat an empty text as a
      // path.
      pictures.push_back({{"line", p.line},
                          {"kept", p.kept},
                          {"actual", p.actual},
                          {"difference", p.difference.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(p.difference)},
                          {"passed", p.passed},
                          {"updated", p.updated},
                          {"message", p.message}});
    }
    out["pictures"] = pictures;
    out["files"] = result.files;
    out["contract_violations"] = violations;
    out["faults"] = faults;
    // Each call into a module that faulted, where it struck in the developer's terms, a field each.
    nlohmann::ordered_json crashes = nlohmann::ordered_json::array();
    for (const auto& m : host.modules()) {
      for (const CrashPoint& point : m->module.log().crash_points()) {
        // A crash point with neither code nor address has nothing to describe, so its fault is
        // null; one of the two is enough for fault_at to be asked.
        crashes.push_back({{"module", m->module.name()},
                           {"call", point.call},
                           {"ended", point.ended},
                           {"fault", point.code || point.address ? results::fault_json(fault_at(point.code, point.address))
                                                                 : nlohmann::ordered_json(nullptr)}});
      }
    }
    out["crashes"] = crashes;
    if (document) {
      *document = out;
    } else {
      // The replace handler puts a replacement character where a text is not valid UTF-8. With the
      // default handler dump would throw, and the whole result would be lost over one odd byte in
      // a name or message.
      std::printf("%s\n", out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    }
  }
  return status;
}


namespace {

std::function<int()> define(Arguments& command) {
  // The options are shared because the parser fills them after this function has returned; the
  // command's lambda holds the same object and so keeps it alive until it runs.
  auto o = std::make_shared<FlyOptions>();
  command.add_option("SCENARIO", o->scenario, "the scenario file (TOML)")->required();
  add_module_options(command, o->modules);
  command.add_option("--out", o->out, "the folder the scenario's files are written into (default: .; made if missing)");
  command.add_option("--format", o->format,
                     "text (default) or json: the flight's result with each expectation's, on stdout (the progress "
                     "then on stderr; the schema is host/cli/schemas/fly.schema.json)")
      ->type_name("FORMAT")
      ->check(one_of({"text", "json"}));
  command.add_flag("--update", o->update,
                   "rewrite the kept picture of every picture step with kept = \"FILE\" from what it draws, instead of "
                   "comparing");
  add_force_option(command);
  command.footer(
      "Flies a scenario: installs the gauges, plays its timed steps one frame every 1/18 s, writes its pictures, "
      "the CSV of its recorded tokens and their plots into the output folder. Pictures of the whole panel are "
      "drawn from the scenario's panel file (panel = \"FILE\", default: panel/panel.cfg in the scenario's folder "
      "or the nearest one above it), and its modules found as render --panel finds them (a scenario without a "
      "panel file flies the module --module gives, by default VELDAN_GAUGE.dll beside panelhost.exe). A picture step with kept = \"FILE\" is compared with that picture (from the "
      "scenario's folder) as compare compares, within its tolerance = T and pixels = N (default 0 and 0); past them, "
      "the difference is written beside the picture and the flight fails there.\n"
      "Exit status 0 when every expectation held, 1 when one did not, 2 for a bad scenario.");
  // The options are passed by value, so the flight works on its own copy.
  return [o] { return fly_scenario(*o); };
}

}  // namespace

// A const at namespace scope is private to its source file by default; extern makes it visible to
// the code that lists the commands.
extern const Command fly_command = {"fly", "fly a scenario file: its steps, pictures, CSV and plots", define};

}  // namespace panel::cli
