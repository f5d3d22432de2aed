#include "sim/events.h"

#include <algorithm>
#include <cmath>

#include "sim/world.h"

namespace panel::sim {

namespace {

constexpr uint32_t kKohlsmanToken = 76;

// The pressure setting moves in whole hundredths between 28.10 and 31.50, so
// that stepping never accumulates rounding: each value is the double nearest
// to its hundredths. A setting outside the range (or not a number) is first
// brought to the nearer end.
void step_kohlsman(World& world, int hundredths) {
  double h = world.vars().get(kKohlsmanToken) * 100.0;
  if (!(h >= 2810.0)) h = 2810.0;
  if (h > 3150.0) h = 3150.0;
  long next = std::lround(h) + hundredths;
  if (next < 2810) next = 2810;
  if (next > 3150) next = 3150;
  world.write(kKohlsmanToken, static_cast<double>(next) / 100.0);
}

// Called when the event arrives, from a mouse rectangle or from the module.
void kohlsman_inc(World& world, int32_t) { step_kohlsman(world, 1); }
void kohlsman_dec(World& world, int32_t) { step_kohlsman(world, -1); }

// A switch of the autopilot panel: exactly 1 becomes 0, anything else 1,
// so that a switch the panel shows off (any value but 1) comes on.
void toggle(World& world, uint32_t token) {
  world.write(token, world.vars().get(token) == 1.0 ? 0.0 : 1.0);
}

// Called when the event arrives, from a panel rectangle or from the module.
void autopilot_master(World& world, int32_t) { toggle(world, 103); }
void autopilot_nav_trk(World& world, int32_t) { toggle(world, 105); }
void autopilot_hdg_sel(World& world, int32_t) { toggle(world, 106); }
void autopilot_nav_int(World& world, int32_t) { toggle(world, 112); }
void autopilot_back_crs(World& world, int32_t) { toggle(world, 113); }
void autopilot_hi_sens(World& world, int32_t) { toggle(world, 114); }
void nav_select(World& world, int32_t) { toggle(world, 848); }
void autopilot_disengage(World& world, int32_t) { world.write(103, 0.0); }
// The attitude-hold request is only recorded, in the host's event log.
void attitude_hold(World&, int32_t) {}
// The autopilot's roll command: the aileron, value / 16384 of full deflection.
void roll_command(World& world, int32_t value) { world.flight().controls.roll_command = value; }

constexpr uint32_t kFuelSelectorToken = 307;

// Called when event 65955 + k (k from 0 to 3) arrives: turns the fuel
// selector (token 307, an integer) to k: 0 off, 1 both, 2 left, 3 right.
template <int32_t Position>
void fuel_selector_set(World& world, int32_t) {
  world.write(kFuelSelectorToken, Position);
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
void nav1_obs_dec(World& world, int32_t) { step_course(world, 854, -1); }
void nav1_obs_inc(World& world, int32_t) { step_course(world, 854, 1); }
void nav2_obs_dec(World& world, int32_t) { step_course(world, 54, -1); }
void nav2_obs_inc(World& world, int32_t) { step_course(world, 54, 1); }
void adf_card_inc(World& world, int32_t) { step_course(world, 22, 1); }
void adf_card_dec(World& world, int32_t) { step_course(world, 22, -1); }

// One row per event, in id order. An event not listed here is ignored.
constexpr Event kEvents[] = {
    {65580, "AUTOPILOT_MASTER", "toggles the autopilot (token 103) between 0 and 1", autopilot_master},
    {65662, "VOR1_OBI_DEC", "turns the NAV 1 course (token 854) one degree down, 0 to 359", nav1_obs_dec},
    {65663, "VOR1_OBI_INC", "turns the NAV 1 course (token 854) one degree up, 0 to 359", nav1_obs_inc},
    {65664, "VOR2_OBI_DEC", "turns the NAV 2 course (token 54) one degree down, 0 to 359", nav2_obs_dec},
    {65665, "VOR2_OBI_INC", "turns the NAV 2 course (token 54) one degree up, 0 to 359", nav2_obs_inc},
    {65695, "AP_ROLL_COMMAND", "sets the aileron to value / 16384 of full deflection while the autopilot is on",
     roll_command},
    {65724, "AUTOPILOT_NAV_INT", "toggles NAV INT (token 112) between 0 and 1", autopilot_nav_int},
    {65728, "AUTOPILOT_BACK_CRS", "toggles BACK CRS (token 113) between 0 and 1", autopilot_back_crs},
    {65729, "AUTOPILOT_NAV_TRK", "toggles NAV TRK (token 105) between 0 and 1", autopilot_nav_trk},
    {65793, "AUTOPILOT_HI_SENS", "toggles HI SENS (token 114) between 0 and 1", autopilot_hi_sens},
    {65798, "AUTOPILOT_HDG_SEL", "toggles HDG SEL (token 106) between 0 and 1", autopilot_hdg_sel},
    {65809, "AUTOPILOT_DISENGAGE", "sets the autopilot (token 103) to 0", autopilot_disengage},
    {65817, "ATTITUDE_HOLD", "recorded only: the attitude-hold request changes nothing", attitude_hold},
    {65881, "ADF_CARD_INC", "turns the ADF card (token 22) one degree up, 0 to 359", adf_card_inc},
    {65882, "ADF_CARD_DEC", "turns the ADF card (token 22) one degree down, 0 to 359", adf_card_dec},
    {65883, "KOHLSMAN_INC", "raises the pressure setting (token 76) by 0.01, up to 31.50", kohlsman_inc},
    {65884, "KOHLSMAN_DEC", "lowers the pressure setting (token 76) by 0.01, down to 28.10", kohlsman_dec},
    {65955, "FUEL_SELECTOR_OFF", "sets the fuel selector (token 307) to 0, off", fuel_selector_set<0>},
    {65956, "FUEL_SELECTOR_BOTH", "sets the fuel selector (token 307) to 1, both", fuel_selector_set<1>},
    {65957, "FUEL_SELECTOR_LEFT", "sets the fuel selector (token 307) to 2, left", fuel_selector_set<2>},
    {65958, "FUEL_SELECTOR_RIGHT", "sets the fuel selector (token 307) to 3, right", fuel_selector_set<3>},
    {66375, "NAV_SELECT", "toggles the NAV rocker (token 848) between 0 and 1", nav_select},
};

constexpr bool in_id_order() {
  for (size_t i = 1; i < std::size(kEvents); ++i) {
    if (kEvents[i - 1].id >= kEvents[i].id) return false;
  }
  return true;
}
static_assert(in_id_order(), "the event table is kept in id order, each id once");

}  // namespace

std::span<const Event> events() { return kEvents; }

const Event* find_event(uint32_t id) {
  const auto it = std::lower_bound(std::begin(kEvents), std::end(kEvents), id,
                                   [](const Event& e, uint32_t v) { return e.id < v; });
  return it != std::end(kEvents) && it->id == id ? &*it : nullptr;
}

}  // namespace panel::sim
