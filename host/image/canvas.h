// Pictures and the canvas the host draws gauges into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel {

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// A decoded bitmap. Pure black pixels carry alpha 0: the host never draws them.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // top-down rows

  const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool empty() const { return width == 0 || height == 0; }
};

// Premultiplied colour and coverage at a point of a picture, filtered
// bilinearly between pixel centres; outside the picture nothing is covered.
struct Sample {
  float r, g, b, a;
};
Sample sample_bilinear(const Picture& picture, double u, double v);

// An RGBA image that elements are composited onto.
class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Rgba fill = {0, 0, 0, 255});

  int width() const { return width_; }
  int height() const { return height_; }
  const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const std::vector<Rgba>& pixels() const { return pixels_; }

  // Blends a premultiplied sample over one pixel.
  void blend(int x, int y, const Sample& s);
  // Copies another canvas onto this one with its top-left corner at (x, y).
  void paste(const Canvas& other, int x, int y);

  // The picture as a PNG file's bytes (zlib at its fastest level, rows
  // unfiltered); empty where it cannot be encoded.
  std::vector<unsigned char> png() const;
  bool write_png(const std::string& path) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba> pixels_;
};

}  // namespace panel
