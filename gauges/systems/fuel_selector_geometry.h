// "Fuel_Selector": the dial's centre and where each position's legend
// stands, in the pixels of its 39 x 44 pictures.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::fuel_selector {

inline constexpr double kCentreX = 19.5, kCentreY = 26.5;

// The legends of the positions, by icon image: 0 OFF, 1 L, 2 B, 3 R; the
// handle points at the one selected, its pointed end `reach` from the
// centre, short of the legend.
struct Legend {
  const char* text;
  double x, y, reach;
};
inline constexpr Legend kLegends[] = {
    {"OFF", 19.5, 39.0, 8.0}, {"L", 5.5, 15.0, 11.5}, {"B", 19.5, 14.0, 8.0}, {"R", 33.5, 15.0, 11.5}};
inline constexpr double kFuelLegendY = 6.0;  // FUEL across the top

}  // namespace veldan::geometry::fuel_selector
