#include "sim/events.h"

#include <algorithm>
#include <cmath>

#include "sim/world.h"

namespace panel::sim {

namespace {

// The pressure setting moves in whole hundredths between 28.10 and 31.50, so
// that stepping never accumulates rounding: each value is the double nearest
// to its hundredths. A setting outside the range (or not a number) is first
// brought to the nearer end.
void step_altimeter_setting(World& world, int hundredths) {
  double h = world.vars().get(token::altimeter_setting) * 100.0;
  if (!(h >= 2810.0)) h = 2810.0;
  if (h > 3150.0) h = 3150.0;
  long next = std::lround(h) + hundredths;
  if (next < 2810) next = 2810;
  if (next > 3150) next = 3150;
  world.write(token::altimeter_setting, static_cast<double>(next) / 100.0);
}

// Called when the event arrives, from a mouse rectangle or from the module.
void altimeter_setting_up(World& world, int32_t) { step_altimeter_setting(world, 1); }
void altimeter_setting_down(World& world, int32_t) { step_altimeter_setting(world, -1); }

// A switch of the autopilot panel: exactly 1 becomes 0, anything else 1,
// so that a switch the panel shows off (any value but 1) comes on.
void toggle(World& world, uint32_t token) {
  world.write(token, world.vars().get(token) == 1.0 ? 0.0 : 1.0);
}

// Called when the event arrives, from a panel rectangle or from the module.
void autopilot_switch(World& world, int32_t) { toggle(world, token::autopilot_engaged); }
void autopilot_nav_track(World& world, int32_t) { toggle(world, token::autopilot_nav_track); }
void autopilot_heading_select(World& world, int32_t) { toggle(world, token::autopilot_heading_select); }
void autopilot_nav_intercept(World& world, int32_t) { toggle(world, token::autopilot_nav_intercept); }
void autopilot_back_course(World& world, int32_t) { toggle(world, token::autopilot_back_course); }
void autopilot_high_sensitivity(World& world, int32_t) { toggle(world, token::autopilot_high_sensitivity); }
void nav_source_switch(World& world, int32_t) { toggle(world, token::nav_source); }
void autopilot_disengage(World& world, int32_t) { world.write(token::autopilot_engaged, 0.0); }
// The attitude-hold request is only recorded, in the host's event log.
void attitude_hold(World&, int32_t) {}
// The autopilot's roll command: the aileron, value / 16384 of full deflection.
void roll_command(World& world, int32_t value) { world.flight().controls.roll_command = value; }

// Called when the fuel selector's event for position k (0 to 3) arrives:
// turns the fuel selector (an integer token) to k: 0 off, 1 both, 2 left,
// 3 right.
template <int32_t Position>
void fuel_selector_set(World& world, int32_t) {
  world.write(token::fuel_selector, Position);
}

// A course set in whole degrees, 0 to 359: one degree a step, wrapping. A
// value that is not a number starts again from 0. The receivers show the
// new course at once.
void step_course(World& world, uint32_t token, int degrees) {
  const double v = world.vars().get(token);
  const long now = std::isfinite(v) ? std::lround(std::fmod(v, 360.0)) : 0;
  world.write(token, static_cast<double>(((now + degrees) % 360 + 360) % 360));
  world.update_receivers();
}

// Called when the event arrives, from a knob's mouse rectangle.
void nav1_course_down(World& world, int32_t) { step_course(world, token::nav1_course, -1); }
void nav1_course_up(World& world, int32_t) { step_course(world, token::nav1_course, 1); }
void nav2_course_down(World& world, int32_t) { step_course(world, token::nav2_course, -1); }
void nav2_course_up(World& world, int32_t) { step_course(world, token::nav2_course, 1); }
void adf_card_up(World& world, int32_t) { step_course(world, token::adf_card, 1); }
void adf_card_down(World& world, int32_t) { step_course(world, token::adf_card, -1); }

// One row per event, in id order. An event not listed here is ignored.
constexpr Event kEvents[] = {
    {event::autopilot_switch, "toggles the autopilot (AUTOPILOT_ENGAGED) between 0 and 1", autopilot_switch},
    {event::nav1_course_down, "turns the NAV 1 course (NAV1_COURSE) one degree down, 0 to 359", nav1_course_down},
    {event::nav1_course_up, "turns the NAV 1 course (NAV1_COURSE) one degree up, 0 to 359", nav1_course_up},
    {event::nav2_course_down, "turns the NAV 2 course (NAV2_COURSE) one degree down, 0 to 359", nav2_course_down},
    {event::nav2_course_up, "turns the NAV 2 course (NAV2_COURSE) one degree up, 0 to 359", nav2_course_up},
    {event::autopilot_roll_command,
     "sets the aileron to value / 16384 of full deflection while the autopilot is on", roll_command},
    {event::autopilot_nav_intercept_button, "toggles NAV INT (AUTOPILOT_NAV_INTERCEPT) between 0 and 1", autopilot_nav_intercept},
    {event::autopilot_back_course_button, "toggles BACK CRS (AUTOPILOT_BACK_COURSE) between 0 and 1", autopilot_back_course},
    {event::autopilot_nav_track_button, "toggles NAV TRK (AUTOPILOT_NAV_TRACK) between 0 and 1", autopilot_nav_track},
    {event::autopilot_high_sensitivity_button, "toggles HI SENS (AUTOPILOT_HIGH_SENSITIVITY) between 0 and 1",
     autopilot_high_sensitivity},
    {event::autopilot_heading_select_button, "toggles HDG SEL (AUTOPILOT_HEADING_SELECT) between 0 and 1", autopilot_heading_select},
    {event::autopilot_disengage, "sets the autopilot (AUTOPILOT_ENGAGED) to 0", autopilot_disengage},
    {event::attitude_hold, "recorded only: the attitude-hold request changes nothing", attitude_hold},
    {event::adf_card_up, "turns the ADF card (ADF_CARD) one degree up, 0 to 359", adf_card_up},
    {event::adf_card_down, "turns the ADF card (ADF_CARD) one degree down, 0 to 359", adf_card_down},
    {event::altimeter_setting_up, "raises the altimeter setting (ALTIMETER_SETTING) by 0.01, up to 31.50", altimeter_setting_up},
    {event::altimeter_setting_down, "lowers the altimeter setting (ALTIMETER_SETTING) by 0.01, down to 28.10",
     altimeter_setting_down},
    {event::fuel_selector_off, "sets the fuel selector (FUEL_SELECTOR) to 0, off", fuel_selector_set<0>},
    {event::fuel_selector_both, "sets the fuel selector (FUEL_SELECTOR) to 1, both", fuel_selector_set<1>},
    {event::fuel_selector_left, "sets the fuel selector (FUEL_SELECTOR) to 2, left", fuel_selector_set<2>},
    {event::fuel_selector_right, "sets the fuel selector (FUEL_SELECTOR) to 3, right", fuel_selector_set<3>},
    {event::nav_source_switch, "toggles the NAV rocker (NAV_SOURCE) between 0 and 1", nav_source_switch},
};

constexpr bool in_id_order_and_named() {
  for (size_t i = 0; i < std::size(kEvents); ++i) {
    if (i > 0 && kEvents[i - 1].id >= kEvents[i].id) return false;
    if (!veldan::find_event(kEvents[i].id)) return false;
  }
  return true;
}
static_assert(in_id_order_and_named(), "the event table is kept in id order, each id once, each named in event_table.h");

}  // namespace

std::span<const Event> events() { return kEvents; }

const Event* find_event(uint32_t id) {
  const auto it = std::lower_bound(std::begin(kEvents), std::end(kEvents), id,
                                   [](const Event& e, uint32_t v) { return e.id < v; });
  return it != std::end(kEvents) && it->id == id ? &*it : nullptr;
}

}  // namespace panel::sim
