// "Fuel": where the needle turns, its hub, its table, and where the face
// stands.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::fuel {

inline constexpr Point kFacePosition{9, 0};
inline constexpr Point kNeedlePosition{150, 150};
inline constexpr Point kNeedleHub{6, 12};  // in bitmap 8192
// E, 25, 50 and 75 US gallons.
inline constexpr TablePoint kNeedleTable[] = {{30, 182, 0.0}, {119, 47, 25.0}, {246, 93, 50.0}, {241, 221, 75.0}};

}  // namespace veldan::geometry::fuel
