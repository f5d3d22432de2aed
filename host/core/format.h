// printf into a std::string, for the host's reports and listings.
#pragma once

#include <string>

namespace panel {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace panel
