/*
 * Turns the help id and mouse rectangle under the pointer into words for the status line. A fixed
 * table is searched first, and the rectangle's own event or callback is described only when that
 * gives nothing. Both functions keep no state and answer with an empty string, not an error, when
 * they have no words.
 */
#include "window/help_texts.h"

#include <cstdio>

#include "event_table.h"
#include "sim/events.h"

namespace panel::window {

namespace {

struct HelpText {
  uint32_t id;
  const char* text;
};

// In id order.
constexpr HelpText kHelpTexts[] = {
    {0xab00, "ADF indicator"},
    {0xab01, "ADF card: click the left half to turn it down, the right half up"},
    {0xab07, "Altimeter: click to open its window"},
    {0xab08, "Altimeter setting knob: click the left half to lower, the right half to raise the pressure"},
    {0xab0d, "Artificial horizon"},
    {0xab0e, "Autopilot master switch"},
    {0xab26, "Fuel quantity"},
    {0xab2d, "Fuel selector: click to turn it"},
    {0xab4d, "NAV 1 or NAV 2 for the autopilot"},
    {0xab53, "Elevator trim and elevator position"},
    {0xab5c, "Aileron position"},
    {0xab71, "Turn coordinator: click to open its window"},
    {0xab72, "NAV 1 course indicator"},
    {0xab73, "NAV 1 course knob: click the left half to turn it down, the right half up"},
    {0xab74, "NAV 2 course indicator"},
    {0xab75, "NAV 2 course knob: click the left half to turn it down, the right half up"},
    {0xab76, "Vertical speed indicator: click to open its window"},
    {0xab77, "Magnetic compass"},
    {0xab78, "Rudder position"},
};

}  // namespace

// Scans from the top and stops at the first match, so a duplicate id further down would never be
// reached; the scan itself does not depend on the id order.
std::string help_text(uint32_t help_id) {
  for (const HelpText& h : kHelpTexts) {
    if (h.id == help_id) return h.text;
  }
  // An id in a gap of the table ends here: 0xab02, between 0xab01 and 0xab07, gives "".
  return {};
}

// A null child is allowed and leaves only the table's text. An event id takes precedence over a
// callback when a rectangle has both.
std::string rectangle_words(uint32_t help_id, const MOUSERECT* child) {
  const std::string known = help_id ? help_text(help_id) : std::string();
  if (!known.empty() || !child) return known;
  if (child->event_id) {
    const char* name = veldan::event_name(child->event_id);
    const sim::Event* e = sim::find_event(child->event_id);
    std::string words = std::string("a click sends ") + (name ? name : "an event the host does not know");
    if (e) words += std::string(" (the host ") + e->effect + ")";
    return words;
  }
  if (child->action.function) {
    return child->mouse_flags & MOUSE_REPEAT ? "a click the gauge answers itself, repeated while held"
                                             : "a click the gauge answers itself";
  }
  return {};
}

}  // namespace panel::window
