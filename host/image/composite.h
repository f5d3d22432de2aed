// Compositing pictures onto a canvas through a map, the renderer's inner
// loop: each displayed pixel samples the picture bilinearly at the design
// point under its centre, optionally seen only through a window picture,
// and is blended over what lies beneath.
#pragma once

#include <vector>

#include "image/canvas.h"

namespace panel {

// A picture made ready for sampling: its pixels inside a clear border two
// pixels wide, so that a 4 x 4 sample anywhere over its edge reads pixels of
// its own and never needs a bounds check.
struct PaddedPicture {
  static constexpr int kBorder = 2;
  int width = 0;
  int height = 0;
  int stride = 0;            // width + 2 kBorder
  std::vector<Rgba> pixels;  // height + 2 kBorder rows of stride pixels

  // Row y of the picture (from -kBorder, the border, to height + kBorder - 1), from column 0 on.
  const Rgba* row(int y) const { return pixels.data() + static_cast<size_t>(y + kBorder) * stride + kBorder; }
  Rgba* row(int y) { return pixels.data() + static_cast<size_t>(y + kBorder) * stride + kBorder; }
  bool empty() const { return width == 0 || height == 0; }
};
// A clear padded picture of that size, its rows to be filled.
PaddedPicture blank_padded(int width, int height);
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
// given. Pure black (alpha 0) never covers what lies beneath. Above a scale
// of 1 (a gauge shown larger than its pictures) the picture is sampled
// bicubically (Catmull-Rom, 4 x 4 pixels), which keeps its edges crisper
// than the bilinear sample of 2 x 2 used at and below its size.
void composite(Canvas& canvas, const PaddedPicture& picture, const Affine& map, double scale,
               const Window& window = {});

}  // namespace panel
