// What one module in particular must provide beyond the contract every
// module keeps: its export directory name and its gauges at their table
// indexes with their names, design widths and whether each has a gauge
// callback. This project's module brings its manifest (gauge_manifest.h);
// a developer's module may bring a file of its own. The validator applies
// the expectations of a run (its CheckSettings, check.h) only when asked,
// as checks of their own (the manifest check, and a MISSING row for each
// gauge the table lacks).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace panel {

struct ExpectedGauge {
  uint32_t index = 0;
  std::string name;
  uint32_t design_width = 0;
  bool has_callback = false;
};

// A roll knob controller a gauge of the module has, as a soak watches it
// (gauge_manifest.h tells ours): the gauge's icon of three images shows the
// knob (0 L, 1 centred, 2 R), and each command it sends with its event is
// one of its side's (centred: 0 alone), any other than 0 only while the
// autopilot is on.
struct ExpectedRollKnob {
  std::string gauge;
  uint32_t command_event = 0;
  std::vector<int32_t> left, right;
};

struct Expectations {
  std::string source;       // where they come from: "VELDAN_GAUGE" or a file
  std::string export_name;  // empty: any
  std::vector<ExpectedGauge> gauges;
  // The rules of this project's module's own design apply as well (its
  // manifest only): every header's seven routines the same functions, each
  // passing the first gauge's top element; module id 0x13; init and deinit
  // routines; a mouse list on every gauge; tooltips of at least one
  // argument; no offsets, switch words or user data beyond the module's.
  bool module_design = false;
  std::optional<ExpectedRollKnob> roll_knob;  // none: nothing of one is watched

  // The gauge expected at that table index, or null.
  const ExpectedGauge* at(size_t index) const;
};

// This project's module as its manifest has it.
Expectations project_manifest();

}  // namespace panel
