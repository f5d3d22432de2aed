// printf into a std::string, for the host's reports and listings.
#pragma once

#include <string>

namespace panel {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A number with the digits it needs for a reader: at most that many
// significant ones, no trailing zeros, no "-0"; "nan", "inf" and "-inf" as
// such (29.95, 182, 1e+12). With digits 0: the shortest digits that read
// back as the same double (0.8, 8.993335131881482), for a value someone
// replays or gave.
std::string number_text(double value, int digits = 12);
inline std::string exact_number_text(double value) { return number_text(value, 0); }

// A count with its noun, which takes an s when the count is not one:
// "1 gauge", "14 gauges".
inline std::string counted(long long count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// A word of a command line a replay line shows: in double quotes where it
// holds a space, else as it is.
inline std::string command_word(const std::string& word) {
  return word.find(' ') == std::string::npos ? word : "\"" + word + "\"";
}

}  // namespace panel
