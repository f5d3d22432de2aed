// "vor1": the bars' positions, pivots and calibration points, the windows'
// places, and the centre where the two rows of dots cross.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::vor1 {

// The course bar hangs from its position and swings its lower end right as
// the value rises; the glide slope bar turns about its position at the left
// and swings its right end down. Both are bitmap 9985 (154 x 7), held by
// their pivots outside the bar's left end.
inline constexpr Point kCoursePosition{147, 50};
inline constexpr Point kCoursePivot{-25, 5};
inline constexpr TablePoint kCourseTable[] = {{232, 190, 1.0}, {147, 200, 0.0}, {57, 190, -1.0}};
inline constexpr Point kGlideSlopePosition{55, 151};
inline constexpr Point kGlideSlopePivot{-10, 6};
inline constexpr TablePoint kGlideSlopeTable[] = {{215, 93, -1.0}, {220, 151, 0.0}, {213, 205, 1.0}};

// The bar's bright rows, in its bitmap: centred on row 5, the course bar's
// pivot row, so the glide slope bar (pivot row 6) lies one pixel above its
// pivot line.
inline constexpr double kBarMiddle = 5.0, kBarHalfWidth = 2.0;

// Where the bars lie at zero: the vertical row of dots under the course bar,
// the horizontal row under the glide slope bar, crossing at the centre.
inline constexpr double kCentreX = kCoursePosition.x + (kCoursePivot.y - kBarMiddle);
inline constexpr double kCentreY = kGlideSlopePosition.y - (kGlideSlopePivot.y - kBarMiddle);

// The windows' icons: TO-FROM (31 x 28) below the centre, glide slope
// (30 x 22) right of it.
inline constexpr Point kToFromWindow{136, 197};
inline constexpr Point kGlideSlopeWindow{190, 124};

}  // namespace veldan::geometry::vor1
