// The real time that passes on this machine, for timings and pacing (the
// simulated world's time is the clock's, in core/clock.h).
#pragma once

namespace panel {

// Called wherever the host measures or paces against real time: seconds
// since some fixed moment, from the performance counter.
double now_seconds();

}  // namespace panel
