// The live window's flight without its windows: the scenario played by the
// one stepper (scenario/stepper.h), a frame for each tick of the window's
// timer, on after the scenario's last step for as long as the window stays
// open; the module's faults told and the gauges that made them frozen; a
// step that fails told as fly tells it. The window (window/view.cpp) drives
// it, and a test can drive it just as well without one.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "core/panel_host.h"
#include "input/mouse.h"
#include "panel/panel_file.h"
#include "probe/call_costs.h"
#include "render/render.h"
#include "scenario/scenario.h"
#include "scenario/stepper.h"

namespace panel::window {

struct LiveFlightOptions {
  std::string scenario_path;  // the scenario's file as messages name it ("" none)
  double quit_after = 0.0;    // the flight ends after this much simulated time (0: never)
  std::string out_dir = ".";  // where the scenario's pictures are written
  std::FILE* out = stdout;    // what happens, a line each
  std::FILE* err = stderr;    // faults and failed steps
  std::function<void(const scenario::Step&)> after_step;  // hears each step at its end
};

class LiveFlight {
 public:
  // The mouse is the window's, shared by a person's clicks and the
  // scenario's; an empty scenario plays no step.
  LiveFlight(PanelHost& host, Renderer& renderer, Mouse& mouse, const PanelFile& panel, scenario::Scenario scenario,
             LiveFlightOptions options);

  // Called once before the first frame: the gauges installed as fly
  // installs them (scenario/installer.h). False, told, when they cannot be.
  bool install();
  // Called by the window's timer once per frame: the scenario's steps due,
  // one frame, and what the module did meanwhile.
  void frame();
  // Called after calls into the module between frames (a person's press, a
  // hover): faults told on the console and in the message, the gauge that
  // faulted frozen (it keeps the picture it last showed).
  void after_module_calls();
  // Called when the window closes: waits for the scenario's pictures.
  void finish();

  // False once a step cannot be played or the time to quit has come.
  bool running() const { return running_; }
  // The exit status so far: 1 after a fault, an expectation that did not
  // hold or a picture not written, 2 after a step that cannot be played.
  int status() const { return status_; }
  void raise_status(int status) { status_ = std::max(status_, status); }
  // The line the status bar shows, and its last setter.
  const std::string& message() const { return message_; }
  void set_message(std::string text) { message_ = std::move(text); }
  // Frames run so far; whether the scenario holds a click down.
  int frames() const { return stepper_.frame(); }
  bool holding() const { return stepper_.holding(); }
  // Whether the scenario has played (or given up) every step.
  bool scenario_done() const { return stepper_.steps_done(); }
  // The slowest call into the module of the last second that was slow
  // (CallCost::is_slow: more than a tenth of the frame), in words ("SLOW
  // "MyGauge" needle 1 at (4, 4): its value callback 40.2 ms, over 5.6 ms"),
  // for the status line; empty after a second without one. Each such call is
  // told on the console the first time.
  const std::string& slow_call() const { return slow_call_; }

 private:
  void tell_failure();

  PanelHost& host_;
  Renderer& renderer_;
  const PanelFile& panel_;
  scenario::Scenario scenario_;
  LiveFlightOptions options_;
  scenario::Stepper stepper_;
  bool running_ = true;
  int status_ = 0;
  std::string message_;
  // Of each module's log, by the module's place in the host: what was told
  // (counted afresh for a module that took another's place, view --watch).
  struct Seen {
    const LoadedModule* module = nullptr;
    size_t faults = 0, violations = 0, crashes = 0;
    bool stopped = false;
  };
  std::vector<Seen> seen_;
  CallCosts costs_;               // every call into the module timed
  std::string slow_call_;         // see slow_call
  std::set<std::string> told_slow_;  // the slow calls told on the console
};

}  // namespace panel::window
