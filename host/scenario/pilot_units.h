// The units a pilot reads, for the tokens whose own unit is not one (metres
// per second x 256, degrees C / 256, radians, 65536ths of a turn): the
// flight's CSV adds a column in each beside the token's own, and the plots
// draw the token in the first. Angles that wrap from 360 to 0 (headings,
// courses, bearings) are told apart, so that a plot leaves a gap there
// instead of a line across.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel::scenario {

struct PilotUnit {
  uint32_t token;
  const char* unit;    // as a label shows it: "ft/min"
  const char* column;  // as a CSV column's name ends: "ft_min"
  double scale;        // the pilot's value = the token's x scale + offset
  double offset;
};

// The pilot's units of a token, in the order the CSV adds them; none for a
// token already in one (feet, degrees, gallons, inches of mercury).
std::vector<PilotUnit> pilot_units(uint32_t token);

// Whether the token is an angle that wraps from 360 to 0.
bool wraps_at_360(uint32_t token);

// The values with a gap (not a number) at the sample after each wrap, so
// that the line of an angle is not drawn across the plot from 360 to 0.
std::vector<double> with_wrap_gaps(std::vector<double> values);

}  // namespace panel::scenario
