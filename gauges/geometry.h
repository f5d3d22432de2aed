// The plain geometry of the dials, in design pixels of their gauges: each
// gauge's header beside its source (`*_geometry.h`) holds its pivots,
// centres, radii and calibration points once, for the gauge's records, the
// artwork generator that draws its pictures and the tests that read them.
// Nothing here depends on the module's records or on a drawing library.
#pragma once

namespace veldan::geometry {

struct Point {
  int x, y;
};

// A calibration point: where on the face a needle points at a value.
struct TablePoint {
  int x, y;
  double value;
};

// A rectangle of pixels: x .. x + width - 1, y .. y + height - 1.
struct Box {
  int x, y, width, height;
};

// The case of every round instrument on the panel's grid is a square this
// many pixels a side, standing in its picture where its dial is best centred
// (the panel file places each gauge by its case).
inline constexpr int kRoundCaseSize = 300;

}  // namespace veldan::geometry
