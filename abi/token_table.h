// The host variables the gauges read, one row each: the token a module
// names, our name for it (what --var, scenarios and the listings accept),
// the unit the host gives it in and how the host stores its value. Every
// token number is written here once; the gauges, the host's variable store
// and its models, the listings and the tests name tokens through token::.
// Plain constexpr data, for the module (which takes only the numbers) and
// the host alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gauge_abi.h"

namespace veldan {

namespace token {
// The ids rise down this list in the order that kTokens must also keep. A constant added here
// without a row still compiles, since the check at the end walks the rows alone; find_token then
// gives null for it, and it counts as a double.
inline constexpr uint32_t adf_card = 22;
inline constexpr uint32_t adf_relative_bearing = 39;
// NAV 1 and NAV 2 tell the same three states at different widths: this one is stored as Int32,
// nav2_to_from as Int16. Code copied from one to the other must change the value field it reads.
inline constexpr uint32_t nav1_to_from = 43;
inline constexpr uint32_t nav1_glide_slope_received = 44;
// Runs from -128 to 127, where nav1_course_deviation runs from -1 to 1, so the two need different
// scaling before they can drive like needles.
inline constexpr uint32_t nav2_course_deviation = 50;
inline constexpr uint32_t nav2_to_from = 52;
inline constexpr uint32_t nav2_course = 54;
// The factor of 256 is part of the value: a climb of 5 metres per second reads 1280.
inline constexpr uint32_t vertical_speed = 65;
inline constexpr uint32_t slip_ball = 69;
// Three degrees per second is 3 / 360 of a turn, and 65536 x 3 / 360 = 546.1, the figure quoted in
// the row.
inline constexpr uint32_t turn_rate = 70;
inline constexpr uint32_t indicated_altitude = 74;
inline constexpr uint32_t altimeter_setting = 76;
inline constexpr uint32_t pitch = 78;
// Left wing down is positive, so a right bank of 20 degrees reads -20. The autopilot's roll knob
// therefore compares against negative limits on its R side, and the attitude indicator turns its
// sprites with a scale of -1.
inline constexpr uint32_t bank = 80;
inline constexpr uint32_t compass_heading = 83;
inline constexpr uint32_t autopilot_engaged = 103;
inline constexpr uint32_t autopilot_nav_track = 105;
inline constexpr uint32_t autopilot_heading_select = 106;
inline constexpr uint32_t autopilot_nav_intercept = 112;
inline constexpr uint32_t autopilot_back_course = 113;
// Inverted against the other autopilot buttons: 0 means pressed in. The panel's HI SENS icon has a
// callback of its own for this reason.
inline constexpr uint32_t autopilot_high_sensitivity = 114;
inline constexpr uint32_t turn_coordinator_flag = 279;
inline constexpr uint32_t fuel_selector = 307;
inline constexpr uint32_t temperature_unit = 335;
inline constexpr uint32_t outside_air_temperature = 350;
inline constexpr uint32_t fuel_quantity = 386;
inline constexpr uint32_t elevator_position = 782;
inline constexpr uint32_t elevator_trim = 783;
inline constexpr uint32_t aileron_position = 784;
inline constexpr uint32_t rudder_position = 786;
inline constexpr uint32_t nav1_signal_strength = 831;
// The panel's NAV rocker subtracts 1 from this value: GPS (1) gives picture 0, and NAV 1 (0) gives
// -1, which draws none.
inline constexpr uint32_t nav_source = 848;
inline constexpr uint32_t nav1_course_deviation = 849;
inline constexpr uint32_t nav1_glide_slope_deviation = 850;
inline constexpr uint32_t nav1_glide_slope_flag = 852;
// Carries the same states as nav1_to_from but is stored as a double, so the two ids cannot be
// swapped without changing how the value is read.
inline constexpr uint32_t nav1_to_from_window = 853;
inline constexpr uint32_t nav1_course = 854;
}  // namespace token

// How the host writes a token's value into a variable's current value field.
enum class Storage : uint32_t {
  // The enumerators take their numbers from the VAR_TYPE_ constants of the gauge ABI, so a Storage
  // converts to the ABI's type code by a plain cast. A double is read through value.d, as the
  // gauge callbacks do.
  Double = VAR_TYPE_DOUBLE,
  Int32 = VAR_TYPE_INT32,
  // NAV2_TO_FROM is the one row stored this way.
  Int16 = VAR_TYPE_INT16,
};

struct Token {
  uint32_t id;
  const char* name;
  const char* unit;
  Storage storage;
  // The values the token may take, both included: an instrument's scale, a
  // state's numbers, or the host's aircraft's reach (its stops and limits).
  double min, max;
};

// One row per token, in id order. A token not listed here is a double.
inline constexpr Token kTokens[] = {
    {token::adf_card, "ADF_CARD", "degrees, 0 to 359: the heading the ADF card shows under its lubber line",
     Storage::Double, 0, 359},
    {token::adf_relative_bearing, "ADF_RELATIVE_BEARING",
     "degrees clockwise from the nose to the ADF's NDB, 0 to 360; 90 with no signal (out of range, or the ADF "
     "failed: ADF_RECEIVER, ELECTRICAL_BUS or AVIONICS_BUS)",
     Storage::Double, 0, 360},
    {token::nav1_to_from, "NAV1_TO_FROM",
     "0 no signal (out of range, or NAV 1 failed: NAV1_RECEIVER, ELECTRICAL_BUS or AVIONICS_BUS), 1 TO, 2 FROM",
     Storage::Int32, 0, 2},
    {token::nav1_glide_slope_received, "NAV1_GLIDE_SLOPE_RECEIVED", "1 while NAV 1 receives a glide slope, else 0",
     Storage::Double, 0, 1},
    {token::nav2_course_deviation, "NAV2_COURSE_DEVIATION",
     "-128 full left to 127 full right, toward the course (as NAV1_COURSE_DEVIATION)", Storage::Double, -128, 127},
    {token::nav2_to_from, "NAV2_TO_FROM",
     "0 no signal (out of range, or NAV 2 failed: NAV2_RECEIVER or ELECTRICAL_BUS), 1 TO, 2 FROM", Storage::Int16, 0, 2},
    {token::nav2_course, "NAV2_COURSE", "degrees, 0 to 359: the NAV 2 course, which turns its card", Storage::Double, 0, 359},
    {token::vertical_speed, "VERTICAL_SPEED", "metres per second x 256, positive up", Storage::Double, -60.0 * 256, 60.0 * 256},
    {token::slip_ball, "SLIP_BALL", "-127 to 127, positive right", Storage::Double, -127, 127},
    {token::turn_rate, "TURN_RATE", "65536ths of a turn per second, positive right (546: 3 degrees/s)",
     Storage::Double, -80000, 80000},
    {token::indicated_altitude, "INDICATED_ALTITUDE", "feet, indicated against ALTIMETER_SETTING", Storage::Double, -6000, 40000},
    {token::altimeter_setting, "ALTIMETER_SETTING", "inches of mercury", Storage::Double, 28.1, 31.5},
    {token::pitch, "PITCH", "degrees, positive nose up", Storage::Double, -45, 45},
    {token::bank, "BANK", "degrees, positive left wing down", Storage::Double, -180, 180},
    {token::compass_heading, "COMPASS_HEADING", "degrees magnetic, 0 to 360", Storage::Double, 0, 360},
    {token::autopilot_engaged, "AUTOPILOT_ENGAGED", "1 engaged (the A/P switch at ON), else 0", Storage::Double, 0, 1},
    {token::autopilot_nav_track, "AUTOPILOT_NAV_TRACK", "1 while NAV TRK is pressed in, else 0", Storage::Double, 0, 1},
    {token::autopilot_heading_select, "AUTOPILOT_HEADING_SELECT", "1 while HDG SEL is pressed in, else 0",
     Storage::Double, 0, 1},
    {token::autopilot_nav_intercept, "AUTOPILOT_NAV_INTERCEPT", "1 while NAV INT is pressed in, else 0",
     Storage::Double, 0, 1},
    {token::autopilot_back_course, "AUTOPILOT_BACK_COURSE", "1 while BACK CRS is pressed in, else 0",
     Storage::Double, 0, 1},
    {token::autopilot_high_sensitivity, "AUTOPILOT_HIGH_SENSITIVITY", "0 while HI SENS is pressed in, else 1",
     Storage::Double, 0, 1},
    {token::turn_coordinator_flag, "TURN_COORDINATOR_FLAG",
     "1 while the turn coordinator has no power (ELECTRICAL_BUS) or its gyro has failed (TURN_COORDINATOR), which "
     "shows its OFF flag; else 0",
     Storage::Double, 0, 1},
    {token::fuel_selector, "FUEL_SELECTOR", "0 off, 1 both, 2 left, 3 right", Storage::Int32, 0, 3},
    {token::temperature_unit, "TEMPERATURE_UNIT",
     "0 Fahrenheit (the default), 1 Celsius: the world's setting temperature_unit", Storage::Double, 0, 1},
    {token::outside_air_temperature, "OUTSIDE_AIR_TEMPERATURE", "degrees C / 256", Storage::Double, -60.0 / 256, 60.0 / 256},
    {token::fuel_quantity, "FUEL_QUANTITY", "US gallons", Storage::Double, 0, 60},
    {token::elevator_position, "ELEVATOR_POSITION", "radians, positive nose up; the aircraft's reach 0.30 either way", Storage::Double, -0.3, 0.3},
    {token::elevator_trim, "ELEVATOR_TRIM", "radians, positive nose up; the aircraft's travel 0.36 either way", Storage::Double, -0.36, 0.36},
    {token::aileron_position, "AILERON_POSITION", "radians, positive rolling right; the aircraft's full deflection 0.27", Storage::Double, -0.27, 0.27},
    {token::rudder_position, "RUDDER_POSITION", "radians, positive right; the aircraft's full deflection 0.35", Storage::Double, -0.35, 0.35},
    {token::nav1_signal_strength, "NAV1_SIGNAL_STRENGTH", "1 while NAV 1 receives its station, 0 with no signal",
     Storage::Double, 0, 1},
    {token::nav_source, "NAV_SOURCE", "0 NAV 1, 1 GPS", Storage::Double, 0, 1},
    {token::nav1_course_deviation, "NAV1_COURSE_DEVIATION",
     "-1 full left to 1 full right, toward the course: 10 degrees off a VOR radial, 2.5 off a localizer",
     Storage::Double, -1, 1},
    {token::nav1_glide_slope_deviation, "NAV1_GLIDE_SLOPE_DEVIATION",
     "-1 to 1, positive above the path (the bar below the centre); full scale 0.7 degrees", Storage::Double, -1, 1},
    {token::nav1_glide_slope_flag, "NAV1_GLIDE_SLOPE_FLAG", "1 while NAV 1 receives no glide slope (its flag), else 0",
     Storage::Double, 0, 1},
    {token::nav1_to_from_window, "NAV1_TO_FROM_WINDOW", "0 flag, 1 TO, 2 FROM: NAV 1's state, as NAV1_TO_FROM",
     Storage::Double, 0, 2},
    {token::nav1_course, "NAV1_COURSE", "degrees, 0 to 359: the NAV 1 course, which turns its card",
     Storage::Double, 0, 359},
};

// The row of a token, or null for one the table does not list.
constexpr const Token* find_token(uint32_t id) {
  // A linear scan that doesn't rely on the id order. The loop variable has to be a reference: the
  // address returned is that of the row in kTokens, not of a copy.
  for (const Token& t : kTokens) {
    if (t.id == id) return &t;
  }
  // Reached for id 0 too, which the gauges put in sources they leave unused, so a caller must test
  // the result before using it.
  return nullptr;
}
// The row of the token of that name, or null.
constexpr const Token* find_token(std::string_view name) {
  // Compares length and characters exactly: "BANK" finds the row of id 80, while "bank", "BAN" and
  // an empty name find nothing. The argument needs no terminating NUL.
  for (const Token& t : kTokens) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

namespace detail {
// Runs at compile time over the finished table and returns false at the first row that breaks a
// rule.
constexpr bool tokens_in_order_and_named_once() {
  for (size_t i = 0; i < std::size(kTokens); ++i) {
    // Using >= refuses an equal id as well as a smaller one, so this one test proves both the
    // order and that no id is repeated. The i > 0 guard must come first, as row 0 has no row
    // before it.
    if (i > 0 && kTokens[i - 1].id >= kTokens[i].id) return false;
    // Looks each name up and expects to land on the same row. If row 5 repeated the name of row 2,
    // the lookup would return row 2, the addresses would differ and the check would fail at i = 5.
    if (find_token(kTokens[i].name) != &kTokens[i]) return false;
  }
  return true;
}
}  // namespace detail
// Stops the build of every source that includes this header when a row is misplaced or doubled, so
// a new row must go between its neighbours by id.
static_assert(detail::tokens_in_order_and_named_once(), "the token table is kept in id order, each id and name once");

// Whether a value lies within the token's range; a value that is not a
// number lies within none.
constexpr bool within_range(const Token& token, double value) { return value >= token.min && value <= token.max; }

}  // namespace veldan
