#include "image/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "support/files.h"

namespace {

// Deflate for the PNG writer: zlib at its fastest level. The host's pictures
// are working pictures, written often and looked at once; the size they lose
// (a few per cent) is worth less than the time.
unsigned char* fast_deflate(unsigned char* data, int length, int* out_length, int) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
  const uLong bound = deflateBound(&z, static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(bound));
  z.next_in = data;
  z.avail_in = static_cast<uInt>(length);
  z.next_out = out;
  z.avail_out = static_cast<uInt>(bound);
  const bool done = out && deflate(&z, Z_FINISH) == Z_STREAM_END;
  *out_length = static_cast<int>(z.total_out);
  deflateEnd(&z);
  if (!done) {
    std::free(out);
    return nullptr;
  }
  return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS fast_deflate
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
  Rgba& d = pixels_[static_cast<size_t>(y) * width_ + x];
  const float keep = 1.0f - (s.a > 1.0f ? 1.0f : s.a);
  // Rounded half away from zero, as lround does for the positive values
  // here, without its call: a float plus one half is exact in a double.
  auto mix = [&](uint8_t dst, float src) {
    const float v = src + dst * keep;
    return static_cast<uint8_t>(v >= 255.0f ? 255 : v <= 0.0f ? 0 : static_cast<int>(static_cast<double>(v) + 0.5));
  };
  d.r = mix(d.r, s.r);
  d.g = mix(d.g, s.g);
  d.b = mix(d.b, s.b);
  d.a = mix(d.a, s.a * 255.0f);
}

void Canvas::paste(const Canvas& other, int x, int y) {
  const int from_x = std::max(0, -x), to_x = std::min(other.width(), width_ - x);
  if (from_x >= to_x) return;
  for (int j = std::max(0, -y); j < other.height() && y + j < height_; ++j) {
    std::memcpy(&at(x + from_x, y + j), &other.at(from_x, j), sizeof(Rgba) * (to_x - from_x));
  }
}

std::vector<unsigned char> Canvas::png() const {
  // Rows unfiltered: the pictures' flat areas and few colours deflate as
  // well that way as after choosing a filter for each row, in less time.
  stbi_write_force_png_filter = 0;
  int length = 0;
  unsigned char* bytes = stbi_write_png_to_mem(reinterpret_cast<const unsigned char*>(pixels_.data()), width_ * 4, width_,
                                               height_, 4, &length);
  std::vector<unsigned char> out;
  if (bytes) out.assign(bytes, bytes + length);
  std::free(bytes);
  return out;
}

bool Canvas::write_png(const std::string& path) const {
  const std::vector<unsigned char> bytes = png();
  return !bytes.empty() && support::write_file(path, bytes);
}

}  // namespace panel
