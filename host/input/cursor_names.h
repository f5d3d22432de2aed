// The module's mouse cursors in words.
#pragma once

#include <cstdint>

namespace panel {

// Called where a command or the live window names a region's cursor:
// "none", "up arrow", "hand" and so on; nullptr for one the host does not know.
const char* cursor_name(int32_t cursor);

}  // namespace panel
