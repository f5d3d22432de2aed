// The simulated world: the host's variables, its GPS, the active failures
// and one clock. Everything that moves with time moves in advance(dt); the
// panel host and the commands meet the world only through this
// class. Models that join it later (flight model, radio receivers,
// autopilot) each live in a file of their own in sim/ and are stepped, in
// order, from advance(). Time moves only through advance(), which the panel
// host's clock calls (core/clock.h).
#pragma once

#include <cstdint>
#include <set>
#include <string_view>

#include "sim/events.h"
#include "sim/failures.h"
#include "sim/flight_model.h"
#include "sim/gps.h"
#include "sim/quantities.h"
#include "sim/radios.h"
#include "sim/tokens.h"
#include "sim/variables.h"

namespace panel::sim {

class World {
 public:
  // A fresh aircraft: its altimeter set to the standard 29.92 inches
  // (a --var or a scenario's set step sets another).
  World() { vars_.set(token::altimeter_setting, flight_.controls.altimeter_setting); }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The variables, to read. What the models compute they write themselves;
  // everything else writes through write().
  const Variables& vars() const { return vars_; }
  // A write into the world from outside its models (a command's --var, a
  // scenario's set step, a key event, a test): the token takes the value,
  // stored as its row says. A write into one of the flight model's state
  // tokens (bank, pitch, heading, altitude, fuel, trim) is taken over as its
  // state at its next step.
  void write(uint32_t token, double value);
  // The same with the exact bytes the host writes for the token.
  void write_raw(uint32_t token, VAR_VALUE raw);
  Gps& gps() { return gps_; }
  const Gps& gps() const { return gps_; }
  // The aircraft. Each step it takes as its state what was written into its
  // state tokens (bank, pitch, heading, altitude, fuel, trim) since the step
  // before, flies under its controls, the autopilot's engagement (token 103
  // at 1) and the altimeter setting (token 76), and writes every token it
  // drives; the GPS follows its track, ground speed and altitude.
  FlightModel& flight() { return flight_; }
  const FlightModel& flight() const { return flight_; }
  // The radio receivers: after every step, and when a knob turns a course,
  // they write what their instruments show from where the GPS has the aircraft.
  Radios& radios() { return radios_; }
  const Radios& radios() const { return radios_; }
  // Failure keys that are active; elements whose failure lists name one
  // freeze, zero or hide. From the next step the world's models act on
  // those they know (sim/failures.h): a failed receiver receives nothing,
  // a failed bus powers nothing, the turn coordinator's flag (token 279)
  // shows while its gyro has failed or has no power.
  // They change only through the calls below, so that the models always
  // know of the change.
  const std::set<uint32_t>& failures() const { return failures_; }
  // Makes a failure active or not, and the world's models act on it at
  // once, before any time passes (a scenario's fail and repair steps).
  void set_failure(uint32_t key, bool active);
  // Makes exactly these failures active (none: every failure repaired), the
  // models acting on it at once as for set_failure.
  void set_failures(const std::set<uint32_t>& keys);

  // Simulated time since the world began, in whole microseconds (so that
  // repeats and steps fall due exactly), and in seconds.
  int64_t now_us() const { return now_us_; }
  double now() const { return static_cast<double>(now_us_) / 1e6; }

  // Lets seconds of simulated time pass: the clock moves on, then every
  // model takes its step. Nothing happens for a step that is not positive
  // (or not a number); a step longer than kMaxStepSeconds is taken as that.
  static constexpr double kMaxStepSeconds = 1e6;
  void advance(double seconds);

  // The receivers show at once what they receive (a knob turned a course).
  void update_receivers() { radios_.update(gps_, vars_, failures_); }

  // Sets a quantity of sim/quantities.h by name: false, and nothing
  // changed, for a name the world does not have or a value out of its
  // range. The tokens it moves show it at once, before any time passes.
  bool set_quantity(std::string_view name, double value);
  // Shows at once what was written from outside since the last step, as
  // the tokens that follow from it: the flight model's (the altimeter's
  // reading after its setting, the state written) and the receivers'.
  void publish();

  // Acts on a key event as its row in the event table says; an event the
  // table does not list changes nothing. Returns whether a row acted.
  bool send(uint32_t event, int32_t value);

 private:
  void step_flight(double dt);
  // What was written into the flight model's state tokens from outside
  // becomes its state; then the tokens it drives show its state.
  void take_outside_writes();
  void publish_flight();
  // The instruments that need power or a gyro: the turn coordinator's flag.
  void update_power();

  Variables vars_;
  Gps gps_;
  FlightModel flight_;
  // The flight model's state tokens written from outside since its last step.
  std::set<uint32_t> written_;
  Radios radios_;
  std::set<uint32_t> failures_;
  int64_t now_us_ = 0;
};

}  // namespace panel::sim
