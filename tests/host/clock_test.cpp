// The panel host's clock: ticks that end exactly where they were asked to,
// and alarms that ring in time order once the world's time reaches them.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/panel_host.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  panel::sim::World world;
  panel::PanelHost host{world};
  panel::Clock& clock = host.clock();

  // Counts the clock's ticks from now on: an alarm that asks again just
  // after each time it rings.
  int ticks = 0;
  uint64_t counter = 0;
  void count_ticks() {
    counter = clock.set_alarm(clock.now_us() + 1, [this] {
      ++ticks;
      count_ticks();
    });
  }
};

TEST_F(ClockTest, RunTicksInFramesAndEndsExactlyWhereAsked) {
  struct Case {
    double seconds;
    int ticks;
    int64_t elapsed_us;
  };
  const Case cases[] = {
      {1.0, 18, 1000000},             // 18 frames of 1/18 s, no rounding left over
      {0.05, 1, 50000},               // shorter than a frame
      {3.0 / 18.0, 3, 166667},        //
      {10.0, 180, 10000000},          //
      {0.0, 0, 0},                    // no time: no tick
      {-1.0, 0, 0},                   //
      {std::nan(""), 0, 0},           //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    ticks = 0;
    const int64_t start = clock.now_us();
    count_ticks();
    clock.run(c.seconds);
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(clock.now_us() - start, c.elapsed_us);
    clock.cancel(counter);
  }
}

TEST_F(ClockTest, AlarmsRingInTimeOrderOnceTheirTimeIsReached) {
  std::vector<int> rung;
  clock.set_alarm(300000, [&] { rung.push_back(3); });
  clock.set_alarm(100000, [&] {
    rung.push_back(1);
    clock.set_alarm(150000, [&] { rung.push_back(15); });  // due already: rings in this tick
  });
  const uint64_t cancelled = clock.set_alarm(200000, [&] { rung.push_back(2); });
  clock.set_alarm(600000, [&] { rung.push_back(6); });

  EXPECT_EQ(clock.tick(0.099999), 0);
  EXPECT_TRUE(rung.empty());
  clock.cancel(cancelled);
  EXPECT_EQ(clock.tick(0.4), 3);
  EXPECT_EQ(rung, (std::vector<int>{1, 15, 3}));
  // A tick of no time rings nothing new and moves nothing.
  EXPECT_EQ(clock.tick(), 0);
  EXPECT_EQ(clock.now_us(), 499999);
  EXPECT_EQ(clock.tick(0.100001), 1);
  EXPECT_EQ(rung.back(), 6);
}

}  // namespace
