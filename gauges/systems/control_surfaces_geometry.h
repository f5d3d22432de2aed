// "Control_Surfaces": where each pointer rests, how far it moves per unit of
// its token, and the track it slides in, with the travel the track holds.
#pragma once

#include "../geometry.h"

namespace veldan::geometry::control_surfaces {

// A pointer's bitmap at rest (its top left corner), its size, the pixels it
// moves per unit of its token (along x for the horizontal tracks, y for the
// vertical ones; negative rises), and the track it slides in: the slot's
// inside, whose ends are the stops the pointer meets at `travel` units
// either way of rest.
struct Slider {
  Point rest;
  int width, height;
  bool along_x;
  double scale;
  Box slot;
  double travel;
};

inline constexpr Slider kTrim{{20, 44}, 6, 10, false, -100.0, {18, 6, 9, 84}, 0.36};
inline constexpr Slider kAileron{{95, 6}, 10, 6, true, 100.0, {68, 5, 64, 10}, 0.27};
inline constexpr Slider kElevator{{98, 46}, 6, 10, false, -70.0, {93, 25, 11, 52}, 0.30};
inline constexpr Slider kRudder{{94, 83}, 10, 6, true, 80.0, {66, 80, 66, 9}, 0.35};

// The slot holds the pointer from rest to either stop.
constexpr bool holds(const Slider& s) {
  const double reach = s.travel * (s.scale < 0 ? -s.scale : s.scale);
  const int lo = s.along_x ? s.slot.x : s.slot.y, len = s.along_x ? s.slot.width : s.slot.height;
  const int at = s.along_x ? s.rest.x : s.rest.y, size = s.along_x ? s.width : s.height;
  const int across_lo = s.along_x ? s.slot.y : s.slot.x, across_len = s.along_x ? s.slot.height : s.slot.width;
  const int across_at = s.along_x ? s.rest.y : s.rest.x, across_size = s.along_x ? s.height : s.width;
  return at - reach >= lo && at + size + reach <= lo + len && across_at >= across_lo &&
         across_at + across_size <= across_lo + across_len;
}
static_assert(holds(kTrim) && holds(kAileron) && holds(kElevator) && holds(kRudder));

// The face's picture is 136 x 94; its right edge is the case's.
inline constexpr int kFaceWidth = 136, kFaceHeight = 94;

}  // namespace veldan::geometry::control_surfaces
