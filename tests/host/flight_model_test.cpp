// The host's flight model on its own and inside the world: a few cases of
// its physics, its sign conventions and the tokens it writes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sim/flight_model.h"
#include "sim/world.h"

namespace {

using panel::sim::FlightModel;
using panel::sim::World;
namespace token = veldan::token;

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
  EXPECT_LT(token_value(m, token::aileron_position), 0.0);  // rolling left: the pointer moves left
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
  EXPECT_NEAR(token_value(m, token::turn_rate), -rate * 65536.0 / 360.0, 5.0);
  fly(m, 10.0);
  EXPECT_GT(m.state.heading, 300.0);  // through north to the west
  EXPECT_LT(m.state.heading, 360.0);
  EXPECT_EQ(token_value(m, token::compass_heading), m.state.heading);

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
  EXPECT_EQ(token_value(m, token::vertical_speed), m.state.vertical_speed * 256.0);
  EXPECT_GT(token_value(m, token::elevator_position), 0.0);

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

// Quantities set by name, in the pilot's units, each within its range: a
// value outside it, not a number, or an unknown name changes nothing.
TEST(FlightModelTest, QuantitiesByName) {
  FlightModel m;
  EXPECT_TRUE(m.set_quantity("airspeed", 100.0));
  EXPECT_NEAR(m.state.airspeed, 51.444, 1e-3);
  EXPECT_TRUE(m.set_quantity("ground", 1417.0));
  EXPECT_TRUE(m.set_quantity("altitude", 1000.0));  // below the ground: on it
  EXPECT_TRUE(m.state.on_ground);
  EXPECT_NEAR(m.state.altitude, 1417.0 * 0.3048, 1e-9);
  EXPECT_FALSE(m.set_quantity("flaps", 1.0));
  EXPECT_FALSE(m.set_quantity("temperature_unit", 1.0));  // the world's, not the aircraft's

  World world;
  for (const panel::sim::Quantity& q : panel::sim::quantities()) {
    SCOPED_TRACE(q.name);
    EXPECT_TRUE(world.set_quantity(q.name, q.min));
    EXPECT_TRUE(world.set_quantity(q.name, q.max));
    const FlightModel before = world.flight();
    const double unit = world.vars().get(token::temperature_unit);
    const double step = q.whole ? 1.0 : 1e-9 * std::max(1.0, std::fabs(q.max));
    for (double bad : {q.min - step, q.max + step, static_cast<double>(NAN)}) {
      EXPECT_FALSE(world.set_quantity(q.name, bad)) << bad;
    }
    if (q.whole) {
      EXPECT_FALSE(world.set_quantity(q.name, (q.min + q.max) / 2.0 + 0.25));
    }
    const FlightModel& after = world.flight();
    for (auto [was, is] : {std::pair{before.controls.throttle, after.controls.throttle},
                           std::pair{before.controls.pitch_command, after.controls.pitch_command},
                           std::pair{before.controls.rudder, after.controls.rudder},
                           std::pair{before.state.airspeed, after.state.airspeed},
                           std::pair{before.state.altitude, after.state.altitude},
                           std::pair{before.state.ground_elevation, after.state.ground_elevation},
                           std::pair{before.state.sea_level_pressure, after.state.sea_level_pressure}}) {
      EXPECT_EQ(was, is);
    }
    EXPECT_EQ(world.vars().get(token::temperature_unit), unit);
  }
}

// A quantity set shows in the tokens at once, before any time passes: the
// altimeter reads the new altitude, the readout's unit is the new setting;
// what was written into the state tokens before is kept, not overwritten.
TEST(FlightModelTest, ASetQuantityIsVisibleAtOnce) {
  World world;
  world.write(token::altimeter_setting, 29.92);
  world.write(token::compass_heading, 280.0);
  ASSERT_TRUE(world.set_quantity("sea_level_pressure", 29.92));
  ASSERT_TRUE(world.set_quantity("altitude", 5000.0));
  EXPECT_NEAR(world.vars().get(token::indicated_altitude), 5000.0, 0.5);
  EXPECT_EQ(world.vars().get(token::compass_heading), 280.0);
  EXPECT_EQ(world.flight().state.heading, 280.0);
  ASSERT_TRUE(world.set_quantity("temperature_unit", 1));
  EXPECT_EQ(world.vars().get(token::temperature_unit), 1.0);
  EXPECT_EQ(world.now_us(), 0);
  // Away from standard pressure: set to the day's pressure the altimeter
  // reads the true altitude; set 2 inches of mercury above it, about 1,800 ft
  // high, and 1 inch below it, about 940 ft low.
  struct Case {
    double setting, sea_level_pressure, reads;
  } cases[] = {{30.92, 30.92, 5000.0}, {28.5, 28.5, 5000.0}, {31.92, 29.92, 6801.6}, {28.92, 29.92, 4062.4}};
  for (const Case& c : cases) {
    world.write(token::altimeter_setting, c.setting);
    ASSERT_TRUE(world.set_quantity("sea_level_pressure", c.sea_level_pressure));
    ASSERT_TRUE(world.set_quantity("altitude", 5000.0));
    EXPECT_NEAR(world.vars().get(token::indicated_altitude), c.reads, 0.5) << c.setting << " over " << c.sea_level_pressure;
    // An altitude written as the altimeter's reading is read as written once
    // the model has taken it and worked the reading out again.
    world.write(token::indicated_altitude, 7000.0);
    world.advance(0.001);
    EXPECT_NEAR(world.vars().get(token::indicated_altitude), 7000.0, 1.0) << c.setting;
  }
}

// After the sample flight's climb, its level-off (pitch 2, throttle 0.75)
// holds the height within 50 ft for ten minutes, with the wings level and
// in the autopilot's turns either way (the pilot's back pressure in a bank).
TEST(FlightModelTest, LevelFlightHoldsAfterALevelOff) {
  // 150 / 16384 of aileron holds a bank of 22 degrees against the spiral stability.
  for (int32_t command : {0, 150, -150}) {
    SCOPED_TRACE(command);
    World world;
    world.write(token::altimeter_setting, 29.92);
    ASSERT_TRUE(world.set_quantity("ground", 1417));
    ASSERT_TRUE(world.set_quantity("altitude", 1417));
    ASSERT_TRUE(world.set_quantity("airspeed", 0));
    ASSERT_TRUE(world.set_quantity("pitch_command", 0));
    ASSERT_TRUE(world.set_quantity("throttle", 1));
    for (int i = 0; i < 15 * 18; ++i) world.advance(kDt);
    ASSERT_TRUE(world.set_quantity("pitch_command", 8));
    for (int i = 0; i < 95 * 18; ++i) world.advance(kDt);
    ASSERT_TRUE(world.set_quantity("pitch_command", 2));
    ASSERT_TRUE(world.set_quantity("throttle", 0.75));
    const double level = world.vars().get(token::indicated_altitude);
    world.write(token::autopilot_engaged, 1.0);
    double low = level, high = level, bank = 0;
    for (int i = 0; i < 600 * 18; ++i) {
      world.send(veldan::event::autopilot_roll_command, command);
      world.advance(kDt);
      low = std::min(low, world.vars().get(token::indicated_altitude));
      high = std::max(high, world.vars().get(token::indicated_altitude));
      bank = world.vars().get(token::bank);
    }
    std::printf("  level-off at %.0f ft, aileron %d/16384 (bank %.1f): %.1f to %.1f ft over ten minutes\n", level,
                command, bank, low, high);
    EXPECT_NEAR(std::fabs(bank), command ? 22.0 : 0.0, 0.5);
    EXPECT_GT(low, level - 50.0);
    EXPECT_LT(high, level + 50.0);
  }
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
  EXPECT_NEAR(token_value(m, token::outside_air_temperature) * 256.0, -4.8, 1e-9);

  m.controls.altimeter_setting = 30.92126;
  EXPECT_NEAR(m.indicated_altitude_feet() - 10000.0, 920.0, 30.0);
  m.state.sea_level_pressure = 30.92126;  // a high: the same altimeter reads true again
  EXPECT_NEAR(m.indicated_altitude_feet(), 10000.0, 1e-6);
  EXPECT_LT(m.pressure_altitude_feet(), 10000.0);
  EXPECT_GT(m.outside_temperature(), -4.8);
}

// At the edges of what the pilot can set, every token the world writes
// stays within its row's range: a climb at full power for six hours ends
// at the ceiling, a zoom from the highest altitude at the highest speed
// into the thinnest air tops out below the altimeter's range, and the
// lowest ground in the densest air reads within it.
TEST(FlightModelTest, TheEdgesOfTheEnvelopeKeepEveryTokenInItsRange) {
  struct Case {
    const char* what;
    double seconds;
    std::vector<std::pair<const char*, double>> quantities;
    double altimeter_setting;
    double top;  // the highest pressure altitude it may reach, feet
  };
  const Case cases[] = {
      {"six hours at full power, nose up", 6 * 3600.0, {{"throttle", 1}, {"pitch_command", 30}}, 29.92, FlightModel::kCeilingAltitude},
      {"a zoom from 30000 ft at 200 knots in a low",
       600.0,
       {{"sea_level_pressure", 25}, {"altitude", 30000}, {"airspeed", 200}, {"throttle", 1}, {"pitch_command", 30}},
       31.5, 37000},
      {"the lowest ground in a high",
       600.0,
       {{"sea_level_pressure", 32.5}, {"ground", -1500}, {"altitude", -1500}, {"throttle", 0}, {"pitch_command", -30}},
       28.1, -3000},
  };
  for (const Case& c : cases) {
    World world;
    for (const auto& [name, value] : c.quantities) ASSERT_TRUE(world.set_quantity(name, value)) << name;
    world.write(token::altimeter_setting, c.altimeter_setting);
    double highest = -1e9;
    for (int i = 0; i < std::lround(c.seconds / kDt); ++i) {
      world.advance(kDt);
      highest = std::max(highest, world.flight().pressure_altitude_feet());
      const veldan::Token* out = world.vars().first_out_of_range();
      ASSERT_EQ(out, nullptr) << c.what << ": " << out->name << " = " << world.vars().get(out->id) << " after "
                              << i * kDt << " s";
    }
    std::printf("  %s: pressure altitude at most %.0f ft\n", c.what, highest);
    EXPECT_LT(highest, c.top) << c.what;
  }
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
  world.write(token::bank, 15.0);
  world.write(token::compass_heading, 90.0);
  world.write(token::altimeter_setting, 29.92);
  world.write(token::vertical_speed, 12345.0);  // computed by the model: overwritten
  world.advance(kDt);
  EXPECT_NEAR(world.vars().get(token::bank), 15.0, 0.02);
  EXPECT_LT(world.vars().get(token::turn_rate), 0.0);
  EXPECT_LT(world.vars().get(token::compass_heading), 90.0);
  EXPECT_NE(world.vars().get(token::vertical_speed), 12345.0);
  EXPECT_NEAR(world.gps().track, world.flight().state.heading * kPi / 180.0, 1e-12);
  EXPECT_EQ(world.gps().ground_speed, world.flight().ground_speed());

  // What the model wrote itself is not taken back as news.
  const double bank = world.vars().get(token::bank);
  world.advance(kDt);
  EXPECT_LT(world.vars().get(token::bank), bank);

  // Event 65695 commands the aileron only while token 103 is 1.
  world.write(token::bank, 0.0);
  ASSERT_TRUE(world.send(veldan::event::autopilot_roll_command, 16384));
  world.advance(kDt);
  EXPECT_EQ(world.vars().get(token::bank), 0.0);
  world.write(token::autopilot_engaged, 1.0);
  ASSERT_TRUE(world.send(veldan::event::autopilot_roll_command, 16384));
  world.advance(kDt);
  EXPECT_NEAR(world.vars().get(token::bank), FlightModel::kFullRollRate * kDt, 1e-3);

  // A long step is flown as updates of 1/18 s (one update of 10 s would leave
  // the bank at 24 and the heading degrees off).
  World once, frames;
  for (World* w : {&once, &frames}) w->write(token::bank, 30.0);
  once.advance(10.0);
  for (int i = 0; i < 180; ++i) frames.advance(10.0 / 180);
  EXPECT_NEAR(once.vars().get(token::compass_heading), frames.vars().get(token::compass_heading), 0.05);
  EXPECT_NEAR(once.vars().get(token::bank), frames.vars().get(token::bank), 0.01);

  // Nothing moves without time.
  const double altitude = world.vars().get(token::indicated_altitude);
  world.advance(0.0);
  EXPECT_EQ(world.vars().get(token::indicated_altitude), altitude);
}

// A fresh aircraft's altimeter is set to standard; a trim written past the
// control's travel stops at it (the instrument's track ends there), one
// within it stands.
TEST(FlightModelTest, AFreshAircraftsAltimeterAtStandardAndTheTrimWithinItsTravel) {
  World world;
  EXPECT_EQ(world.vars().get(token::altimeter_setting), 29.92);

  const double travel = FlightModel::kTrimTravel;
  const double cases[][2] = {{0.2, 0.2}, {-0.2, -0.2}, {1.0, travel}, {-5.0, -travel}, {travel, travel}};
  for (const auto& [written, held] : cases) {
    SCOPED_TRACE(written);
    world.write(token::elevator_trim, written);
    world.advance(kDt);
    EXPECT_EQ(world.vars().get(token::elevator_trim), held);
  }
}

}  // namespace
