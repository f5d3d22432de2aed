// "VSI": where the pointer turns, its hub in its bitmap and its table.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::vsi {

inline constexpr Point kPointerPosition{155, 151};
inline constexpr Point kPointerHub{62, 10};  // in bitmap 257
inline constexpr TablePoint kPointerTable[] = {
    {296, 168, -2000.0}, {244, 263, -1500.0}, {125, 294, -1000.0}, {30, 234, -500.0}, {18, 150, 0.0},
    {28, 65, 500.0},     {122, 4, 1000.0},    {242, 35, 1500.0},   {295, 131, 2000.0},
};

}  // namespace veldan::geometry::vsi
