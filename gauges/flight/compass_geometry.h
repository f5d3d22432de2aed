// "Whiskey": the window in which the card strip slides.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::compass {

// The strip's window (75 x 30) on the housing; the strip travels over the
// headings kFirstHeading to kLastHeading.
inline constexpr Box kCardWindow{22, 41, 75, 30};
inline constexpr double kFirstHeading = 0.0, kLastHeading = 360.0;

}  // namespace veldan::geometry::compass
