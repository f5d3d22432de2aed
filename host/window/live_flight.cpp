#include "window/live_flight.h"

#include <algorithm>

#include "core/elements.h"
#include "scenario/installer.h"

namespace panel::window {

LiveFlight::LiveFlight(PanelHost& host, Renderer& renderer, Mouse& mouse, const PanelFile& panel,
                       scenario::Scenario scenario, LiveFlightOptions options)
    : host_(host), renderer_(renderer), panel_(panel), scenario_(std::move(scenario)), options_(std::move(options)),
      stepper_(host, renderer, mouse, scenario_,
               {.out_dir = options_.out_dir,
                .log = options_.out,
                .log_prefix = "view: ",
                .panel = &panel,
                .flies_on = true,
                .after_calls = [this] { after_module_calls(); },
                .after_step = options_.after_step}) {}

bool LiveFlight::install() {
  // A module that faults stops, and the others go on.
  host_.stop_faulted_modules(true);
  std::vector<scenario::GaugeToInstall> gauges;
  std::string error;
  if (!scenario::flight_gauges(host_, scenario_, &panel_, &gauges, &error)) {
    std::fprintf(options_.err, "panelhost view: %s:%d: %s\n", options_.scenario_path.c_str(), scenario_.gauges_line,
                 error.c_str());
    raise_status(2);
    return false;
  }
  if (!scenario::install_gauges(host_, renderer_, gauges, &error)) {
    std::fprintf(options_.err, "panelhost view: %s\n", error.c_str());
    raise_status(1);
    return false;
  }
  return true;
}

void LiveFlight::frame() {
  if (stepper_.tick() == scenario::Stepper::Tick::Failed) tell_failure();
  after_module_calls();
  if (options_.quit_after > 0 && stepper_.frame() >= scenario::frames_for(options_.quit_after)) running_ = false;
  // Each second, the calls of that second judged (the first second not: a
  // gauge's first calls may make what it keeps), the slowest named.
  if (stepper_.frame() % 18 != 0) return;
  const std::vector<CallCost> slow = costs_.slow_calls();
  costs_.clear();
  if (stepper_.frame() == 18 || slow.empty()) {
    slow_call_.clear();
    return;
  }
  const CallCost& slowest = slow.front();
  slow_call_ = "SLOW " + slowest.what + " " + call_time_text(slowest.worst) + ", over " + call_time_text(kSlowCallSeconds);
  if (told_slow_.insert(slowest.what).second) {
    std::fprintf(options_.out, "view: slow call: %s took %s, more than a tenth of the 1/18 s frame (%s)\n",
                 slowest.what.c_str(), call_time_text(slowest.worst).c_str(), call_time_text(kSlowCallSeconds).c_str());
    std::fflush(options_.out);
  }
}

// A step that failed, told as fly tells it: an expectation that did not
// hold leaves the window open, a step that cannot be played closes it.
void LiveFlight::tell_failure() {
  const scenario::FlightResult& r = stepper_.result();
  std::string where = options_.scenario_path;
  if (r.failed_line > 0) where.append(":").append(std::to_string(r.failed_line));
  std::fprintf(options_.err, "view: %s: %s\n", where.c_str(), r.message.c_str());
  std::fflush(options_.err);
  set_message("line " + std::to_string(r.failed_line) + ": " + r.message);
  raise_status(r.expectation_failed ? 1 : 2);
  if (!r.expectation_failed) running_ = false;
}

void LiveFlight::finish() {
  if (stepper_.finish_pictures()) return;
  tell_failure();
  running_ = false;
}

// What each module did during the calls just made: faults told on the
// console and in the status line, each naming its module; the gauges a
// line names frozen, and a module that faulted stopped (the host stops
// calling it), while the others go on.
void LiveFlight::after_module_calls() {
  const auto& modules = host_.modules();
  seen_.resize(modules.size());
  for (size_t k = 0; k < modules.size(); ++k) {
    HostedModule& m = *modules[k];
    Seen& seen = seen_[k];
    if (seen.module != &m.module) seen = {.module = &m.module};
    const ModuleLog& log = m.module.log();
    std::vector<std::string> lines;
    for (const std::string& line : log.module_faults().since(seen.faults)) lines.push_back(line);
    for (const std::string& line : log.element_violations().since(seen.violations)) lines.push_back(line);
    const bool crashed = log.crashes() > seen.crashes;
    seen.faults = log.module_faults().given();
    seen.violations = log.element_violations().given();
    seen.crashes = log.crashes();
    if (lines.empty() && !crashed && (seen.stopped || !m.stopped)) continue;
    raise_status(1);
    const std::string who = m.module.name() + ": ";
    for (const std::string& line : lines) {
      std::fprintf(options_.err, "view: fault at %.2f s: %s%s\n", host_.world().now(), who.c_str(), line.c_str());
    }
    if (!lines.empty()) set_message("FAULT: " + who + lines.back());
    // The gauges the lines name stop: they keep the picture they last showed.
    std::vector<GAUGEHDR*> frozen;
    for (GAUGEHDR* g : m.gauges.installed()) {
      const std::string name = gauge_name(g);
      for (const std::string& line : lines) {
        if (line.find(name) != std::string::npos) {
          frozen.push_back(g);
          break;
        }
      }
    }
    for (GAUGEHDR* g : frozen) {
      std::fprintf(options_.err, "view: %s%s is frozen\n", who.c_str(), gauge_name(g).c_str());
      m.gauges.remove(g);
    }
    if (m.stopped && !seen.stopped) {
      seen.stopped = true;
      std::fprintf(options_.err, "view: %sthe module faulted and is stopped, its gauges showing what they last showed; "
                                 "the other modules go on\n", who.c_str());
    }
    std::fflush(options_.err);
    seen.faults = log.module_faults().given();
    seen.violations = log.element_violations().given();
    seen.crashes = log.crashes();
  }
}

}  // namespace panel::window
