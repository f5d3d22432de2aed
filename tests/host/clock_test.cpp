// The panel host's clock: ticks that end exactly where they were asked to,
// and alarms that ring in time order once the world's time reaches them.
#include <cmath>
#include <functional>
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
  clock.set_alarm(300000, [&] { rung.push_back(4); });  // the same time: both, in the order they were asked for
  clock.set_alarm(100000, [&] {
    rung.push_back(1);
    clock.set_alarm(150000, [&] { rung.push_back(15); });  // due already: rings in this tick
  });
  const uint64_t cancelled = clock.set_alarm(200000, [&] { rung.push_back(2); });
  clock.set_alarm(600000, [&] { rung.push_back(6); });

  EXPECT_EQ(clock.tick(0.099999), 0);
  EXPECT_TRUE(rung.empty());
  clock.cancel(cancelled);
  EXPECT_EQ(clock.tick(0.4), 4);
  EXPECT_EQ(rung, (std::vector<int>{1, 15, 3, 4}));
  // A tick of no time rings nothing new and moves nothing.
  EXPECT_EQ(clock.tick(), 0);
  EXPECT_EQ(clock.now_us(), 499999);
  EXPECT_EQ(clock.tick(0.100001), 1);
  EXPECT_EQ(rung.back(), 6);
}

// An alarm that asks again for a time already passed (its own, or earlier,
// or the clock's now once it rings at now) rings once per tick instead of
// holding the tick forever; one that asks for a later time already due
// still rings in the same tick, catching up.
TEST_F(ClockTest, AnAlarmAskingAgainForATimePassedRingsOncePerTick) {
  struct Case {
    const char* asks;
    int64_t (*next)(int64_t at, int64_t now);
    int in_tick, in_next_tick;  // rings in a tick of 0.05 s, then in one of no time
  };
  const Case cases[] = {
      {"its own time", [](int64_t at, int64_t) { return at; }, 1, 1},
      {"earlier", [](int64_t at, int64_t) { return at - 1000; }, 1, 1},
      {"now", [](int64_t, int64_t now) { return now; }, 2, 1},  // at its start, then at the tick's end
      {"a later time already due", [](int64_t at, int64_t) { return at + 10000; }, 6, 0},  // every 10 ms
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asks);
    int rings = 0;
    uint64_t id = 0;
    std::function<void(int64_t)> ask = [&](int64_t at) {
      id = clock.set_alarm(at, [&, at] {
        ++rings;
        if (rings < 100) ask(c.next(at, clock.now_us()));
      });
    };
    ask(clock.now_us());
    EXPECT_EQ(clock.tick(0.05), c.in_tick);
    EXPECT_EQ(clock.tick(), c.in_next_tick);
    clock.cancel(id);
  }
}

}  // namespace
