// Flies a scenario through the panel host: the gauges installed, one frame
// every 1/18 s of flight time, each step at its frame, the recorded tokens
// written to the CSV and drawn in the plots when the flight ends.
#pragma once

#include <string>
#include <vector>

#include "core/panel_host.h"
#include "panel/panel_file.h"
#include "scenario/scenario.h"

namespace panel::scenario {

// The names a scenario may use against this host: the token table's tokens
// and the flight model's quantities.
Names host_names();

// One expect step as it was flown: its line, the condition in words, the
// flight time it was decided at, and whether it held (else why not).
struct ExpectationResult {
  int line = 0;
  std::string condition;
  double seconds = 0;
  bool held = false;
  std::string message;
};

struct FlightResult {
  bool passed = false;   // every expectation held
  bool expectation_failed = false;  // else a step could not be played
  int failed_line = 0;   // the step that did not hold (0: none)
  std::string message;   // why not, or what went wrong
  std::vector<ExpectationResult> expectations;  // in the order flown
  std::vector<std::string> files;               // every file written, in order
};

// Plays the scenario on a host with its module loaded, writing every file
// the scenario names into out_dir; progress lines (pictures written, files
// made, expectations met) go to log. The panel file, resolved against the
// module, places the gauges in the pictures of the whole panel (its main
// window, cut to the gauges installed when the scenario names only some);
// with none, such a picture is a fault of its step.
FlightResult fly(PanelHost& host, const Scenario& scenario, const std::string& out_dir, std::FILE* log,
                 const PanelFile* panel = nullptr);

}  // namespace panel::scenario
