// A module's doings in words: events and cursors by name beside their
// numbers, as the commands print them and the module's description holds them.
#pragma once

#include <cstdint>
#include <string>

namespace panel::inspect {

// "65883 ALTIMETER_SETTING_UP", or "70000" for an event the host does not know.
std::string event_label(uint32_t event);
// "hand", "up arrow", "none"; "cursor N" for one the host does not know.
std::string cursor_name(int32_t cursor);

}  // namespace panel::inspect
