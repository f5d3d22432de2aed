/*
 * Divides the performance counter's ticks by a frequency asked for once, on the first call, and
 * kept.
 */
#include "core/wall_clock.h"

#include <windows.h>

namespace panel {

double now_seconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

}  // namespace panel
