/*
 * Labels events and cursors through the host's lookup tables, falling back to the bare number when
 * a lookup returns null.
 */
#include "inspect/names.h"

#include "event_table.h"
#include "input/cursor_names.h"

namespace panel::inspect {

std::string event_label(uint32_t event) {
  const veldan::Event* row = veldan::find_event(event);
  return std::to_string(event) + (row ? std::string(" ") + row->name : "");
}

std::string cursor_name(int32_t cursor) {
  const char* name = panel::cursor_name(cursor);
  return name ? name : "cursor " + std::to_string(cursor);
}

}  // namespace panel::inspect
