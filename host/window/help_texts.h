// The host's help texts: what the simulator shows for the help id of the
// mouse rectangle under the pointer.
#pragma once

#include <cstdint>
#include <string>

namespace panel::window {

// The text for a help id; for one the host has no text for, the id itself.
std::string help_text(uint32_t help_id);

}  // namespace panel::window
