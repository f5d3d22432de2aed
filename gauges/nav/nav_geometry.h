// What the three radio navigation instruments share: each face is centred
// where its compass card turns, and each card is seen through its round
// window placed at the gauge's own spot.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::nav {

// The card's texture centre stands on the face's centre; the card is drawn
// at kCardTextureScale, seen through a round inner face of kInnerFaceRadius.
inline constexpr Point kFaceCentre{150, 150};
inline constexpr float kCardTextureScale = 0.95f;
inline constexpr double kInnerFaceRadius = 128;

// Where each card's window stands.
inline constexpr Point kVor1CardWindow{16, 16};
inline constexpr Point kVor2CardWindow{18, 16};
inline constexpr Point kAdfCardWindow{15, 14};

}  // namespace veldan::geometry::nav
