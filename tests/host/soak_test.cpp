// The soak's checks: the token ranges, what the host sees of the roll knob
// controller and of what the elements were given, and a soak that stops at
// the first frame out of range.
#include "scenario/soak.h"
#include "validate/expectations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/elements.h"
#include "input/mouse.h"
#include "sim/gps.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each token's range includes its ends and nothing past them, whatever its
// storage; a value that is not a number is out of every range.
TEST(TokenRanges, TheFirstTokenOutOfItsRangeIsNamed) {
  struct Case {
    uint32_t token;
    double value;
    const char* out;  // the token named, or null
  };
  const Case cases[] = {
      {token::bank, 180.0, nullptr},
      {token::bank, -180.0, nullptr},
      {token::bank, 180.5, "BANK"},
      {token::bank, kNaN, "BANK"},
      {token::outside_air_temperature, -std::numeric_limits<double>::infinity(), "OUTSIDE_AIR_TEMPERATURE"},
      {token::altimeter_setting, 28.1, nullptr},
      {token::altimeter_setting, 28.09, "ALTIMETER_SETTING"},
      {token::nav2_to_from, 2, nullptr},
      {token::nav2_to_from, 3, "NAV2_TO_FROM"},        // stored as int16
      {token::nav2_to_from, -1, "NAV2_TO_FROM"},
      {token::fuel_selector, 4, "FUEL_SELECTOR"},      // stored as int32
      {token::nav1_course_deviation, 1.0000001, "NAV1_COURSE_DEVIATION"},
  };
  for (const Case& c : cases) {
    panel::sim::World world;
    ASSERT_EQ(world.vars().first_out_of_range(), nullptr) << "a fresh world";
    world.write(c.token, c.value);
    const veldan::Token* out = world.vars().first_out_of_range();
    EXPECT_STREQ(out ? out->name : nullptr, c.out) << c.token << " = " << c.value;
  }
}

// Every token of the table is judged, the first and the last too: each
// one alone just past an end of its range is the one named (where its
// storage can hold a value past that end).
TEST(TokenRanges, EveryTokenIsJudged) {
  for (const veldan::Token& t : panel::sim::tokens()) {
    for (const double past : {t.max + std::max(1.0, std::fabs(t.max)), t.min - std::max(1.0, std::fabs(t.min))}) {
      if (t.storage == panel::sim::Storage::Int16 && std::fabs(past) > 32767) continue;
      if (t.storage == panel::sim::Storage::Int32 && std::fabs(past) > 2147483647.0) continue;
      panel::sim::World world;
      world.write(t.id, past);
      const veldan::Token* out = world.vars().first_out_of_range();
      EXPECT_EQ(out, &t) << t.name << " = " << past << ", named: " << (out ? out->name : "none");
    }
  }
}

// Our module's roll knob, as its manifest tells of it.
panel::scenario::RollKnob ours() {
  const panel::ExpectedRollKnob k = *panel::project_manifest().roll_knob;
  return {.command_event = k.command_event, .left = k.left, .right = k.right};
}

// The knob's picture and the commands the events carry, as the host sees
// them after a frame.
class RollKnobWatchTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ap = gauge("RadioAP2");
    ASSERT_NE(ap, nullptr);
    ASSERT_TRUE(host.gauges().install(ap, 1.0f));
  }
  // Turns the knob (a point of the gauge at scale 1) and runs a frame, the
  // autopilot off so that nothing is sent.
  void turn(int x, int y) {
    world.write(token::autopilot_engaged, 0);
    panel::Mouse mouse(host);
    mouse.press(ap, x, y);
    mouse.release();
    host.clock().tick(0.0);
  }
  GAUGEHDR* ap = nullptr;
};

TEST_F(RollKnobWatchTest, CommandsAgainstTheKnobOrWithTheAutopilotOffAreNamed) {
  struct Case {
    int x, y;          // the knob's child clicked: L (146, 110), centre (179, 90), R (216, 110)
    int32_t command;   // the roll command the frame sent
    double autopilot;  // its state at the frame's update
    const char* wrong; // what the watch says, or "" for nothing wrong
  };
  const Case cases[] = {
      {146, 110, 6144, 1, ""},
      {146, 110, 512, 1, ""},
      {146, 110, 0, 0, ""},
      {146, 110, -256, 1, "the roll knob at L sent the roll command -256"},
      {146, 110, 2048, 1, "the roll knob at L sent the roll command 2048"},
      {146, 110, 1024, 0.5, "the roll knob at L sent the roll command 1024 with the autopilot off (0.5)"},
      {216, 110, -256, 1, ""},
      {216, 110, 512, 1, "the roll knob at R sent the roll command 512"},
      {179, 90, 0, 0, ""},
      {179, 90, 6144, 1, "the roll knob centred sent the roll command 6144"},
  };
  for (const Case& c : cases) {
    turn(c.x, c.y);
    panel::scenario::RollKnobWatch watch(ap, ours());
    ASSERT_TRUE(watch.watching());
    EXPECT_EQ(watch.check({{veldan::event::attitude_hold, 1}, {veldan::event::autopilot_roll_command, c.command}},
                          c.autopilot),
              c.wrong)
        << "knob at " << watch.knob() << ", command " << c.command;
  }
}

// A gauge without a knob of three images is not watched: nothing is wrong there.
TEST_F(RollKnobWatchTest, NoKnobNoWatch) {
  panel::scenario::RollKnobWatch watch(gauge("Altimetro"), ours());
  EXPECT_FALSE(watch.watching());
  EXPECT_EQ(watch.check({{veldan::event::autopilot_roll_command, -1}}, 1), "");
}

// The first element of a kind in a gauge's tree, or null.
template <typename Element>
Element* first_element(GAUGEHDR* gauge, uint32_t kind) {
  Element* found = nullptr;
  panel::for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
    if (!found && e->element_type == kind) found = reinterpret_cast<Element*>(e);
  });
  return found;
}

// After a frame every gauge of the module shows what it may; a value that
// is not a number, or an image an icon does not have, is named.
TEST_F(ModuleTest, WhatElementsWereGivenIsANumberAndIconsShowTheirOwnImages) {
  for (GAUGEHDR* g : host.module().gauges()) ASSERT_TRUE(host.gauges().install(g, 1.0f)) << g->name;
  host.clock().tick(1.0 / 18);
  for (GAUGEHDR* g : host.gauges().installed()) EXPECT_EQ(panel::scenario::element_problem(g), "") << g->name;

  auto* selector = first_element<ELEMENT_ICON>(gauge("Fuel_Selector"), ELEMENT_TYPE_ICON);
  ASSERT_NE(selector, nullptr);
  selector->host_index = -1;  // none shown
  EXPECT_EQ(panel::scenario::element_problem(gauge("Fuel_Selector")), "");
  selector->host_index = selector->picture_count;
  EXPECT_NE(panel::scenario::element_problem(gauge("Fuel_Selector")).find("shows image 4 of its 4"), std::string::npos);

  auto* needle = first_element<ELEMENT_NEEDLE>(gauge("VSI"), ELEMENT_TYPE_NEEDLE);
  ASSERT_NE(needle, nullptr);
  needle->host_value = kNaN;
  EXPECT_NE(panel::scenario::element_problem(gauge("VSI")).find("was given nan"), std::string::npos);
}

// A token left out of its range stops the soak at the first frame, naming
// it; one within its range lets the soak run to its end.
TEST_F(ModuleTest, ASoakStopsAtTheFirstFrameOutOfRange) {
  for (GAUGEHDR* g : {gauge("RadioAP2"), gauge("vor1")}) ASSERT_TRUE(host.gauges().install(g, 1.0f));
  const panel::scenario::SoakResult fine = panel::scenario::soak(
      host, {.seed = 7, .frames = 300, .roll_knobs = {{.gauge = gauge("RadioAP2"), .name = "RadioAP2", .knob = ours()}}});
  EXPECT_TRUE(fine.passed) << fine.failure;
  EXPECT_EQ(fine.frames, 300);

  world.write(token::altimeter_setting, 35);  // no gauge installed here turns it back
  const panel::scenario::SoakResult stopped = panel::scenario::soak(host, {.seed = 7, .frames = 300});
  EXPECT_FALSE(stopped.passed);
  EXPECT_EQ(stopped.frames, 1);
  EXPECT_EQ(stopped.failure, "token 76 ALTIMETER_SETTING is 35, outside its range 28.1 to 31.5");
}

// A buffer of the host past its bound stops the soak at that frame, named
// with its size and bound: a flight plan longer than the GPS holds.
TEST_F(ModuleTest, ASoakStopsAtABufferPastItsBound) {
  ASSERT_TRUE(host.gauges().install(gauge("vor1"), 1.0f));
  world.gps().plan.assign(GPS_MAX_WAYPOINTS + 1, panel::sim::make_waypoint("WPT", 47.0, 8.0, 500.0));
  const panel::scenario::SoakResult stopped = panel::scenario::soak(host, {.seed = 7, .frames = 50});
  EXPECT_FALSE(stopped.passed);
  EXPECT_EQ(stopped.frames, 1);
  EXPECT_EQ(stopped.failure, "waypoints in the flight plan: 33, past its bound of 32");
}

// A module whose memory grows frame after frame fails a soak long enough
// for its memory to be judged, named with the private bytes before and after.
TEST(SoakMemory, AModuleWhoseMemoryGrowsFailsTheSoak) {
  panel::sim::World world;
  panel::PanelHost host{world};
  std::string error;
  ASSERT_TRUE(host.module().load(beside_test("fixtures\\fixture_memory_leak.dll"), &error)) << error;
  ASSERT_TRUE(host.gauges().install(host.module().find_gauge("Attitude"), 1.0f));
  const panel::scenario::SoakResult grown = panel::scenario::soak(host, {.seed = 7, .frames = 20000, .draw_every = 0});
  host.module().unload();
  EXPECT_TRUE(grown.memory_judged);
  EXPECT_FALSE(grown.passed);
  EXPECT_EQ(grown.frames, 20000);
  EXPECT_EQ(grown.failure.rfind("the private bytes grew from ", 0), 0u) << grown.failure;
  EXPECT_NE(grown.failure.find(", past the 4 MiB allowed"), std::string::npos) << grown.failure;
  EXPECT_NE(grown.failure.find("; the call that grew them: the update routine of \"Attitude\" ("), std::string::npos)
      << grown.failure;
}

// A callback that takes 40 ms of the 55.6 ms frame is named with its times;
// the calls that keep to their share are not (the machine holding one up
// once or twice does not make it slow).
TEST(SoakCosts, ACallbackTakingMoreThanATenthOfTheFrameIsNamed) {
  panel::sim::World world;
  panel::PanelHost host{world};
  std::string error;
  ASSERT_TRUE(host.module().load(beside_test("fixtures\\fixture_slow_callback.dll"), &error)) << error;
  ASSERT_TRUE(host.gauges().install(host.module().find_gauge("Attitude"), 1.0f));
  const panel::scenario::SoakResult r = panel::scenario::soak(host, {.seed = 7, .frames = 30, .draw_every = 0});
  host.module().unload();
  EXPECT_TRUE(r.passed) << r.failure;
  ASSERT_EQ(r.slow_calls.size(), 1u);
  EXPECT_EQ(r.slow_calls[0].what, "\"Attitude\" needle 101 at (4, 4): its value callback");
  EXPECT_EQ(r.slow_calls[0].calls, 12u);  // the frames after the first 18
  EXPECT_GT(r.slow_calls[0].worst, 0.039);
}

}  // namespace
