#include "sim/tokens.h"

#include <algorithm>

namespace panel::sim {

namespace {

using enum Storage;

// One row per token, in id order. A token not listed here is a double.
constexpr Token kTokens[] = {
    {22, "ADF_CARD", "degrees, 0 to 359: the heading the ADF card shows under its lubber line", Double},
    {39, "ADF_BEARING", "degrees clockwise from the nose to the ADF's NDB, 0 to 360; 90 with no signal (out of range, or the ADF failed: key 5, 20 or 21)", Double},
    {43, "NAV1_TO_FROM", "0 no signal (out of range, or NAV 1 failed: key 14, 20 or 21), 1 TO, 2 FROM", Int32},
    {44, "NAV1_GLIDE_SLOPE_VALID", "1 while NAV 1 receives a glide slope, else 0", Double},
    {50, "NAV2_COURSE_DEVIATION", "-128 full left to 127 full right, toward the course (as token 849)", Double},
    {52, "NAV2_TO_FROM", "0 no signal (out of range, or NAV 2 failed: key 15 or 20), 1 TO, 2 FROM", Int16},
    {54, "NAV2_OBS", "degrees, 0 to 359: the NAV 2 course, which turns its card", Double},
    {65, "VERTICAL_SPEED", "metres per second x 256, positive up", Double},
    {69, "TURN_BALL", "-127 to 127, positive right", Double},
    {70, "TURN_RATE", "65536ths of a turn per second, positive right (546: 3 degrees/s)", Double},
    {74, "ALTITUDE", "feet, indicated against token 76", Double},
    {76, "KOHLSMAN_SETTING", "inches of mercury", Double},
    {78, "ATTITUDE_PITCH", "degrees, positive nose up", Double},
    {80, "ATTITUDE_BANK", "degrees, positive left wing down", Double},
    {83, "COMPASS_HEADING", "degrees magnetic, 0 to 360", Double},
    {103, "AUTOPILOT_MASTER", "0 or 1", Double},
    {105, "AUTOPILOT_HEADING_LOCK", "0 or 1", Double},
    {106, "AUTOPILOT_NAV1_LOCK", "0 or 1", Double},
    {112, "AUTOPILOT_ALTITUDE_LOCK", "0 or 1", Double},
    {113, "AUTOPILOT_APPROACH_HOLD", "0 or 1", Double},
    {114, "AUTOPILOT_BACKCOURSE_HOLD", "0 or 1", Double},
    {279, "TURN_FLAG", "1 while the turn coordinator has no power (key 20) or its gyro has failed (key 18), which shows its OFF flag; else 0", Double},
    {307, "FUEL_SELECTOR", "0 off, 1 both, 2 left, 3 right", Int32},
    {335, "TEMPERATURE_UNIT", "0 Fahrenheit (the default), 1 Celsius: the world's setting temperature_unit", Double},
    {350, "TEMPERATURE", "degrees C / 256, outside air", Double},
    {386, "FUEL_QUANTITY", "US gallons", Double},
    {782, "ELEVATOR_POSITION", "radians, positive nose up; the aircraft's reach 0.30 either way", Double},
    {783, "ELEVATOR_TRIM", "radians, positive nose up", Double},
    {784, "AILERON_POSITION", "radians, positive rolling right; the aircraft's full deflection 0.27", Double},
    {786, "RUDDER_POSITION", "radians, positive right; the aircraft's full deflection 0.35", Double},
    {831, "NAV1_SIGNAL", "1 while NAV 1 receives its station, 0 with no signal", Double},
    {848, "NAV_SELECT", "0 NAV1, 1 GPS", Double},
    {849, "NAV1_COURSE_DEVIATION", "-1 full left to 1 full right, toward the course: 10 degrees off a VOR radial, 2.5 off a localizer", Double},
    {850, "NAV1_GLIDE_SLOPE_DEVIATION", "-1 to 1, positive above the path (the bar below the centre); full scale 0.7 degrees", Double},
    {852, "NAV1_GLIDE_SLOPE_FLAG", "1 while NAV 1 receives no glide slope (its flag), else 0", Double},
    {853, "NAV1_TO_FROM_WINDOW", "0 flag, 1 TO, 2 FROM: NAV 1's state, as token 43", Double},
    {854, "NAV1_OBS", "degrees, 0 to 359: the NAV 1 course, which turns its card", Double},
};

constexpr bool in_id_order() {
  for (size_t i = 1; i < std::size(kTokens); ++i) {
    if (kTokens[i - 1].id >= kTokens[i].id) return false;
  }
  return true;
}
static_assert(in_id_order(), "the token table is kept in id order, each id once");

}  // namespace

std::span<const Token> tokens() { return kTokens; }

const Token* find_token(uint32_t id) {
  const auto it = std::lower_bound(std::begin(kTokens), std::end(kTokens), id,
                                   [](const Token& t, uint32_t v) { return t.id < v; });
  return it != std::end(kTokens) && it->id == id ? &*it : nullptr;
}

const char* storage_name(Storage storage) {
  switch (storage) {
    case Storage::Double: return "double";
    case Storage::Int32: return "int32";
    case Storage::Int16: return "int16";
  }
  return "?";
}

}  // namespace panel::sim
