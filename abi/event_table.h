// The key events of the panel, one row each: the id the module sends or a
// mouse rectangle names, and our name for it. Every event number is written
// here once; the gauges, the host's event handling and the tests name events
// through event::. Plain constexpr data, for the module and the host alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veldan {

namespace event {
inline constexpr uint32_t autopilot_switch = 65580;
inline constexpr uint32_t nav1_course_down = 65662;
inline constexpr uint32_t nav1_course_up = 65663;
inline constexpr uint32_t nav2_course_down = 65664;
inline constexpr uint32_t nav2_course_up = 65665;
inline constexpr uint32_t autopilot_roll_command = 65695;
inline constexpr uint32_t autopilot_nav_intercept_button = 65724;
inline constexpr uint32_t autopilot_back_course_button = 65728;
inline constexpr uint32_t autopilot_nav_track_button = 65729;
inline constexpr uint32_t autopilot_high_sensitivity_button = 65793;
inline constexpr uint32_t autopilot_heading_select_button = 65798;
inline constexpr uint32_t autopilot_disengage = 65809;
inline constexpr uint32_t attitude_hold = 65817;
inline constexpr uint32_t adf_card_up = 65881;
inline constexpr uint32_t adf_card_down = 65882;
inline constexpr uint32_t altimeter_setting_up = 65883;
inline constexpr uint32_t altimeter_setting_down = 65884;
inline constexpr uint32_t fuel_selector_off = 65955;
inline constexpr uint32_t fuel_selector_both = 65956;
inline constexpr uint32_t fuel_selector_left = 65957;
inline constexpr uint32_t fuel_selector_right = 65958;
inline constexpr uint32_t nav_source_switch = 66375;
}  // namespace event

struct Event {
  uint32_t id;
  const char* name;
};

// One row per event, in id order.
inline constexpr Event kEvents[] = {
    {event::autopilot_switch, "AUTOPILOT_SWITCH"},
    {event::nav1_course_down, "NAV1_COURSE_DOWN"},
    {event::nav1_course_up, "NAV1_COURSE_UP"},
    {event::nav2_course_down, "NAV2_COURSE_DOWN"},
    {event::nav2_course_up, "NAV2_COURSE_UP"},
    {event::autopilot_roll_command, "AUTOPILOT_ROLL_COMMAND"},
    {event::autopilot_nav_intercept_button, "AUTOPILOT_NAV_INTERCEPT_BUTTON"},
    {event::autopilot_back_course_button, "AUTOPILOT_BACK_COURSE_BUTTON"},
    {event::autopilot_nav_track_button, "AUTOPILOT_NAV_TRACK_BUTTON"},
    {event::autopilot_high_sensitivity_button, "AUTOPILOT_HIGH_SENSITIVITY_BUTTON"},
    {event::autopilot_heading_select_button, "AUTOPILOT_HEADING_SELECT_BUTTON"},
    {event::autopilot_disengage, "AUTOPILOT_DISENGAGE"},
    {event::attitude_hold, "ATTITUDE_HOLD"},
    {event::adf_card_up, "ADF_CARD_UP"},
    {event::adf_card_down, "ADF_CARD_DOWN"},
    {event::altimeter_setting_up, "ALTIMETER_SETTING_UP"},
    {event::altimeter_setting_down, "ALTIMETER_SETTING_DOWN"},
    {event::fuel_selector_off, "FUEL_SELECTOR_OFF"},
    {event::fuel_selector_both, "FUEL_SELECTOR_BOTH"},
    {event::fuel_selector_left, "FUEL_SELECTOR_LEFT"},
    {event::fuel_selector_right, "FUEL_SELECTOR_RIGHT"},
    {event::nav_source_switch, "NAV_SOURCE_SWITCH"},
};

// The row of an event, or null for one the table does not list.
constexpr const Event* find_event(uint32_t id) {
  for (const Event& e : kEvents) {
    if (e.id == id) return &e;
  }
  return nullptr;
}
// The row of the event of that name, or null.
constexpr const Event* find_event(std::string_view name) {
  for (const Event& e : kEvents) {
    if (name == e.name) return &e;
  }
  return nullptr;
}
// An event's name; "" for one the table does not list.
constexpr const char* event_name(uint32_t id) {
  const Event* e = find_event(id);
  return e ? e->name : "";
}

namespace detail {
constexpr bool events_in_order_and_named_once() {
  for (size_t i = 0; i < std::size(kEvents); ++i) {
    if (i > 0 && kEvents[i - 1].id >= kEvents[i].id) return false;
    if (find_event(kEvents[i].name) != &kEvents[i]) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::events_in_order_and_named_once(), "the event table is kept in id order, each id and name once");

}  // namespace veldan
