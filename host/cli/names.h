// What the commands print about a module's doings: one line per event sent,
// and runs of identical lines folded (the words from inspect/names.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/panel_host.h"
#include "inspect/names.h"

namespace panel::cli {

using inspect::cursor_name;
using inspect::event_label;

// "  event 65883 ALTIMETER_SETTING_UP value 0", one line for each event sent.
std::vector<std::string> event_lines(const std::vector<KeyEvent>& events);

// Prints the lines, each run of identical ones once with its count
// ("  event 65883 ALTIMETER_SETTING_UP value 0 x 35997"); lines end without "\n".
void print_folded(const std::vector<std::string>& lines, std::FILE* out = stdout);

}  // namespace panel::cli
