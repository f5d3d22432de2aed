// The host's help texts: what the simulator shows for the help id of the
// mouse rectangle under the pointer.
#pragma once

#include <cstdint>
#include <string>

#include "gauge_abi.h"

namespace panel::window {

// The text for a help id; "" for one the host has no text for.
std::string help_text(uint32_t help_id);

// What the status line says of the mouse rectangle under the pointer, in
// words and never a bare number: the help id's text where the host has one,
// else what the rectangle does (the event it sends and what the host does
// with it, or a click the gauge answers itself, or a window it opens), or
// "" where it says nothing.
std::string rectangle_words(uint32_t help_id, const MOUSERECT* child);

}  // namespace panel::window
