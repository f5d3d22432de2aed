/*
 * Builds strings through printf formatting, with number_text choosing between a fixed count of
 * significant digits and the shortest exact form.
 */
#include "support/format.h"

#include <charconv>
#include <cmath>

#include <cstdarg>
#include <cstdio>

namespace panel {

std::string format(const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::string out;
  // n leaves out the terminating null: 511 characters fit the buffer, 512 do not. A negative n, a
  // formatting error, gives an empty string.
  if (n >= static_cast<int>(sizeof text)) {
    // Longer than the buffer: the whole text, not the first 511 bytes of it.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, again);
    out.resize(static_cast<size_t>(n));
  } else {
    out = n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
  }
  va_end(again);
  return out;
}

std::string number_text(double value, int digits) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Adding 0.0 turns -0.0 into 0.0 and leaves other values alone.
  if (digits > 0) return format("%.*g", digits, value + 0.0);
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value + 0.0);
  return error == std::errc() ? std::string(text, end) : format("%.17g", value + 0.0);
}

}  // namespace panel
