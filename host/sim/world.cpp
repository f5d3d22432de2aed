#include "sim/world.h"

#include <cmath>

namespace panel::sim {

void World::advance(double seconds) {
  if (!(seconds > 0.0)) return;
  if (seconds > kMaxStepSeconds) seconds = kMaxStepSeconds;
  const int64_t step_us = std::llround(seconds * 1e6);
  now_us_ += step_us;
  const double dt = static_cast<double>(step_us) / 1e6;
  // The models, in order: each sees what the ones before it made of the step.
  gps_.fly(dt);
}

bool World::send(uint32_t event, int32_t value) {
  const Event* row = find_event(event);
  if (!row) return false;
  row->apply(*this, value);
  return true;
}

}  // namespace panel::sim
