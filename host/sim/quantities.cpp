#include "sim/quantities.h"

#include <cmath>
#include <cstdio>

namespace panel::sim {

namespace {

// The limits are those of a light single-engine aeroplane in the air we
// model: the standard atmosphere below 30000 ft, the pressures of the
// deepest lows and the highest highs on record, the ground between the
// lowest shore and the highest airfields.
constexpr Quantity kQuantities[] = {
    {"throttle", "0 idle to 1 full power", 0.0, 1.0, false},
    {"pitch_command", "degrees nose up: the pilot's pitch command, that the attitude (PITCH) follows", -30.0, 30.0, false},
    {"rudder", "-1 full left to 1 full right", -1.0, 1.0, false},
    {"airspeed", "knots, true", 0.0, 200.0, false},
    {"altitude", "feet above sea level, true (at or below the ground: on the ground)", -1500.0, 30000.0, false},
    {"ground", "feet above sea level: the terrain under the aircraft", -1500.0, 15000.0, false},
    {"sea_level_pressure", "inches of mercury: the day's air", 25.0, 32.5, false},
    {"temperature_unit", "0 Fahrenheit, 1 Celsius: the unit the temperature readout shows (TEMPERATURE_UNIT)", 0.0, 1.0,
     true},
};

}  // namespace

std::span<const Quantity> quantities() { return kQuantities; }

const Quantity* find_quantity(std::string_view name) {
  for (const Quantity& q : kQuantities) {
    if (name == q.name) return &q;
  }
  return nullptr;
}

bool accepts(const Quantity& quantity, double value) {
  return value >= quantity.min && value <= quantity.max && (!quantity.whole || value == std::trunc(value));
}

std::string range_text(const Quantity& quantity) {
  char text[64];
  std::snprintf(text, sizeof text, quantity.whole && quantity.max - quantity.min == 1.0 ? "%g or %g" : "%g to %g",
                quantity.min, quantity.max);
  return text;
}

}  // namespace panel::sim
