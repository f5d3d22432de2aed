// Compositing pictures onto a canvas through a map, the renderer's inner
// loop: each displayed pixel samples the picture bilinearly at the design
// point under its centre, optionally seen only through a window picture,
// and is blended over what lies beneath.
#pragma once

#include <vector>

#include "image/canvas.h"

namespace panel {

// A picture made ready for sampling: its pixels inside a clear border one
// pixel wide, so that a 2 x 2 sample anywhere over its edge reads pixels of
// its own and never needs a bounds check.
struct PaddedPicture {
  int width = 0;
  int height = 0;
  int stride = 0;            // width + 2
  std::vector<Rgba> pixels;  // height + 2 rows of stride pixels

  // Row y of the picture (-1 and height: the border), from column -1 on.
  const Rgba* row(int y) const { return pixels.data() + static_cast<size_t>(y + 1) * stride + 1; }
  bool empty() const { return width == 0 || height == 0; }
};
PaddedPicture pad_picture(const Picture& picture);

// A picture's window markings: the window with its opening (exactly 1, 1, 1)
// made clear, so that only the fixed marks drawn on it remain.
PaddedPicture window_markings(const Picture& window);

// Design point (x, y) -> picture pixel (u, v): u = a x + b y + e, v = c x + d y + f.
struct Affine {
  double a, b, c, d;
  double e, f;

  static Affine translate(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  void apply(double x, double y, double* u, double* v) const {
    *u = a * x + b * y + e;
    *v = c * x + d * y + f;
  }
  bool invert(Affine* out) const;
};

// Where a window stands, in design pixels.
struct Window {
  const PaddedPicture* picture = nullptr;
  double x = 0, y = 0;
};

// Composites picture through map at the display scale (displayed pixels per
// design pixel), seen only through the covering area of window where one is
// given. Pure black (alpha 0) never covers what lies beneath.
void composite(Canvas& canvas, const PaddedPicture& picture, const Affine& map, double scale,
               const Window& window = {});

}  // namespace panel
