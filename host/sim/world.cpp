#include "sim/world.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace panel::sim {

namespace {

// The flight model's state tokens: a write into one becomes its state.
constexpr uint32_t kStateTokens[] = {token::bank, token::pitch,        token::compass_heading,
                                     token::fuel_quantity, token::elevator_trim, token::indicated_altitude};

}  // namespace

void World::advance(double seconds) {
  if (!(seconds > 0.0)) return;
  if (seconds > kMaxStepSeconds) seconds = kMaxStepSeconds;
  const int64_t step_us = std::llround(seconds * 1e6);
  now_us_ += step_us;
  const double dt = static_cast<double>(step_us) / 1e6;
  // The models, in order: each sees what the ones before it made of the step.
  step_flight(dt);
  gps_.fly(dt);
  radios_.update(gps_, vars_, failures_);
  update_power();
}

void World::update_power() { vars_.set(token::turn_coordinator_flag, working(failures_, kTurnCoordinator) ? 0.0 : 1.0); }

void World::set_failure(uint32_t key, bool active) {
  if (active) {
    failures_.insert(key);
  } else {
    failures_.erase(key);
  }
  update_receivers();
  update_power();
}

void World::set_failures(const std::set<uint32_t>& keys) {
  failures_ = keys;
  update_receivers();
  update_power();
}

void World::write(uint32_t token, double value) {
  vars_.set(token, value);
  written_.insert(token);
}

void World::write_raw(uint32_t token, VAR_VALUE raw) {
  vars_.set_raw(token, raw);
  written_.insert(token);
}

void World::step_flight(double dt) {
  take_outside_writes();
  // A long step is flown as updates of at most 1/18 s, as the simulator would.
  const int updates = static_cast<int>(std::clamp(std::ceil(dt * kGaugeRate - 1e-6), 1.0, 1e6));
  for (int i = 0; i < updates; ++i) flight_.step(dt / updates);
  publish_flight();
}

void World::take_outside_writes() {
  // What was written into a state token from outside (a test, a command, a
  // scenario) since the last step, the model takes as its state.
  auto written_from_outside = [&](uint32_t token) { return written_.count(token) != 0; };
  for (uint32_t token : kStateTokens) {
    if (token != token::indicated_altitude && written_from_outside(token)) flight_.adopt(token, vars_.get(token));
  }
  const double setting = vars_.get(token::altimeter_setting);
  flight_.controls.altimeter_setting = setting > 0.0 ? setting : 29.92;
  // The altitude last, against the setting it was read with.
  if (written_from_outside(token::indicated_altitude)) flight_.adopt(token::indicated_altitude, vars_.get(token::indicated_altitude));
  flight_.controls.autopilot_engaged = vars_.get(token::autopilot_engaged) == 1.0;
  written_.clear();
}

void World::publish_flight() {
  for (const TokenValue& p : flight_.tokens()) vars_.set(p.token, p.value);
  gps_.ground_speed = flight_.ground_speed();
  gps_.track = flight_.state.heading * (3.14159265358979323846 / 180.0);
  gps_.altitude = altitude_from_metres(flight_.state.altitude);
}

// Called by a scenario's set step (and the live window's keys).
bool World::set_quantity(std::string_view name, double value) {
  const Quantity* q = find_quantity(name);
  if (!q || !accepts(*q, value)) return false;
  if (name == "temperature_unit") {
    vars_.set(token::temperature_unit, value);
    return true;
  }
  take_outside_writes();
  if (!flight_.set_quantity(name, value)) return false;
  publish();
  return true;
}

// Called after a write from outside that should show at once (a scenario's
// set step): the flight model takes what was written into its state tokens
// and shows its state against the altimeter setting as it stands, the
// receivers read the courses as they stand. A token the model only computes
// keeps the value written until the next step, as it always has.
void World::publish() {
  std::vector<std::pair<uint32_t, VAR_VALUE>> kept;
  for (uint32_t token : written_) {
    if (std::find(std::begin(kStateTokens), std::end(kStateTokens), token) == std::end(kStateTokens)) {
      kept.emplace_back(token, vars_.raw(token));
    }
  }
  take_outside_writes();
  publish_flight();
  for (const auto& [token, raw] : kept) vars_.set_raw(token, raw);
  update_receivers();
  update_power();
}

bool World::send(uint32_t event, int32_t value) {
  const Event* row = find_event(event);
  if (!row) return false;
  row->apply(*this, value);
  return true;
}

}  // namespace panel::sim
