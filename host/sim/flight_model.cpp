/*
 * Advances one aircraft through time and converts its state to and from the units the gauges use.
 * step() reads the controls, clearing the roll command while the autopilot is off, and updates the
 * state in a fixed order: bank, pitch, flight path, airspeed, height, heading, fuel. Later stages
 * use what earlier ones have just computed, so reordering them changes the flight. The const
 * methods derive readings from the state on demand, and tokens() gathers them for publishing.
 * set_quantity() and adopt() take values from outside by name or by token, and refuse or limit
 * them first.
 */
#include "sim/flight_model.h"

#include "sim/quantities.h"
#include "sim/tokens.h"

#include <algorithm>
#include <cmath>

namespace panel::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 9.80665;
constexpr double kFeetPerMetre = 1.0 / 0.3048;
constexpr double kStandardPressure = 29.92126;  // inches of mercury
constexpr double kMinFlyingSpeed = 5.0;         // metres per second: below it no turn
constexpr double kMaxLoadFactor = 3.8;

double radians(double degrees) { return degrees * (kPi / 180.0); }
double degrees(double radians) { return radians * (180.0 / kPi); }

// Feet that a pressure setting moves the altimeter's reading away from the
// standard atmosphere's (positive for a setting below standard).
double setting_offset_feet(double setting) {
  // A setting of 28.92 gives about 939 feet; the standard pressure gives exactly 0.
  return 145442.16 * (1.0 - std::pow(setting / kStandardPressure, 0.190263));
}

double wrap_heading(double h) {
  // fmod keeps the sign of its argument, so -10 stays -10 here and becomes 350 below.
  h = std::fmod(h, 360.0);
  return h < 0.0 ? h + 360.0 : h;
}

}  // namespace

double FlightModel::aileron_for(int32_t roll_command) {
  // kFullDeflection is a double, so the division keeps fractions: 8192 gives 0.5, not 0.
  return std::clamp(roll_command / kFullDeflection, -1.0, 1.0);
}

// Called once per update with the time since the last one.
void FlightModel::step(double dt) {
  // Written as a negation so that a dt that is not a number is turned away too, along with zero
  // and negative ones.
  if (!(dt > 0.0)) return;
  FlightState& s = state;
  FlightControls& c = controls;
  // Disengaged, the autopilot's last command is dropped with it.
  if (!c.autopilot_engaged) c.roll_command = 0;
  // Taken before any fuel is burnt, so the step that empties the tank still has its thrust.
  const bool has_fuel = s.fuel > 0.0;
  const double throttle = std::clamp(c.throttle, 0.0, 1.0);

  // Roll: the aileron against the spiral stability; no roll on the wheels.
  s.aileron = aileron_for(c.roll_command);
  // With the aileron centred, a bank of 30 degrees gives -0.6 degrees per second, back toward
  // level.
  s.roll_rate = s.on_ground ? 0.0 : kFullRollRate * s.aileron - kSpiralDecay * s.bank;
  s.bank = s.on_ground ? 0.0 : s.bank + s.roll_rate * dt;
  s.bank = std::clamp(s.bank, -180.0, 180.0);

  // Lift: the angle of attack that holds the load factor of the bank.
  const double v = std::max(s.airspeed, 1.0);
  // A bank of 60 degrees gives a load of 2. The floor under the cosine keeps the load positive and
  // at most 3.8 at 90 degrees and beyond, where the cosine reaches zero or turns negative.
  const double load = std::min(1.0 / std::max(std::cos(radians(s.bank)), 1.0 / kMaxLoadFactor), kMaxLoadFactor);
  const double level_alpha = kCruiseAlpha * (kCruiseSpeed / v) * (kCruiseSpeed / v);

  // Pitch toward the command, and in a bank above it by what the load
  // factor adds to the angle of attack: the flight path stays the one the
  // command gives with the wings level.
  const double back_pressure = std::min(level_alpha * (load - 1.0), kStallAlpha);
  // At 55 m/s in a 60-degree bank the back pressure is 2 degrees, so a command of 2 settles at a
  // pitch of 4; alpha is then 4 as well and the path stays level.
  const double wanted_rate =
      std::clamp((c.pitch_command + back_pressure - s.pitch) / kPitchLag, -kMaxPitchRate, kMaxPitchRate);
  s.pitch_rate = wanted_rate;
  s.pitch = std::clamp(s.pitch + s.pitch_rate * dt, -45.0, 45.0);

  s.alpha = std::min(level_alpha * load, 30.0);
  double path = std::clamp(s.pitch - std::min(s.alpha, kStallAlpha) - std::max(0.0, s.alpha - kStallAlpha), -30.0,
                           30.0);
  // on_ground is still the previous step's value here; only a path above zero lifts the aircraft
  // off.
  if (s.on_ground && path < 0.0) path = 0.0;

  // Airspeed: thrust, drag, gravity along the path.
  const double thrust = has_fuel ? kFullThrust * throttle * power_fraction() : 0.0;
  // At 55 m/s, level, with throttle 0.75 and full power available, thrust and drag are both 1.5
  // and the speed holds.
  const double accel = thrust - kDrag * s.airspeed * s.airspeed - kG * std::sin(radians(path));
  s.airspeed = std::max(0.0, s.airspeed + accel * dt);

  // Climb or descent; the ground stops a descent.
  s.vertical_speed = s.airspeed * std::sin(radians(path));
  s.altitude += s.vertical_speed * dt;
  // Equality counts as ground contact, so an aircraft resting exactly at the ground elevation
  // stays on its wheels.
  if (s.altitude <= s.ground_elevation) {
    s.altitude = s.ground_elevation;
    if (s.vertical_speed < 0.0) s.vertical_speed = 0.0;
    s.on_ground = true;
    s.bank = 0.0;
  } else {
    s.on_ground = false;
  }

  // The coordinated turn.
  s.turn_rate = (s.on_ground || s.airspeed < kMinFlyingSpeed)
                    ? 0.0
                    : degrees(kG * std::tan(radians(std::clamp(-s.bank, -75.0, 75.0))) / s.airspeed);
  s.heading = wrap_heading(s.heading + s.turn_rate * dt);

  // Fuel.
  if (has_fuel) {
    // Closing the throttle still burns the idle flow; 0.75 burns 7.875 gallons an hour. The 3600
    // below turns that into gallons per second.
    const double flow = kIdleFuelFlow + (kFullFuelFlow - kIdleFuelFlow) * throttle;
    s.fuel = std::max(0.0, s.fuel - flow * dt / 3600.0);
  }
}

double FlightModel::ground_speed() const {
  // The arcsine recovers the path angle from the two speeds, and the tiny divisor floor keeps a
  // standing aircraft from dividing by zero.
  return state.airspeed * std::cos(std::asin(std::clamp(state.vertical_speed / std::max(state.airspeed, 1e-9), -1.0, 1.0)));
}

double FlightModel::pressure_altitude_feet() const {
  return state.altitude * kFeetPerMetre + setting_offset_feet(state.sea_level_pressure);
}

double FlightModel::indicated_altitude_feet() const {
  // When the setting equals the day's sea-level pressure the two offsets cancel, and the reading
  // is the true altitude in feet.
  return pressure_altitude_feet() - setting_offset_feet(controls.altimeter_setting);
}

double FlightModel::outside_temperature() const {
  // 10000 feet gives -4.8 degrees; the floor takes over at about 36,100 feet.
  return std::max(15.0 - kLapseRate * pressure_altitude_feet() / 1000.0, kTropopauseTemperature);
}

double FlightModel::power_fraction() const {
  // Halfway through the fade, at 25000 feet, this gives 0.5.
  return std::clamp((kCeilingAltitude - pressure_altitude_feet()) / (kCeilingAltitude - kFullPowerAltitude), 0.0, 1.0);
}

double FlightModel::slip_ball() const {
  // Full left aileron from level rolls at 48, which alone puts the ball at -96; full right rudder
  // adds -60, and the sum is held at -127.
  const double ball = kBallPerRollRate * -state.roll_rate + kBallPerRudder * std::clamp(controls.rudder, -1.0, 1.0);
  return std::clamp(ball, -127.0, 127.0);
}

std::array<TokenValue, FlightModel::kDrivenTokens> FlightModel::tokens() const {
  const FlightState& s = state;
  const double elevator = std::clamp(0.025 * (s.alpha - kCruiseAlpha) + 0.05 * s.pitch_rate - controls.elevator_trim,
                                     -kElevatorTravel, kElevatorTravel);
  // Scaling to token units happens only here, so the state stays in its own units: a turn of 3
  // degrees per second is published as about 546. The aileron's sign is flipped on the way out.
  // Keep the rows equal in number to kDrivenTokens: an extra row does not compile, but a missing
  // one leaves a trailing entry with token 0.
  return {{
      {token::vertical_speed, s.vertical_speed * 256.0},
      {token::slip_ball, slip_ball()},
      {token::turn_rate, s.turn_rate * (65536.0 / 360.0)},
      {token::indicated_altitude, indicated_altitude_feet()},
      {token::pitch, s.pitch},
      {token::bank, s.bank},
      {token::compass_heading, s.heading},
      {token::outside_air_temperature, outside_temperature() / 256.0},
      {token::fuel_quantity, s.fuel},
      {token::elevator_position, elevator},
      {token::elevator_trim, controls.elevator_trim},
      {token::aileron_position, -s.aileron * kAileronTravel},
      {token::rudder_position, std::clamp(controls.rudder, -1.0, 1.0) * kRudderTravel},
  }};
}

namespace {

constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;

}  // namespace

bool FlightModel::set_quantity(std::string_view name, double value) {
  const Quantity* q = find_quantity(name);
  // Checked before any assignment, so a refused value leaves the model untouched.
  if (!q || !accepts(*q, value)) return false;
  if (name == "throttle") {
    controls.throttle = value;
  } else if (name == "pitch_command") {
    controls.pitch_command = value;
  } else if (name == "rudder") {
    controls.rudder = value;
  } else if (name == "airspeed") {
    state.airspeed = value * kMetresPerSecondPerKnot;
  } else if (name == "altitude" || name == "ground") {
    const double metres = value / kFeetPerMetre;
    if (name == "ground") state.ground_elevation = metres;
    else state.altitude = metres;
    // Either change can bring ground and aircraft together: with the ground at 432 m, an altitude
    // of 1000 feet (304.8 m) is raised to 432 and the aircraft stands level on its wheels.
    if (state.altitude <= state.ground_elevation) {
      state.altitude = state.ground_elevation;
      state.on_ground = true;
      state.bank = 0.0;
    } else {
      state.on_ground = false;
    }
  } else if (name == "sea_level_pressure") {
    state.sea_level_pressure = value;
  } else {
    return false;
  }
  return true;
}

bool FlightModel::adopt(uint32_t token, double value) {
  // Needed ahead of the switch because std::clamp passes a NaN straight through into the state.
  if (!std::isfinite(value)) return false;
  switch (token) {
    case token::bank: state.bank = std::clamp(value, -180.0, 180.0); return true;
    case token::pitch:
      state.pitch = std::clamp(value, -45.0, 45.0);
      // The command moves with the pitch; otherwise the next steps would pull the nose back to the
      // old command.
      controls.pitch_command = state.pitch;
      return true;
    case token::compass_heading: state.heading = wrap_heading(value); return true;
    // Inverts indicated_altitude_feet(). A value below the terrain is held at the ground
    // elevation, so the altimeter then reads higher than what was written.
    case token::indicated_altitude:
      // The altitude that makes the altimeter read the value written.
      state.altitude = std::max(state.ground_elevation,
                                (value + setting_offset_feet(controls.altimeter_setting) -
                                 setting_offset_feet(state.sea_level_pressure)) / kFeetPerMetre);
      return true;
    case token::fuel_quantity: state.fuel = std::max(0.0, value); return true;
    case token::elevator_trim: controls.elevator_trim = std::clamp(value, -kTrimTravel, kTrimTravel); return true;
    default: return false;
  }
}

}  // namespace panel::sim
