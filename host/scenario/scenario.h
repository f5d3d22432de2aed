// Scripted flights: a scenario file (TOML) read into a list of timed steps
// that the host plays against the module, frame by frame.
//
//   title = "..."                      what the flight shows
//   gauges = ["MyGauge", "MyOther"]  the gauges installed (default: all)
//   panel = "../panel/panel.cfg"       the panel file pictures are drawn from
//                                      (default: panel/panel.cfg in the
//                                      scenario's folder or one above it)
//   [record]                           a CSV of tokens over time (a row at the
//                                      end of every `every` seconds), and plots
//   tokens = [80, 83]
//   every = 0.5                        seconds between rows (default 0.5)
//   csv = "flight.csv"
//   [[plot]]                           one line per token, drawn into a PNG
//   file = "bank.png", title = "Bank"
//   references = [20, 22]              values marked across it, dashed
//   tokens = [80]                      (default: every recorded token)
//   [[step]]                           the steps, in order; each has one action
//   at = 12.0                          optional: the flight time it starts at
//   set = 80, value = 0                a token, or a named quantity ("throttle")
//                                      within its range
//   click = "MyGauge", point = [146, 110], hold = 0.5
//                                      a left click at a point of a gauge in its
//                                      design pixels, held for seconds
//   advance = 30  |  frames = 10       time passing, in seconds or frames
//   png = "panel.png", gauge = "..."   the panel (or one gauge) as it stands;
//   kept = "kept/panel.png"            with kept, compared with that picture
//   tolerance = 0, pixels = 0          (from the scenario's folder) within
//                                      a channel's difference and a count
//   expect = 80, min = 20, max = 23, for = 600
//   expect = 103, equals = 1           a condition on a token, now or (with
//                                      for) at every frame of the next seconds
//   fail = 20  |  repair = 20          a failure key made active, or not
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "sim/quantities.h"

namespace panel::scenario {

enum class Action { Set, Click, Advance, Png, Expect, Fail, Repair };

struct Step {
  int line = 0;  // where the step starts in the file
  Action action = Action::Advance;
  int frame = 0;  // the frame of the flight at which the step begins
  // Set: a token, or a named quantity when name is not empty. Expect: the
  // token. Fail, Repair: the failure key.
  uint32_t token = 0;
  std::string name;
  double value = 0.0;
  // Click: the gauge and the point, design pixels; hold seconds.
  std::string gauge;
  int x = 0, y = 0;
  double hold = 0.0;
  // Advance: whole frames (seconds are turned into frames at the gauge rate).
  int frames = 0;
  // Png: the file, and the gauge (empty: the whole panel); the kept
  // picture it is compared with (empty: none), as written, and how closely.
  std::string file;
  std::string kept;
  int tolerance = 0;
  int pixels = 0;
  // Expect: the token within min .. max (inclusive), for frames after now
  // (0: now only).
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
};

struct Plot {
  int line = 0;
  std::string file;
  std::string title;  // empty: the scenario's
  std::vector<double> references;  // values marked with a dashed line
  std::vector<uint32_t> tokens;
};

struct Scenario {
  std::string folder;               // the folder it was read from ("" for text)
  std::string title;
  std::vector<std::string> gauges;  // empty: every gauge the module has
  int gauges_line = 0;
  std::string panel;                // as written; empty: the default
  int panel_line = 0;
  std::vector<uint32_t> record;     // tokens written to the CSV
  int record_every = 9;             // frames between rows
  std::string csv;
  std::vector<Plot> plots;
  std::vector<Step> steps;
  int total_frames = 0;             // the flight's length
  // "SOURCE:LINE: ..." for each value given a token outside its range (a
  // set, an expectation): played as given, and told.
  std::vector<std::string> warnings;
};

// What the host knows of: tokens in its table, and named quantities with
// their ranges (null for a name it does not have).
struct Names {
  std::function<bool(uint32_t)> token;
  std::function<const sim::Quantity*(std::string_view)> quantity;
  // The number of the token of that name, or 0; tokens may be named where a number goes.
  std::function<uint32_t(std::string_view)> token_named;
};

// Reads a scenario. On a fault, false and a one-line message starting with
// "SOURCE:LINE: " that names what is wrong.
bool read(std::string_view text, const std::string& source, const Names& names, Scenario* out, std::string* error);
// Reads the file PATH.
bool read_file(const std::string& path, const Names& names, Scenario* out, std::string* error);

// Frames for a number of seconds at the gauge rate (rounded to nearest).
int frames_for(double seconds);
// The flight time of a frame count.
double seconds_for(int frames);

}  // namespace panel::scenario
