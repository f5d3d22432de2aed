// "Attitude": where the horizon card and the bank ring turn, and where their
// windows stand on the case.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::attitude {

// Both sprites turn about the dial's centre (their texture centre), the
// card seen through its window at kCardWindow, the ring through its window
// at kRingWindow.
inline constexpr Point kDialCentre{137, 134};
inline constexpr Point kCardWindow{55, 53};
inline constexpr Point kRingWindow{16, 13};
// The card moves this many pixels per unit of pitch, held to kPitchLimit
// either way; card and ring are drawn at these texture scales.
inline constexpr double kPixelsPerPitch = 2.0, kPitchLimit = 43.0;
inline constexpr float kCardTextureScale = 0.55f, kRingTextureScale = 1.05f;

}  // namespace veldan::geometry::attitude
