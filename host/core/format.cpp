/*
 * Formats into a fixed buffer of 512 bytes, cutting text after 511 characters.
 */
#include "core/format.h"

#include <cstdarg>
#include <cstdio>

namespace panel {

std::string format(const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

}  // namespace panel
