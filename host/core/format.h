// printf into a std::string, for the host's reports and listings.
#pragma once

#include <string>

namespace panel {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A number with the digits it needs for a reader: at most that many
// significant ones, no trailing zeros, no "-0"; "nan", "inf" and "-inf" as
// such (29.95, 182, 1e+12).
std::string number_text(double value, int digits = 12);

}  // namespace panel
