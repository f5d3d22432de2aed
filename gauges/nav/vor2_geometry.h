// "vor2": the course bar's position, pivot and table, and the places of the
// course index and the TO-FROM window.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::vor2 {

inline constexpr Point kCoursePosition{149, 50};
inline constexpr Point kCoursePivot{-25, 5};  // bitmap 354, as vor1's course bar
inline constexpr TablePoint kCourseTable[] = {{210, 192, 127.0}, {149, 200, 0.0}, {78, 192, -128.0}};
inline constexpr Point kCourseIndex{141, 55};
inline constexpr Point kToFromWindow{179, 139};

}  // namespace veldan::geometry::vor2
