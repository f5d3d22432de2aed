// The one owner of time: each tick steps the world, then runs the gauges'
// frame, then rings whatever fell due on the world's clock (the mouse's
// repeats). Every command that lets time pass ticks here (frame --step,
// click --hold, fly), and so does a live window's timer, once per 1/18 s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/heap_watch.h"
#include "sim/world.h"

namespace panel {

class Clock {
 public:
  // The simulator's frame: 18 a second.
  static constexpr double kFrameSeconds = 1.0 / sim::kGaugeRate;

  // Over the world and the panel's frame (every module's gauges,
  // core/panel_host.h); the alarms' calls are the frame's, for the heaps'
  // watch (walked for them with its calls, not after each: a press held for
  // hours rings thousands).
  Clock(sim::World& world, std::function<void()> frame, HeapWatch& heaps)
      : world_(world), frame_(std::move(frame)), heaps_(heaps) {}
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // One tick: the world steps by seconds (0: a frame in which no time
  // passes), the gauges run a frame, and every alarm due by the world's
  // clock rings, in the order of the times it was set for. Returns how many rang.
  int tick(double seconds = 0.0);
  // Ticks until seconds of simulated time have passed, each tick at most
  // frame_seconds long (the last one shorter): the ticks end exactly at the
  // time they were asked for. No tick at all for a time that is not positive.
  void run(double seconds, double frame_seconds = kFrameSeconds);

  // The world's time, in whole microseconds.
  int64_t now_us() const { return world_.now_us(); }

  // Asks for a call once the world's clock reaches at_us, after the gauges'
  // frame of the tick that reaches it and among that frame's calls (the
  // heaps walked at its end); a call may ask again. One asked for while
  // an alarm rings, at or before that alarm's own time (a callback that
  // asks for now again), rings in the next tick, so that a tick always
  // ends; one asked for later than that but already due rings in this
  // tick. Returns an id for cancel().
  using Alarm = std::function<void()>;
  uint64_t set_alarm(int64_t at_us, Alarm alarm);
  void cancel(uint64_t id);
  // How many alarms wait to ring.
  size_t pending_alarms() const { return alarms_.size(); }

 private:
  struct Pending {
    uint64_t id;
    int64_t at_us;
    Alarm alarm;
    bool next_tick;  // asked for, while ringing, at or before the ringing alarm's time
  };
  int ring_due();

  sim::World& world_;
  std::function<void()> frame_;
  HeapWatch& heaps_;
  std::vector<Pending> alarms_;
  uint64_t next_id_ = 1;
  // While an alarm rings: its time.
  bool ringing_ = false;
  int64_t ringing_at_us_ = 0;
};

}  // namespace panel
