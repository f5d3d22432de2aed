// Number conversions with results defined for every input.
#pragma once

#include <cstdint>

// A double as a signed 32-bit integer, truncated toward zero. A value that is
// not a number, or lies outside the signed 32-bit range, gives -2^31.
constexpr int32_t to_int32(double v) {
  if (v > -2147483649.0 && v < 2147483648.0) {
    return static_cast<int32_t>(v);
  }
  return INT32_MIN;
}
