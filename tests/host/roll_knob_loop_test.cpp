// The roll knob in closed loop: the real module's commands fly the host's
// aircraft, whose bank the module reads back, one update every 1/18 s.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "input/mouse.h"
#include "sim/flight_model.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;
constexpr double kFrame = 1.0 / panel::sim::kGaugeRate;
constexpr uint32_t kRollCommand = veldan::event::autopilot_roll_command;

// Points of the gauge, design pixels (installed at scale 1).
struct Point { int x, y; };
constexpr Point kApRocker{89, 109};
constexpr Point kKnobLeft{146, 110}, kKnobCentre{179, 90}, kKnobPull{179, 130}, kKnobRight{216, 110};

struct Range {
  double low = 1e300, high = -1e300;
  int32_t least_command = INT32_MAX, most_command = INT32_MIN;
  int commands = 0;
};

class RollKnobLoopTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ap = gauge("RadioAP2");
    ASSERT_NE(ap, nullptr);
    ASSERT_TRUE(host.gauges().install(ap, 1.0f));
    world.write(token::bank, 0.0);
    world.write(token::altimeter_setting, 29.92);
  }
  const panel::sim::Variables& vars() { return world.vars(); }
  double bank() { return vars().get(token::bank); }

  void click(Point p) {
    panel::Mouse mouse(host);
    mouse.press(ap, p.x, p.y);
    mouse.release();
  }

  // Flies frames, the bank and the roll commands sent over them.
  Range fly(double seconds) {
    Range r;
    for (int f = 0; f < std::lround(seconds / kFrame); ++f) {
      host.log().clear_events();
      host.clock().tick(kFrame);
      r.low = std::min(r.low, bank());
      r.high = std::max(r.high, bank());
      for (const panel::KeyEvent& e : host.log().events()) {
        if (e.event != kRollCommand) continue;
        ++r.commands;
        r.least_command = std::min(r.least_command, e.value);
        r.most_command = std::max(r.most_command, e.value);
      }
    }
    return r;
  }

  // Frames until the bank passes the threshold in its sign's direction, at most 20 s.
  double capture(double threshold) {
    for (int f = 1; f <= 20 * 18; ++f) {
      host.clock().tick(kFrame);
      if (threshold > 0 ? bank() > threshold : bank() < threshold) return f * kFrame;
    }
    return -1.0;
  }

  // Knob to one side with the autopilot on, from level: captured, then held.
  void capture_and_hold(Point knob, double sign, const char* what) {
    click(knob);
    const double captured = capture(20.0 * sign);
    ASSERT_GT(captured, 0.0) << what << ": never captured";
    const Range held = fly(600.0);
    std::printf("  knob at %s: captured after %.2f s; bank over the next 10 minutes %.3f to %.3f; commands %d to %d\n",
                what, captured, held.low, held.high, held.least_command, held.most_command);
    const double low = std::min(20.0 * sign, 23.0 * sign), high = std::max(20.0 * sign, 23.0 * sign);
    EXPECT_GE(held.low, low) << what;
    EXPECT_LE(held.high, high) << what;
    // Never a command against the knob's direction.
    EXPECT_GE(held.least_command * sign, 0) << what;
    EXPECT_GE(held.most_command * sign, 0) << what;
    EXPECT_EQ(held.commands, std::lround(600.0 / kFrame)) << what;
  }

  GAUGEHDR* ap = nullptr;
};

TEST_F(RollKnobLoopTest, KnobAtLeftOrRightCapturesTheBandAndHoldsIt) {
  world.write(token::autopilot_engaged, 1.0);
  capture_and_hold(kKnobLeft, 1.0, "L");
  // Straight from L to R: a fresh capture from the left bank.
  capture_and_hold(kKnobRight, -1.0, "R after L");
  capture_and_hold(kKnobLeft, 1.0, "L after R");
}

TEST_F(RollKnobLoopTest, KnobAtRightFromLevel) {
  world.write(token::autopilot_engaged, 1.0);
  capture_and_hold(kKnobRight, -1.0, "R");
}

// Centred or pulled, the module stops commanding and the spiral stability
// levels the wings.
TEST_F(RollKnobLoopTest, CentreAndPullStopTheTurnAndTheBankDecays) {
  struct Case { Point knob; double sign; Point stop; const char* what; };
  const Case cases[] = {{kKnobLeft, 1.0, kKnobCentre, "L, centred"}, {kKnobRight, -1.0, kKnobCentre, "R, centred"},
                        {kKnobLeft, 1.0, kKnobPull, "L, pulled"}, {kKnobRight, -1.0, kKnobPull, "R, pulled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.write(token::bank, 0.0);
    world.write(token::autopilot_engaged, 1.0);
    click(c.knob);
    ASSERT_GT(capture(20.0 * c.sign), 0.0);
    fly(30.0);
    const double before = bank();
    click(c.stop);
    const Range after = fly(60.0);
    std::printf("  %s: bank %.3f, a minute later %.3f\n", c.what, before, bank());
    EXPECT_EQ(after.commands, 0);
    EXPECT_LE(std::max(after.high * c.sign, after.low * c.sign), before * c.sign);  // only decaying
    EXPECT_GT(bank() * c.sign, 0.0);
    EXPECT_LT(bank() * c.sign, 0.5 * before * c.sign);
    if (c.stop.y == kKnobPull.y) {
      EXPECT_EQ(vars().get(token::autopilot_engaged), 0.0);
    }
  }
}

// With the autopilot off the knob sends nothing and the aircraft flies on,
// wings level; engaged later with the A/P rocker, the controller starts its capture.
TEST_F(RollKnobLoopTest, AutopilotOffLeavesTheAircraftAlone) {
  world.write(token::autopilot_engaged, 0.0);
  for (Point knob : {kKnobLeft, kKnobRight}) {
    click(knob);
    const Range r = fly(60.0);
    EXPECT_EQ(r.commands, 0);
    EXPECT_EQ(r.low, 0.0);
    EXPECT_EQ(r.high, 0.0);
  }
  click(kApRocker);
  EXPECT_EQ(vars().get(token::autopilot_engaged), 1.0);
  EXPECT_GT(capture(-20.0), 0.0);
}

}  // namespace
