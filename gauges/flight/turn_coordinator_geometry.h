// "turn": where the aircraft symbol turns, how the ball travels, where the
// flag window stands.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::turn {

// The symbol turns about this point of the face; its bitmap's wing root
// (the pivot) stays on it.
inline constexpr Point kSymbolPosition{151, 147};
inline constexpr Point kSymbolPivot{97, 37};
// Seen from the position: +-546 put a wing tip on the turn marks by L and R
// (the right tip in the table point's direction, the left tip opposite),
// +-900 are the ends.
inline constexpr TablePoint kSymbolTable[] = {
    {205, 76, -900.0}, {237, 110, -546.0}, {250, 147, 0.0}, {240, 178, 546.0}, {213, 220, 900.0},
};
inline constexpr double kStandardRate = 546.0;
// How far the wing tips reach from the pivot, right and left: the marks a
// tip is read against begin just beyond it.
inline constexpr double kRightTip = 98.5, kLeftTip = 96.5;

// The ball (a 27 x 37 bitmap) at rest at this corner; it moves kBallAcross
// pixels sideways and rises kBallRise per unit of slip either way, a shallow
// V, over the slip's range.
inline constexpr Point kBallRest{138, 190};
inline constexpr double kBallAcross = 0.5625, kBallRise = 0.0625;
inline constexpr double kBallHalfWidth = 12.5, kBallHalfHeight = 15.5;  // the oval in its bitmap
inline constexpr double kSlipRange = 127.0;

// The flag window's icon (25 x 31) stands here.
inline constexpr Point kFlagWindow{218, 119};

}  // namespace veldan::geometry::turn
