// "Altimetro": where the three pointers turn, the table they share, each
// pointer's hub in its bitmap, and where the pressure scale turns behind its
// window.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::altimeter {

inline constexpr Point kPointerPosition{149, 150};
inline constexpr TablePoint kPointerTable[] = {{156, 41, 0.0}, {155, 41, 999.0}};
inline constexpr Point kHundredsHub{50, 7};        // in bitmap 307
inline constexpr Point kThousandsHub{15, 12};      // in bitmap 306
inline constexpr Point kTenThousandsHub{17, 16};   // in bitmap 305

// The pressure scale's window stands at kPressureWindow; the scale turns
// about kPressureCentre of the dial, drawn at its texture scale.
inline constexpr Point kPressureWindow{229, 130};
inline constexpr Point kPressureCentre{154, 156};
inline constexpr float kPressureTextureScale = 1.1f;

}  // namespace veldan::geometry::altimeter
