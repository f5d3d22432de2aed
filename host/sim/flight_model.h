// The aircraft the host flies: a light single-engine aeroplane as a point
// mass with a bank, stepped once per gauge update (18 Hz). It turns the
// autopilot's roll commands, the pilot's controls and the altimeter setting
// into every flight value the panel shows.
//
// Stated constants, the behaviour they give:
// - roll: the aileron (an autopilot roll command / 16384, limited to
//   full deflection) rolls at kFullRollRate degrees per second at full
//   deflection; the roll rate answers the aileron at once (the roll
//   subsidence of a light aircraft is well under one update);
// - spiral stability: with the aileron centred the bank relaxes toward
//   level at kSpiralDecay per second (a 50-second time constant);
// - coordinated turn: turn rate g tan(bank) / airspeed, heading following;
// - pitch follows the pilot's pitch command (time constant kPitchLag,
//   at most kMaxPitchRate), raised in a bank by the angle of attack that
//   the bank's load factor adds (the pilot's back pressure, so that a turn
//   holds the height the command holds with the wings level); the flight path is the pitch less the angle of
//   attack that holds the aircraft up (kCruiseAlpha at kCruiseSpeed, in
//   inverse square of the airspeed and in proportion to the load factor of
//   the bank); vertical speed is the airspeed along that path;
// - airspeed: thrust kFullThrust (as an acceleration) times the throttle,
//   drag kDrag times the square of the airspeed, and gravity along the path;
//   the engine's power fades in the thin air from kFullPowerAltitude to none
//   at kCeilingAltitude (pressure altitude), so that no climb goes on for ever;
// - fuel: kIdleFuelFlow + (kFullFuelFlow - kIdleFuelFlow) times the
//   throttle, in gallons an hour; no fuel, no thrust;
// - the air: the standard atmosphere with the day's sea-level pressure;
//   outside temperature 15 degrees C less 1.98 per 1000 ft of pressure
//   altitude, down to kTropopauseTemperature; the altimeter reads the
//   altitude against its setting;
// - no wind and no magnetic variation: track and magnetic heading are the
//   heading, ground speed the airspeed along the ground.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace panel::sim {

inline constexpr double kGaugeRate = 18.0;  // updates per second

// The pilot's side, and what the host feeds in each update.
struct FlightControls {
  double throttle = 0.75;       // 0 to 1
  double pitch_command = 2.0;   // degrees, nose up
  double rudder = 0.0;          // -1 to 1, positive right
  double elevator_trim = 0.0;   // radians of the trim tab, positive nose up
  // The last autopilot roll command received, in raw units; it moves
  // the aileron only while the autopilot is engaged: disengaged, the
  // aileron is the pilot's, who holds it centred.
  int32_t roll_command = 0;
  bool autopilot_engaged = false;
  double altimeter_setting = 29.92;  // inches of mercury (the altimeter setting token)
};

struct FlightState {
  double bank = 0.0;            // degrees, positive left wing down
  double pitch = 2.0;           // degrees, nose up
  double heading = 35.0;        // degrees true, 0 to 360
  double airspeed = 55.0;       // metres per second, true
  double altitude = 1500.0;     // metres above sea level
  double ground_elevation = 432.0;  // metres: the terrain under the aircraft
  double fuel = 60.0;           // US gallons
  double sea_level_pressure = 29.92;  // inches of mercury: the day's air
  // Results of the last step.
  double roll_rate = 0.0;       // degrees per second, positive rolling left
  double pitch_rate = 0.0;      // degrees per second
  double turn_rate = 0.0;       // degrees per second, positive right
  double vertical_speed = 0.0;  // metres per second
  double alpha = 2.0;           // degrees, angle of attack
  double aileron = 0.0;         // -1 to 1, positive rolling left
  bool on_ground = false;
};

// A value the model publishes through a host token.
struct TokenValue {
  uint32_t token;
  double value;
};

class FlightModel {
 public:
  static constexpr double kFullRollRate = 48.0;   // degrees per second at full aileron
  static constexpr double kSpiralDecay = 0.02;    // per second
  static constexpr double kFullDeflection = 16384.0;  // roll command units
  static constexpr double kCruiseSpeed = 55.0;    // metres per second (107 knots)
  static constexpr double kCruiseAlpha = 2.0;     // degrees at cruise speed, level
  static constexpr double kStallAlpha = 16.0;     // degrees
  static constexpr double kPitchLag = 1.0;        // seconds
  static constexpr double kMaxPitchRate = 5.0;    // degrees per second
  static constexpr double kFullThrust = 2.0;      // metres per second squared
  static constexpr double kDrag = 1.5 / (55.0 * 55.0);  // per metre: cruise at 0.75 throttle
  static constexpr double kFullFuelFlow = 10.0;   // gallons per hour
  static constexpr double kIdleFuelFlow = 1.5;    // gallons per hour
  static constexpr double kFullPowerAltitude = 20000.0;  // feet of pressure altitude
  static constexpr double kCeilingAltitude = 30000.0;    // feet: no power left
  static constexpr double kLapseRate = 1.98;      // degrees C per 1000 ft
  static constexpr double kTropopauseTemperature = -56.5;  // degrees C, and no colder above
  static constexpr double kBallPerRollRate = 2.0; // ball units per degree per second (adverse yaw)
  static constexpr double kBallPerRudder = -60.0; // ball units at full rudder
  static constexpr double kAileronTravel = 0.27;  // radians at full deflection: the instrument's stops
  static constexpr double kElevatorTravel = 0.30; // radians either way: the instrument's stops
  static constexpr double kRudderTravel = 0.35;   // radians: the instrument's stops
  static constexpr double kTrimTravel = 0.36;     // radians either way: the instrument's stops

  FlightState state;
  FlightControls controls;

  // Each update: dt seconds of flight under the controls as they stand.
  void step(double dt);

  // The aileron a roll command gives: value / 16384, limited to -1 .. 1.
  static double aileron_for(int32_t roll_command);

  // Derived values, from the state.
  double ground_speed() const;                        // metres per second
  double pressure_altitude_feet() const;
  double indicated_altitude_feet() const;             // against the altimeter setting
  double outside_temperature() const;                 // degrees C
  double power_fraction() const;                      // of full power the air allows, 0 to 1
  double slip_ball() const;                           // -127 .. 127, positive right

  // Quantities of the model that have no token, set by name (a scenario's
  // set steps; their rows are in sim/quantities.h): false, and nothing
  // changed, for a name the model does not have or a value out of range.
  bool set_quantity(std::string_view name, double value);

  // Every token the model drives, with its value in the token's unit (a
  // fixed array: the world publishes them every frame without allocating).
  static constexpr size_t kDrivenTokens = 13;
  std::array<TokenValue, kDrivenTokens> tokens() const;
  // A value written into one of the model's state tokens from outside
  // (bank, pitch, heading, altitude, fuel) becomes the model's state; false
  // for a token the model only computes.
  bool adopt(uint32_t token, double value);
};

}  // namespace panel::sim
