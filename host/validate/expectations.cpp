#include "validate/expectations.h"

#include "gauge_manifest.h"

#include <iterator>

namespace panel {

const ExpectedGauge* Expectations::at(size_t index) const {
  for (const ExpectedGauge& g : gauges) {
    if (g.index == index) return &g;
  }
  return nullptr;
}

Expectations project_manifest() {
  Expectations out{.source = "VELDAN_GAUGE", .export_name = "VELDAN_GAUGE.dll", .module_design = true};
  for (const veldan::ManifestGauge& g : veldan::kGaugeManifest) {
    out.gauges.push_back({g.index, g.name, g.design_width, g.has_callback});
  }
  const veldan::ManifestRollKnob& knob = veldan::kRollKnob;
  out.roll_knob = ExpectedRollKnob{.gauge = veldan::kGaugeManifest[knob.gauge].name,
                                   .command_event = knob.command_event,
                                   .left = {std::begin(knob.left), std::end(knob.left)},
                                   .right = {std::begin(knob.right), std::end(knob.right)}};
  return out;
}

}  // namespace panel
