/*
 * Converts raw token values to pilot units and breaks the line of an angle where it wraps. Both
 * token lists are fixed tables searched from front to back, and callers apply scale and offset
 * themselves.
 */
#include "scenario/pilot_units.h"

#include <cmath>

#include "token_table.h"

namespace panel::scenario {

namespace {

namespace token = veldan::token;

// One metre per second is about 196.85 feet per minute.
constexpr double kFeetPerMinutePerMetrePerSecond = 60.0 / 0.3048;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Row order matters: a token's first row is the unit the plots use, so Celsius stands before
// Fahrenheit. A raw temperature of 0.05859375 gives 15 with scale 256, and 0.05859375 x 460.8 + 32
// = 59 in Fahrenheit.
constexpr PilotUnit kPilotUnits[] = {
    {.token = token::vertical_speed, .unit = "ft/min", .column = "ft_min",
     .scale = kFeetPerMinutePerMetrePerSecond / 256.0, .offset = 0.0},
    {.token = token::turn_rate, .unit = "degrees/s", .column = "deg_s", .scale = 360.0 / 65536.0, .offset = 0.0},
    {.token = token::outside_air_temperature, .unit = "\u00b0C", .column = "degC", .scale = 256.0, .offset = 0.0},
    {.token = token::outside_air_temperature, .unit = "\u00b0F", .column = "degF", .scale = 256.0 * 1.8, .offset = 32.0},
    {.token = token::elevator_position, .unit = "degrees", .column = "deg", .scale = kDegreesPerRadian, .offset = 0.0},
    {.token = token::elevator_trim, .unit = "degrees", .column = "deg", .scale = kDegreesPerRadian, .offset = 0.0},
    {.token = token::aileron_position, .unit = "degrees", .column = "deg", .scale = kDegreesPerRadian, .offset = 0.0},
    {.token = token::rudder_position, .unit = "degrees", .column = "deg", .scale = kDegreesPerRadian, .offset = 0.0},
};

constexpr uint32_t kWrapping[] = {token::compass_heading, token::adf_card, token::adf_relative_bearing,
                                  token::nav1_course, token::nav2_course};

}  // namespace

std::vector<PilotUnit> pilot_units(uint32_t t) {
  std::vector<PilotUnit> out;
  for (const PilotUnit& u : kPilotUnits) {
    if (u.token == t) out.push_back(u);
  }
  return out;
}

bool wraps_at_360(uint32_t t) {
  for (uint32_t w : kWrapping) {
    if (w == t) return true;
  }
  return false;
}

std::vector<double> with_wrap_gaps(std::vector<double> values) {
  // A step of more than half a turn between two samples is a wrap: the
  // sample after it is left out, so that the line breaks there and goes on
  // from the next one.
  for (size_t k = values.size(); k-- > 1;) {
    // Going from the end, values[k - 1] is still the original when compared: 350, 5, 355 becomes
    // 350, gap, gap. Going forward, the blanked 5 would hide the jump to 355.
    if (std::isfinite(values[k]) && std::isfinite(values[k - 1]) && std::fabs(values[k] - values[k - 1]) > 180.0) {
      values[k] = NAN;
    }
  }
  return values;
}

}  // namespace panel::scenario
