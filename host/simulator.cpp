#include "simulator.h"

#include <cmath>

namespace panel {

namespace {

constexpr uint32_t kPressureToken = 76;
constexpr uint32_t kPressureUpEvent = 65883;
constexpr uint32_t kPressureDownEvent = 65884;

// The pressure setting moves in whole hundredths between 28.10 and 31.50, so
// that stepping never accumulates rounding: each value is the double nearest
// to its hundredths. A setting outside the range (or not a number) is first
// brought to the nearer end.
void step_pressure(VariableStore& vars, int hundredths) {
  double h = vars.get(kPressureToken) * 100.0;
  if (!(h >= 2810.0)) h = 2810.0;
  if (h > 3150.0) h = 3150.0;
  long next = std::lround(h) + hundredths;
  if (next < 2810) next = 2810;
  if (next > 3150) next = 3150;
  vars.set(kPressureToken, static_cast<double>(next) / 100.0);
}

}  // namespace

void Simulator::apply(uint32_t event, int32_t /*value*/, VariableStore& vars) {
  switch (event) {
    case kPressureUpEvent: step_pressure(vars, 1); break;
    case kPressureDownEvent: step_pressure(vars, -1); break;
    default: break;
  }
}

}  // namespace panel
