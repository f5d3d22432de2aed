// "Adf": where the bearing pointer turns and its hub in its bitmap.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::adf {

inline constexpr Point kPointerPosition{150, 150};
inline constexpr Point kPointerHub{89, 7};  // in bitmap 12594

}  // namespace veldan::geometry::adf
