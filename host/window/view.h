// The live panel: the panel file's main window as a Win32 window, the
// gauges running at the simulator's 18 frames a second with the flight
// model, the mouse routed to them as the simulator routes it, the module's
// window toggles opening and closing the pop-up windows, and keys to fly; a
// scenario's steps played live by the stepper fly plays them with
// (window/live_flight.h), its pictures written into the current folder.
//
//   ← →        bank left, right (3 degrees a press)
//   ↑ ↓        pitch down, up (1 degree of the pitch command a press)
//   PgUp PgDn  throttle up, down (0.05 a press)
//   Z X C      rudder left, right (0.1 a press), centred
//   R          reset the flight to where it began
//   P          pause and go on;  F  one frame while paused
//   Esc        close
#pragma once

#include <string>

#include "core/panel_host.h"
#include "panel/panel_file.h"
#include "render/render.h"
#include "window/panel_watch.h"

namespace panel::window {

struct ViewOptions {
  std::string panel_path;  // written into the recording
  std::string scenario;    // a scenario whose steps play live ("" none)
  std::string record;      // where what the person did is written as a scenario ("" nowhere)
  bool paused = false;     // pause after the first frame
  double quit_after = 0.0; // close after this much simulated time (0: never)
  double scale = 0.0;      // window pixels per panel pixel (0: 1, or the largest that fits the screen)
  bool watch = false;      // reload the modules and the panel file when their files change (window/panel_watch.h)
  WatchOptions watching;   // how, with watch
};

// The keys, one line each, as the window's help gives them.
const char* key_help();

// Opens the panel's windows over a host with the module loaded and runs them
// until the main one is closed (with options.watch, its modules and its
// panel file reloaded as their files change, the windows staying open). Prints where each window stands on the
// screen, and every fault of the module, on the console. The exit status: 0,
// 1 when the module faulted, a scenario's expectation failed (the window
// stays open) or a file could not be written, 2 for a scenario that cannot
// be read or a step of it that cannot be played (the window closes).
int run_view(PanelHost& host, Renderer& renderer, const PanelFile& panel, const ViewOptions& options);

}  // namespace panel::window
