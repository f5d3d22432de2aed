// The host's flight model on its own and inside the world: a few cases of
// its physics, its sign conventions and the tokens it writes.
#include <cmath>

#include <gtest/gtest.h>

#include "sim/flight_model.h"
#include "sim/world.h"

namespace {

using panel::sim::FlightModel;
using panel::sim::World;
namespace token = panel::sim::token;

constexpr double kDt = 1.0 / panel::sim::kGaugeRate;
constexpr double kPi = 3.14159265358979323846;

void fly(FlightModel& m, double seconds) {
  for (int i = 0; i < std::lround(seconds / kDt); ++i) m.step(kDt);
}

double token_value(const FlightModel& m, uint32_t t) {
  for (const panel::sim::TokenValue& v : m.tokens()) {
    if (v.token == t) return v.value;
  }
  ADD_FAILURE() << "no token " << t;
  return NAN;
}

TEST(FlightModelTest, RollCommandScalesTheAileronWithinFullDeflection) {
  struct Case { int32_t command; double aileron; };
  const Case cases[] = {{0, 0.0}, {16384, 1.0}, {6144, 0.375}, {-6144, -0.375}, {512, 0.03125},
                        {-256, -0.015625}, {32767, 1.0}, {INT32_MIN, -1.0}};
  for (const Case& c : cases) EXPECT_EQ(FlightModel::aileron_for(c.command), c.aileron) << c.command;
}

// A positive command raises the bank (left wing down), rolling at the full
// rate times the deflection; engaged only while the autopilot is on.
TEST(FlightModelTest, AileronRollsAtItsStatedRateWhileTheAutopilotIsOn) {
  FlightModel m;
  m.state.bank = 0.0;
  m.controls.autopilot_engaged = true;
  m.controls.roll_command = 6144;
  m.step(kDt);
  EXPECT_NEAR(m.state.roll_rate, 0.375 * FlightModel::kFullRollRate, 1e-12);
  EXPECT_NEAR(m.state.bank, 0.375 * FlightModel::kFullRollRate * kDt, 1e-12);
  EXPECT_LT(token_value(m, token::kAileron), 0.0);  // rolling left: the pointer moves left
  m.controls.roll_command = -16384;
  fly(m, 1.0);
  EXPECT_LT(m.state.bank, -40.0);
  EXPECT_GT(m.slip_ball(), 0.0);  // rolling right, adverse yaw slips the ball right

  m.controls.autopilot_engaged = false;
  const double before = m.state.bank;
  m.step(kDt);
  EXPECT_EQ(m.controls.roll_command, 0);
  EXPECT_EQ(m.state.aileron, 0.0);
  EXPECT_GT(m.state.bank, before);  // only the spiral stability acts
}

// Aileron centred, the bank relaxes toward level with the stated time constant.
TEST(FlightModelTest, SpiralStabilityLevelsTheWings) {
  for (double start : {30.0, -30.0}) {
    FlightModel m;
    m.state.bank = start;
    fly(m, 1.0 / FlightModel::kSpiralDecay);
    EXPECT_NEAR(m.state.bank, start * std::exp(-1.0), 0.05) << start;
  }
}

// Turn rate g tan(bank) / airspeed, to the left for a left bank; the heading
// follows and wraps through north.
TEST(FlightModelTest, CoordinatedTurn) {
  FlightModel m;
  m.state.bank = 30.0;
  m.state.heading = 10.0;
  m.step(kDt);
  const double rate = 9.80665 * std::tan(30.0 * kPi / 180.0) / m.state.airspeed * 180.0 / kPi;
  EXPECT_NEAR(m.state.turn_rate, -rate, 0.02);
  EXPECT_NEAR(token_value(m, token::kTurnRate), -rate * 65536.0 / 360.0, 5.0);
  fly(m, 10.0);
  EXPECT_GT(m.state.heading, 300.0);  // through north to the west
  EXPECT_LT(m.state.heading, 360.0);
  EXPECT_EQ(token_value(m, token::kHeading), m.state.heading);

  m.state.bank = 0.0;
  m.step(kDt);
  EXPECT_EQ(m.state.turn_rate, 0.0);
}

// Cruise is an equilibrium; pitch above it climbs, below it descends; the
// vertical speed token counts 256ths of a metre per second.
TEST(FlightModelTest, PitchAndVerticalSpeed) {
  FlightModel m;
  const panel::sim::FlightState start = m.state;
  fly(m, 60.0);
  EXPECT_NEAR(m.state.altitude, start.altitude, 0.5);
  EXPECT_NEAR(m.state.airspeed, start.airspeed, 0.05);

  m.controls.pitch_command = 6.0;
  fly(m, 10.0);
  EXPECT_GT(m.state.vertical_speed, 2.0);
  EXPECT_GT(m.state.altitude, start.altitude + 20.0);
  EXPECT_LT(m.state.airspeed, start.airspeed);  // climbing costs speed
  EXPECT_EQ(token_value(m, token::kVerticalSpeed), m.state.vertical_speed * 256.0);
  EXPECT_GT(token_value(m, token::kElevator), 0.0);

  m.controls.pitch_command = -3.0;
  fly(m, 10.0);
  EXPECT_LT(m.state.vertical_speed, -2.0);
}

// On the runway: no roll, no turn; full throttle and a raised nose lift off.
TEST(FlightModelTest, TakeOff) {
  FlightModel m;
  m.state.altitude = m.state.ground_elevation;
  m.state.airspeed = 0.0;
  m.state.on_ground = true;
  m.controls.throttle = 1.0;
  m.controls.pitch_command = 8.0;
  m.controls.autopilot_engaged = true;
  m.controls.roll_command = 16384;
  fly(m, 5.0);
  EXPECT_TRUE(m.state.on_ground);
  EXPECT_EQ(m.state.bank, 0.0);
  EXPECT_EQ(m.state.altitude, m.state.ground_elevation);
  EXPECT_GT(m.state.airspeed, 5.0);
  m.controls.roll_command = 0;
  fly(m, 40.0);
  EXPECT_FALSE(m.state.on_ground);
  EXPECT_GT(m.state.altitude, m.state.ground_elevation + 50.0);
}

// Quantities set by name, in the pilot's units; an unknown name or a value
// that is not a number changes nothing.
TEST(FlightModelTest, QuantitiesByName) {
  FlightModel m;
  EXPECT_TRUE(m.set_quantity("airspeed", 100.0));
  EXPECT_NEAR(m.state.airspeed, 51.444, 1e-3);
  EXPECT_TRUE(m.set_quantity("ground", 1417.0));
  EXPECT_TRUE(m.set_quantity("altitude", 1000.0));  // below the ground: on it
  EXPECT_TRUE(m.state.on_ground);
  EXPECT_NEAR(m.state.altitude, 1417.0 * 0.3048, 1e-9);
  EXPECT_TRUE(m.set_quantity("throttle", 3.0));
  EXPECT_EQ(m.controls.throttle, 1.0);
  EXPECT_FALSE(m.set_quantity("flaps", 1.0));
  EXPECT_FALSE(m.set_quantity("pitch", NAN));
  EXPECT_EQ(m.controls.pitch_command, 2.0);
  for (const FlightModel::Quantity& q : FlightModel::quantities()) EXPECT_TRUE(m.set_quantity(q.name, 1.0)) << q.name;
}

// The altimeter reads the true altitude when set to the day's pressure, and
// about 1000 ft more per inch set above it; the air cools with height.
TEST(FlightModelTest, AltimeterAndOutsideTemperature) {
  FlightModel m;
  m.state.altitude = 3048.0;  // 10,000 ft
  m.state.sea_level_pressure = 29.92126;
  m.controls.altimeter_setting = 29.92126;
  EXPECT_NEAR(m.indicated_altitude_feet(), 10000.0, 1e-6);
  EXPECT_NEAR(m.pressure_altitude_feet(), 10000.0, 1e-6);
  EXPECT_NEAR(m.outside_temperature(), -4.8, 1e-9);
  EXPECT_NEAR(token_value(m, token::kOutsideTemperature) * 256.0, -4.8, 1e-9);

  m.controls.altimeter_setting = 30.92126;
  EXPECT_NEAR(m.indicated_altitude_feet() - 10000.0, 920.0, 30.0);
  m.state.sea_level_pressure = 30.92126;  // a high: the same altimeter reads true again
  EXPECT_NEAR(m.indicated_altitude_feet(), 10000.0, 1e-6);
  EXPECT_LT(m.pressure_altitude_feet(), 10000.0);
  EXPECT_GT(m.outside_temperature(), -4.8);
}

// Fuel flows with the throttle; an empty tank gives no thrust.
TEST(FlightModelTest, FuelBurn) {
  FlightModel m;
  m.controls.throttle = 1.0;
  m.state.fuel = 20.0;
  fly(m, 3600.0);
  EXPECT_NEAR(m.state.fuel, 20.0 - FlightModel::kFullFuelFlow, 0.01);
  m.state.fuel = 0.0;
  const double speed = m.state.airspeed;
  m.controls.pitch_command = m.state.pitch;
  fly(m, 10.0);
  EXPECT_EQ(m.state.fuel, 0.0);
  EXPECT_LT(m.state.airspeed, speed - 2.0);
}

// In the world: tokens written from outside become the model's state, the
// roll command event moves the aileron, the GPS follows the track.
TEST(FlightModelTest, WorldAdoptsWrittenStateAndPublishesTokens) {
  World world;
  world.write(token::kBank, 15.0);
  world.write(token::kHeading, 90.0);
  world.write(token::kAltimeterSetting, 29.92);
  world.write(token::kVerticalSpeed, 12345.0);  // computed by the model: overwritten
  world.advance(kDt);
  EXPECT_NEAR(world.vars().get(token::kBank), 15.0, 0.02);
  EXPECT_LT(world.vars().get(token::kTurnRate), 0.0);
  EXPECT_LT(world.vars().get(token::kHeading), 90.0);
  EXPECT_NE(world.vars().get(token::kVerticalSpeed), 12345.0);
  EXPECT_NEAR(world.gps().track, world.flight().state.heading * kPi / 180.0, 1e-12);
  EXPECT_EQ(world.gps().ground_speed, world.flight().ground_speed());

  // What the model wrote itself is not taken back as news.
  const double bank = world.vars().get(token::kBank);
  world.advance(kDt);
  EXPECT_LT(world.vars().get(token::kBank), bank);

  // Event 65695 commands the aileron only while token 103 is 1.
  world.write(token::kBank, 0.0);
  ASSERT_TRUE(world.send(65695, 16384));
  world.advance(kDt);
  EXPECT_EQ(world.vars().get(token::kBank), 0.0);
  world.write(token::kAutopilot, 1.0);
  ASSERT_TRUE(world.send(65695, 16384));
  world.advance(kDt);
  EXPECT_NEAR(world.vars().get(token::kBank), FlightModel::kFullRollRate * kDt, 1e-3);

  // A long step is flown as updates of 1/18 s (one update of 10 s would leave
  // the bank at 24 and the heading degrees off).
  World once, frames;
  for (World* w : {&once, &frames}) w->write(token::kBank, 30.0);
  once.advance(10.0);
  for (int i = 0; i < 180; ++i) frames.advance(10.0 / 180);
  EXPECT_NEAR(once.vars().get(token::kHeading), frames.vars().get(token::kHeading), 0.05);
  EXPECT_NEAR(once.vars().get(token::kBank), frames.vars().get(token::kBank), 0.01);

  // Nothing moves without time.
  const double altitude = world.vars().get(token::kAltitude);
  world.advance(0.0);
  EXPECT_EQ(world.vars().get(token::kAltitude), altitude);
}

}  // namespace
