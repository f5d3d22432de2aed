/*
 * Turns calibration points into angles once, then maps a value onto them and limits how far the
 * needle moves per update. fill_table_angles must have run before needle_target_angle reads
 * host_angle, and step_angle takes that target.
 */
#include "core/needle.h"

#include <cmath>

#include "core/elements.h"

namespace panel {

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
}

bool usable_table(const ELEMENT_NEEDLE* needle) {
  return needle->table && needle->table_count > 0 && needle->table_count <= kMaxCalibrationPoints &&
         writable_memory(needle->table, needle->table_count * sizeof(NONLINEARITY));
}

void fill_table_angles(ELEMENT_NEEDLE* needle) {
  if (!usable_table(needle)) return;
  const double px = needle->header.position_x, py = needle->header.position_y;
  for (uint32_t i = 0; i < needle->table_count; ++i) {
    NONLINEARITY& point = needle->table[i];
    double angle = std::atan2(point.y - py, point.x - px) * kDegreesPerRadian;
    if (i == 0) {
      if (angle < 0) angle += 360.0;
    } else {
      const double previous = needle->table[i - 1].host_angle;
      // The inner fmod keeps the sign, so 360 is added and the remainder taken again. After 350, a
      // point at 10 gives -340, then 20, and is stored as 370; angles never fall along the table.
      angle = previous + std::fmod(std::fmod(angle - previous, 360.0) + 360.0, 360.0);
    }
    point.host_angle = angle;
  }
}

double needle_target_angle(const ELEMENT_NEEDLE* needle, double value, double current) {
  if (std::isnan(value)) return current;
  const NONLINEARITY* t = needle->table;
  const uint32_t n = needle->table_count;
  if (!t || n == 0 || n > kMaxCalibrationPoints) return value;
  if (!readable_memory(t, n * sizeof(NONLINEARITY))) return current;
  if (n == 1) return t[0].host_angle;
  // The end points decide the direction, so tables with falling values work too.
  const bool rising = t[n - 1].value >= t[0].value;
  const auto before = [&](double a, double b) { return rising ? a <= b : a >= b; };
  if (before(value, t[0].value)) return t[0].host_angle;
  if (before(t[n - 1].value, value)) return t[n - 1].host_angle;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    if (before(t[i].value, value) && before(value, t[i + 1].value)) {
      const double span = t[i + 1].value - t[i].value;
      // Two points of equal value would divide by zero; the first one's angle is taken.
      const double f = span == 0.0 ? 0.0 : (value - t[i].value) / span;
      return t[i].host_angle + f * (t[i + 1].host_angle - t[i].host_angle);
    }
  }
  return t[n - 1].host_angle;
}

double step_angle(double current, double target, int max_degrees) {
  if (max_degrees <= 0 || !std::isfinite(current)) return target;
  const double diff = target - current;
  if (std::fabs(diff) <= max_degrees) return target;
  // The step follows the plain difference, not the shorter way round: from 10 towards 350 with 5
  // allowed gives 15.
  return current + (diff > 0 ? max_degrees : -max_degrees);
}

}  // namespace panel
