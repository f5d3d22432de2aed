// How fast the host runs a module. Every figure is measured beside a floor
// measured in the same run (or the budget it must keep) and held to the
// ratio of the two; the figures are written as text, JSON and a chart.
// What the bench runs is opened the way the commands open it (Opener), so
// that it measures what they run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel/panel_file.h"
#include "probe/call_costs.h"

namespace panel {
class PanelHost;
}

namespace panel::bench {

// One measured figure and what it is held against.
struct Figure {
  std::string name;
  double value = 0;
  std::string unit;
  double floor = 0;        // measured in the same run, or the budget
  std::string floor_name;  // what the floor is
  double target = 0;       // the ratio the figure should keep within (0: none)
  double limit = 0;        // the value it should keep within, in its unit (0: none)
  std::string note;
  // The figure holds the module's own time (a frame, a flight, a validation):
  // its target is the host's, for the host's own module, and is not applied
  // to another's.
  bool with_module = false;
  double ratio() const { return floor > 0 ? value / floor : 0.0; }
};

// A host made ready by the command: the module loaded (with the panel
// file's gauges resolved, where one was opened) and the world set up as the
// running commands set it up. owner keeps the host alive.
struct ReadyHost {
  std::shared_ptr<void> owner;
  PanelHost* host = nullptr;  // null: it could not be made (the command said why)
  PanelFile panel;            // the panel file opened, where one was
};

// How the bench gets its hosts, each afresh: the module alone (panel_path
// empty) or a panel file with its module; the world set up as the running
// commands set it up where set_up, else as it is made (as fly starts).
using Opener = std::function<ReadyHost(const std::string& panel_path, bool set_up)>;

struct Settings {
  std::string module;    // the module file measured
  std::string out;       // the folder its scratch files and the flight's pictures go into
  std::string panel;     // the panel file whose main window is drawn; empty: left out
  std::string scenario;  // the flight timed; empty: left out
  std::string program;   // this program, run whole for the validation and fuzz figures
  bool quick = false;    // fewer repeats, no validation or fuzz runs
  bool own_module = false;  // the module is the host's own (its targets apply to it)
  double seconds = 45;   // the most the measuring may take; a slow module gets fewer frames
};

// Every figure, in the order they are reported. Problems on the way (a
// flight that did not pass, a panel without a main window) go to stderr
// and leave their figures out.
// The calls into the module that took more than a tenth of the frame go to
// slow_calls where it is given, slowest first.
std::vector<Figure> measure(const Settings& settings, const Opener& open, std::vector<CallCost>* slow_calls = nullptr);

// A slow call in a line: "slow call: the update routine of "MyGauge" took
// 40.2 ms at worst, 40.1 ms on average: more than a tenth of the 1/18 s frame (5.6 ms)".
std::string slow_call_line(const CallCost& call);

// The machine in one line: processor, processors, the Wine under us, the date.
std::string machine();

// The figures as a text table and as JSON, headed by the machine.
std::string text_report(const std::string& machine, const std::vector<Figure>& figures);
std::string json_report(const std::string& machine, const std::vector<Figure>& figures);

// A bar per figure, its length the ratio on a logarithmic scale, a mark at
// its target, written as a PNG at path; false when it cannot be written.
bool write_chart(const std::string& path, const std::string& machine, const std::vector<Figure>& figures);

}  // namespace panel::bench
