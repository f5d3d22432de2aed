// The simulated world: variables stored as the token table says, events
// acting as the event table says, one clock that every model steps on.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/variable_binding.h"
#include "sim/world.h"

namespace {

namespace token = veldan::token;

using panel::sim::Storage;
using panel::sim::World;

TEST(WorldTest, EachTokenIsStoredAsItsRowSays) {
  World world;
  const panel::sim::Variables& vars = world.vars();
  world.write(token::fuel_selector, 2.9);  // the fuel selector: an integer, truncated
  EXPECT_EQ(vars.storage(token::fuel_selector), Storage::Int32);
  EXPECT_EQ(vars.raw(token::fuel_selector).i32, 2);
  world.write(token::indicated_altitude, 2.9);   // the altitude: a double
  EXPECT_EQ(vars.raw(token::indicated_altitude).d, 2.9);
  world.write(99999, -1.5);  // a token the table does not list: a double
  EXPECT_EQ(vars.storage(99999), Storage::Double);
  EXPECT_EQ(vars.get(99999), -1.5);

  MODULE_VAR var{.token = 307};
  panel::refresh_variable(vars, var);
  EXPECT_EQ(var.value_type, VAR_TYPE_INT32);
  EXPECT_EQ(var.value.i32, 2);

  for (const panel::sim::Token& t : panel::sim::tokens()) {
    EXPECT_EQ(panel::sim::find_token(t.id), &t);
    EXPECT_NE(std::string(t.name), "");
  }
}

TEST(WorldTest, EventsActAsTheirRowsSayAndOthersChangeNothing) {
  World world;
  world.write(token::altimeter_setting, 29.92);
  EXPECT_TRUE(world.send(veldan::event::altimeter_setting_up, 0));
  EXPECT_EQ(world.vars().get(token::altimeter_setting), 29.93);
  EXPECT_TRUE(world.send(veldan::event::altimeter_setting_down, 0));
  EXPECT_TRUE(world.send(veldan::event::altimeter_setting_down, 0));
  EXPECT_EQ(world.vars().get(token::altimeter_setting), 29.91);
  EXPECT_FALSE(world.send(12345, 7));
  EXPECT_EQ(world.vars().get(token::altimeter_setting), 29.91);
  for (const panel::sim::Event& e : panel::sim::events()) {
    EXPECT_EQ(panel::sim::find_event(e.id), &e);
    EXPECT_NE(e.apply, nullptr) << e.id;
  }
}

// One clock in whole microseconds; the aircraft, and the GPS with it, move
// on it; a step that is not positive, or not a number, passes no time.
TEST(WorldTest, AdvanceMovesTheClockAndTheModels) {
  World world;
  const int64_t start = world.gps().latitude;
  world.advance(0.5);
  world.advance(0.5);
  EXPECT_EQ(world.now_us(), 1000000);
  EXPECT_EQ(world.now(), 1.0);
  ASSERT_GT(world.flight().ground_speed(), 0.0);
  EXPECT_NE(world.gps().latitude, start);
  const int64_t moved = world.gps().latitude;
  for (double bad : {0.0, -1.0, std::nan("")}) world.advance(bad);
  EXPECT_EQ(world.now_us(), 1000000);
  EXPECT_EQ(world.gps().latitude, moved);
  world.advance(1e300);
  EXPECT_EQ(world.now_us(), 1000000 + static_cast<int64_t>(World::kMaxStepSeconds * 1e6));
}

}  // namespace
