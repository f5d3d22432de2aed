#include "image/composite.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace panel {

PaddedPicture blank_padded(int width, int height) {
  PaddedPicture out;
  out.width = width;
  out.height = height;
  out.stride = width + 2 * PaddedPicture::kBorder;
  out.pixels.assign(static_cast<size_t>(out.stride) * (height + 2 * PaddedPicture::kBorder), Rgba{0, 0, 0, 0});
  return out;
}

PaddedPicture pad_picture(const Picture& picture) {
  PaddedPicture out = blank_padded(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(out.row(y), picture.pixels.data() + static_cast<size_t>(y) * picture.width, sizeof(Rgba) * picture.width);
  }
  return out;
}

PaddedPicture window_markings(const Picture& window) {
  PaddedPicture out = pad_picture(window);
  for (Rgba& c : out.pixels) {
    if (c.r == 1 && c.g == 1 && c.b == 1) c.a = 0;
  }
  return out;
}

bool Affine::invert(Affine* out) const {
  const double det = a * d - b * c;
  if (det == 0.0 || !std::isfinite(det)) return false;
  out->a = d / det;
  out->b = -b / det;
  out->c = -c / det;
  out->d = a / det;
  out->e = -(out->a * e + out->b * f);
  out->f = -(out->c * e + out->d * f);
  return true;
}

namespace {

// A sample's weights and the 2 x 2 pixels it reads: pixel centres lie at
// half-integers, so (u, v) falls between four of them.
struct Footprint {
  const Rgba* top;     // the upper two pixels
  const Rgba* bottom;  // the lower two
  float tx, ty;        // how far (u, v) lies past the upper left one
};

// Where (u, v) reads the picture; false where all four pixels lie outside
// it (its border included), so that the sample covers nothing.
inline bool footprint(const PaddedPicture& p, double u, double v, Footprint* out) {
  const double fx = u - 0.5, fy = v - 0.5;
  if (!(fx >= -1.0 && fx < p.width && fy >= -1.0 && fy < p.height)) return false;
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  x0 -= fx < x0;
  y0 -= fy < y0;
  out->top = p.row(y0) + x0;
  out->bottom = p.row(y0 + 1) + x0;
  out->tx = static_cast<float>(fx - x0);
  out->ty = static_cast<float>(fy - y0);
  return true;
}

inline bool clear(const Footprint& f) { return (f.top[0].a | f.top[1].a | f.bottom[0].a | f.bottom[1].a) == 0; }

// The premultiplied colour and coverage of a footprint: each pixel's
// bilinear weight times its alpha, summed over the four in order.
struct Colour {
  __m128 rgb;  // r, g, b, unused
  float a;
};

inline __m128 channels(const Rgba& c) {
  uint32_t bits;
  std::memcpy(&bits, &c, sizeof bits);
  const __m128i zero = _mm_setzero_si128();
  const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)), zero), zero);
  return _mm_cvtepi32_ps(wide);
}

inline float alpha_weight(uint8_t a) {
  static const auto table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i) / 255.0f;
    return t;
  }();
  return table[a];
}

inline Colour sample(const Footprint& f) {
  const float tx = f.tx, ty = f.ty;
  const float weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
  // The four pixels at once, widened to 32 bits a channel. A pixel of no
  // weight or no alpha adds a weight of zero, which leaves every sum as it
  // was: the same sums as skipping it.
  uint64_t top, bottom;
  std::memcpy(&top, f.top, sizeof top);
  std::memcpy(&bottom, f.bottom, sizeof bottom);
  const __m128i zero = _mm_setzero_si128();
  const __m128i both = _mm_set_epi64x(static_cast<int64_t>(bottom), static_cast<int64_t>(top));
  const __m128i upper = _mm_unpacklo_epi8(both, zero), lower = _mm_unpackhi_epi8(both, zero);
  const __m128 c[4] = {_mm_cvtepi32_ps(_mm_unpacklo_epi16(upper, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(upper, zero)),
                       _mm_cvtepi32_ps(_mm_unpacklo_epi16(lower, zero)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(lower, zero))};
  const uint8_t alphas[4] = {f.top[0].a, f.top[1].a, f.bottom[0].a, f.bottom[1].a};
  Colour out{_mm_setzero_ps(), 0.0f};
  for (int i = 0; i < 4; ++i) {
    const float w = weights[i] * alpha_weight(alphas[i]);
    out.rgb = _mm_add_ps(out.rgb, _mm_mul_ps(_mm_set1_ps(w), c[i]));
    out.a += w;
  }
  return out;
}

// Catmull-Rom's four weights for a point t (0 .. 1) past the second of four
// pixel centres.
inline void cubic_weights(float t, float w[4]) {
  const float t2 = t * t, t3 = t2 * t;
  w[0] = 0.5f * (-t3 + 2 * t2 - t);
  w[1] = 0.5f * (3 * t3 - 5 * t2 + 2);
  w[2] = 0.5f * (-3 * t3 + 4 * t2 + t);
  w[3] = 0.5f * (t3 - t2);
}

// The premultiplied colour and coverage of the 4 x 4 pixels round a
// footprint, weighted bicubically; the lobes' overshoot held to a colour
// and coverage that can be (coverage 0 .. 1, each channel 0 .. its coverage).
inline Colour sample_cubic(const Footprint& f, int stride) {
  float wx[4], wy[4];
  cubic_weights(f.tx, wx);
  cubic_weights(f.ty, wy);
  Colour out{_mm_setzero_ps(), 0.0f};
  const Rgba* first = f.top - stride - 1;
  for (int j = 0; j < 4; ++j) {
    const Rgba* row = first + j * stride;
    for (int i = 0; i < 4; ++i) {
      if (row[i].a == 0) continue;
      const float w = wx[i] * wy[j] * alpha_weight(row[i].a);
      out.rgb = _mm_add_ps(out.rgb, _mm_mul_ps(_mm_set1_ps(w), channels(row[i])));
      out.a += w;
    }
  }
  out.a = std::clamp(out.a, 0.0f, 1.0f);
  out.rgb = _mm_min_ps(_mm_max_ps(out.rgb, _mm_setzero_ps()), _mm_set1_ps(out.a * 255.0f));
  return out;
}

// The coverage of a footprint alone.
inline float coverage(const Footprint& f) {
  const float tx = f.tx, ty = f.ty;
  const float weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
  const uint8_t alphas[4] = {f.top[0].a, f.top[1].a, f.bottom[0].a, f.bottom[1].a};
  float a = 0.0f;
  for (int i = 0; i < 4; ++i) {
    if (weights[i] != 0.0f && alphas[i] != 0) a += weights[i] * alpha_weight(alphas[i]);
  }
  return a;
}

// A premultiplied colour of coverage a blended over d: each channel
// src + dst x (1 - a), rounded half away from zero (exact in doubles for
// these values) and held to 0 .. 255 by the packs' saturation.
inline void blend(Rgba& d, __m128 rgb, float a) {
  const float keep = 1.0f - (a > 1.0f ? 1.0f : a);
  const __m128 rgb_only = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  const __m128 src = _mm_or_ps(_mm_and_ps(rgb, rgb_only), _mm_set_ps(a * 255.0f, 0.0f, 0.0f, 0.0f));
  const __m128 v = _mm_add_ps(src, _mm_mul_ps(channels(d), _mm_set1_ps(keep)));
  const __m128d half = _mm_set1_pd(0.5);
  const __m128i low = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(v), half));
  const __m128i high = _mm_cvttpd_epi32(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), half));
  const __m128i wide = _mm_unpacklo_epi64(low, high);
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(wide, wide), wide);
  const uint32_t out = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
  std::memcpy(&d, &out, sizeof out);
}

// The columns [lo, hi) of a row where t(px) = k px + t0 can lie in [lo_t, hi_t),
// one column wider each way than the sum says (the per-pixel test decides).
void narrow(double k, double t0, double lo_t, double hi_t, int* lo, int* hi) {
  if (k == 0.0) {
    if (!(t0 >= lo_t - 1e-9 && t0 < hi_t + 1e-9)) *hi = *lo;
    return;
  }
  double a = (lo_t - t0) / k, b = (hi_t - t0) / k;
  if (a > b) std::swap(a, b);
  if (!(a < b)) return;
  *lo = std::max(*lo, static_cast<int>(std::max(-1e9, std::floor(a))) - 1);
  *hi = std::min(*hi, static_cast<int>(std::min(1e9, std::ceil(b))) + 2);
}

// Composites at scale 1 a picture moved by whole pixels (dx, dy), through a
// window standing on whole pixels: every displayed pixel's centre falls on
// a pixel centre of the picture, whose sample is that one pixel.
void composite_whole_pixels(Canvas& canvas, const PaddedPicture& picture, int dx, int dy, const Window& window, int x0,
                            int y0, int x1, int y1) {
  const PaddedPicture* shade = window.picture;
  const int wx = shade ? static_cast<int>(window.x) : 0, wy = shade ? static_cast<int>(window.y) : 0;
  x0 = std::max(x0, -dx), x1 = std::min(x1, picture.width - dx);
  y0 = std::max(y0, -dy), y1 = std::min(y1, picture.height - dy);
  if (shade) {
    x0 = std::max(x0, wx), x1 = std::min(x1, wx + shade->width);
    y0 = std::max(y0, wy), y1 = std::min(y1, wy + shade->height);
  }
  for (int py = y0; py < y1; ++py) {
    // Rows indexed from their own first column: x + dx in the picture, x - wx in the window.
    const Rgba* from = picture.row(py + dy);
    const Rgba* below = picture.row(py + dy + 1);
    const Rgba* mask = shade ? shade->row(py - wy) : nullptr;
    Rgba* row = &canvas.at(0, py);
    for (int px = x0; px < x1; ++px) {
      const Rgba& c = from[px + dx];
      if (c.a == 0) continue;
      float cover = 1.0f;
      if (mask) {
        const uint8_t a = mask[px - wx].a;
        if (a == 0) continue;
        cover = alpha_weight(a);
      }
      if (c.a == 255 && cover == 1.0f) {
        row[px] = c;
        continue;
      }
      Colour s = sample(Footprint{from + px + dx, below + px + dx, 0.0f, 0.0f});
      if (cover != 1.0f) {
        s.rgb = _mm_mul_ps(s.rgb, _mm_set1_ps(cover));
        s.a *= cover;
      }
      if (s.a <= 0.0f) continue;
      blend(row[px], s.rgb, s.a);
    }
  }
}

}  // namespace

void composite(Canvas& canvas, const PaddedPicture& picture, const Affine& map, double scale, const Window& window) {
  Affine back;
  if (picture.empty() || !map.invert(&back)) return;
  double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
  for (double u : {0.0, double(picture.width)}) {
    for (double v : {0.0, double(picture.height)}) {
      double x, y;
      back.apply(u, v, &x, &y);
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  }
  const PaddedPicture* shade = window.picture;
  if (shade) {
    min_x = std::max(min_x, window.x), max_x = std::min(max_x, window.x + shade->width);
    min_y = std::max(min_y, window.y), max_y = std::min(max_y, window.y + shade->height);
  }
  const int x0 = std::max(0, static_cast<int>(std::floor(min_x * scale)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(min_y * scale)) - 1);
  const int x1 = std::min(canvas.width(), static_cast<int>(std::ceil(max_x * scale)) + 1);
  const int y1 = std::min(canvas.height(), static_cast<int>(std::ceil(max_y * scale)) + 1);
  if (x0 >= x1 || y0 >= y1) return;
  if (scale == 1.0 && map.a == 1.0 && map.b == 0.0 && map.c == 0.0 && map.d == 1.0 && map.e == std::floor(map.e) &&
      map.f == std::floor(map.f) && std::abs(map.e) < 1e6 && std::abs(map.f) < 1e6 &&
      (!shade || (window.x == std::floor(window.x) && window.y == std::floor(window.y) && std::abs(window.x) < 1e6 &&
                  std::abs(window.y) < 1e6))) {
    composite_whole_pixels(canvas, picture, static_cast<int>(map.e), static_cast<int>(map.f), window, x0, y0, x1, y1);
    return;
  }
  const bool enlarged = scale > 1.0;
  // The design x of every column's centre, worked out once.
  thread_local std::vector<double> columns;
  columns.resize(static_cast<size_t>(x1 - x0));
  for (int px = x0; px < x1; ++px) columns[px - x0] = (px + 0.5) / scale;

  for (int py = y0; py < y1; ++py) {
    const double y = (py + 0.5) / scale;
    const double by = map.b * y, dy = map.d * y;
    // Only the columns whose sample can reach the picture (and the window).
    int lo = x0, hi = x1;
    const double step = 1.0 / scale, half = 0.5 / scale;
    narrow(map.a * step, map.a * half + by + map.e, -0.5, picture.width + 0.5, &lo, &hi);
    narrow(map.c * step, map.c * half + dy + map.f, -0.5, picture.height + 0.5, &lo, &hi);
    if (shade) narrow(step, half - window.x, -0.5, shade->width + 0.5, &lo, &hi);
    Rgba* row = &canvas.at(0, py);
    for (int px = lo; px < hi; ++px) {
      const double x = columns[px - x0];
      Footprint f;
      if (!footprint(picture, map.a * x + by + map.e, map.c * x + dy + map.f, &f) || clear(f)) continue;
      float cover = 1.0f;
      if (shade) {
        Footprint w;
        if (!footprint(*shade, x - window.x, y - window.y, &w)) continue;
        cover = coverage(w);
        if (cover <= 0.0f) continue;
      }
      Rgba& d = row[px];
      if (f.tx == 0.0f && f.ty == 0.0f && f.top[0].a == 255 && cover == 1.0f) {
        // One whole pixel over: it stands in place of what lies beneath.
        d = f.top[0];
        continue;
      }
      Colour s = enlarged ? sample_cubic(f, picture.stride) : sample(f);
      if (cover != 1.0f) {
        s.rgb = _mm_mul_ps(s.rgb, _mm_set1_ps(cover));
        s.a *= cover;
      }
      if (s.a <= 0.0f) continue;
      blend(d, s.rgb, s.a);
    }
  }
}

}  // namespace panel
