// What the commands print about a module's doings, in words: events and
// cursors by name beside their numbers, and runs of identical lines folded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/panel_host.h"

namespace panel::cli {

// "65883 ALTIMETER_SETTING_UP", or "70000" for an event the host does not know.
std::string event_label(uint32_t event);
// "hand", "up arrow", "none"; the number for one the host does not know.
std::string cursor_name(int32_t cursor);

// "  event 65883 ALTIMETER_SETTING_UP value 0", one line for each event sent.
std::vector<std::string> event_lines(const std::vector<KeyEvent>& events);

// Prints the lines, each run of identical ones once with its count
// ("  event 65883 ALTIMETER_SETTING_UP value 0 x 35997"); lines end without "\n".
void print_folded(const std::vector<std::string>& lines, std::FILE* out = stdout);

}  // namespace panel::cli
