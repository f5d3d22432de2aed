#include "image/canvas.h"

#include <cmath>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace panel {

Sample sample_bilinear(const Picture& p, double u, double v) {
  // Pixel centres lie at half-integers.
  const double fx = u - 0.5, fy = v - 0.5;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
  Sample out{0, 0, 0, 0};
  const float weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
  const int xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
  for (int i = 0; i < 4; ++i) {
    if (weights[i] == 0.0f || xs[i] < 0 || ys[i] < 0 || xs[i] >= p.width || ys[i] >= p.height) continue;
    const Rgba& c = p.at(xs[i], ys[i]);
    if (c.a == 0) continue;
    const float w = weights[i] * (c.a / 255.0f);
    out.r += w * c.r;
    out.g += w * c.g;
    out.b += w * c.b;
    out.a += w;
  }
  return out;
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

void Canvas::blend(int x, int y, const Sample& s) {
  if (s.a <= 0.0f || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Rgba& d = at(x, y);
  const float keep = 1.0f - (s.a > 1.0f ? 1.0f : s.a);
  auto mix = [&](uint8_t dst, float src) {
    const float v = src + dst * keep;
    return static_cast<uint8_t>(v >= 255.0f ? 255 : v <= 0.0f ? 0 : std::lround(v));
  };
  d.r = mix(d.r, s.r);
  d.g = mix(d.g, s.g);
  d.b = mix(d.b, s.b);
  d.a = mix(d.a, s.a * 255.0f);
}

void Canvas::paste(const Canvas& other, int x, int y) {
  for (int j = 0; j < other.height(); ++j) {
    for (int i = 0; i < other.width(); ++i) {
      const int tx = x + i, ty = y + j;
      if (tx >= 0 && ty >= 0 && tx < width_ && ty < height_) at(tx, ty) = other.at(i, j);
    }
  }
}

bool Canvas::write_png(const std::string& path) const {
  return stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
}

}  // namespace panel
