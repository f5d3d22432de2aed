/*
 * Turns a cursor code into fixed words through a switch; a code without a case yields nullptr,
 * which callers must test for.
 */
#include "input/cursor_names.h"

#include "gauge_abi.h"

namespace panel {

const char* cursor_name(int32_t cursor) {
  switch (cursor) {
    case CURSOR_NONE: return "none";
    case CURSOR_UP_ARROW: return "up arrow";
    case CURSOR_DOWN_ARROW: return "down arrow";
    case CURSOR_LEFT_ARROW: return "left arrow";
    case CURSOR_RIGHT_ARROW: return "right arrow";
    case CURSOR_HAND: return "hand";
    case CURSOR_GRAB: return "grab";
  }
  return nullptr;
}

}  // namespace panel
