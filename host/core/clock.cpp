/*
 * Moves simulated time forward and rings alarms. tick() keeps the frame and the alarms between the
 * heap watch's begin and end, and run() cuts a span into such ticks.
 */
#include "core/clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace panel {

int Clock::tick(double seconds) {
  world_.advance(seconds);
  heaps_.begin_frame();
  frame_();
  const int rung = ring_due();
  heaps_.end_frame();
  return rung;
}

void Clock::run(double seconds, double frame_seconds) {
  if (!(seconds > 0.0) || !(frame_seconds > 0.0)) return;
  seconds = std::min(seconds, sim::World::kMaxStepSeconds);
  const int64_t start = now_us();
  const int64_t end = start + std::llround(seconds * 1e6);
  // Each tick ends at the time the frame count says, so that rounding to
  // microseconds never adds up.
  for (int64_t frame = 1; now_us() < end; ++frame) {
    // At 18 frames a second the targets lie 55556, 111111 and 166667 us after the start.
    const int64_t target = std::min(end, start + std::llround(static_cast<double>(frame) * frame_seconds * 1e6));
    tick(static_cast<double>(target - now_us()) / 1e6);
  }
}

uint64_t Clock::set_alarm(int64_t at_us, Alarm alarm) {
  const uint64_t id = next_id_++;
  alarms_.push_back({id, at_us, std::move(alarm), ringing_ && at_us <= ringing_at_us_});
  return id;
}

void Clock::cancel(uint64_t id) {
  std::erase_if(alarms_, [id](const Pending& p) { return p.id == id; });
}

int Clock::ring_due() {
  int rung = 0;
  for (;;) {
    auto due = alarms_.end();
    for (auto it = alarms_.begin(); it != alarms_.end(); ++it) {
      // The strict comparison lets alarms set for the same time ring in the order they were asked
      // for.
      if (!it->next_tick && it->at_us <= now_us() && (due == alarms_.end() || it->at_us < due->at_us)) due = it;
    }
    if (due == alarms_.end()) break;
    // Moved out and erased before the call, because the alarm may itself change alarms_ through
    // set_alarm() or cancel().
    Alarm alarm = std::move(due->alarm);
    ringing_ = true;
    ringing_at_us_ = due->at_us;
    alarms_.erase(due);
    alarm();
    ringing_ = false;
    ++rung;
  }
  for (Pending& p : alarms_) p.next_tick = false;
  return rung;
}

}  // namespace panel
