// Shared by the gauge tests: the inputs on which a callback is held to its
// steps bit for bit, and what a render shows of one element (the direction
// of a needle, the centre and box of a slider's or a text's picture).
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gauge_abi.h"
#include "render/render.h"

namespace probe {

constexpr double kPi = 3.14159265358979323846;

inline double from_bits(uint64_t bits) { return std::bit_cast<double>(bits); }

// The inputs a callback is compared on: each edge value, its neighbours and
// its negation; zeros of both signs, infinities, quiet and signalling NaNs of
// both signs with payloads, the smallest and largest doubles; then, from a
// fixed seed, values spread over +-spread, whole numbers in that range and
// doubles of any bit pattern.
inline std::vector<double> probe_inputs(std::initializer_list<double> edges, double spread) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> out = {0.0, -0.0, inf, -inf,
                             from_bits(0x7ff8000000000000), from_bits(0xfff8000000000000),
                             from_bits(0x7ff80000deadbeef), from_bits(0x7ff0000000000001),
                             from_bits(0xfff4000000000000), std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest()};
  for (double e : edges) {
    for (double v : {e, -e}) {
      out.insert(out.end(), {v, std::nextafter(v, inf), std::nextafter(v, -inf)});
    }
  }
  std::mt19937_64 random(20261224);
  std::uniform_real_distribution<double> spread_out(-spread, spread);
  for (int i = 0; i < 3000; ++i) out.push_back(spread_out(random));
  for (int i = 0; i < 500; ++i) out.push_back(std::trunc(spread_out(random)));
  for (int i = 0; i < 1000; ++i) out.push_back(from_bits(random()));
  return out;
}

// A double as it comes back from a callback: results return on the x87
// stack, which quiets a signalling NaN and keeps every other value exactly.
inline uint64_t returned_bits(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  if (std::isnan(v)) bits |= 0x0008000000000000;
  return bits;
}

// Whether a callback's result is, bit for bit, what its steps give.
inline testing::AssertionResult same_bits(double input, double got, double steps) {
  if (std::bit_cast<uint64_t>(got) == returned_bits(steps)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::hexfloat << "input " << input << " (0x" << std::hex
                                     << std::bit_cast<uint64_t>(input) << ") gives " << got << " (0x"
                                     << std::bit_cast<uint64_t>(got) << "), its steps " << steps << " (0x"
                                     << returned_bits(steps) << ")";
}

// The gauge drawn at a scale with and without one of its elements, as the
// last frame left it: the pixels where the two differ are that element's.
struct ElementPixels {
  panel::Canvas with, without;
  double scale;

  // How much a displayed pixel changed, 0 to 765.
  int change(int px, int py) const {
    const panel::Rgba a = with.at(px, py), b = without.at(px, py);
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }

  // The direction, in degrees clockwise from +x (y down), in which the
  // element's changed pixels lie from a design point, counting those between
  // two distances from it. along_axis: the direction of the line through the
  // point they lie on (a symbol with a wing either side), in 0 to 180.
  double direction(double x0, double y0, double r_min, double r_max, bool along_axis = false) const {
    double sx = 0, sy = 0;
    for (int py = 0; py < with.height(); ++py) {
      for (int px = 0; px < with.width(); ++px) {
        const int w = change(px, py);
        if (w < 60) continue;
        const double dx = (px + 0.5) / scale - x0, dy = (py + 0.5) / scale - y0, r = std::hypot(dx, dy);
        if (r < r_min || r > r_max) continue;
        const double t = std::atan2(dy, dx) * (along_axis ? 2 : 1);
        sx += w * std::cos(t);
        sy += w * std::sin(t);
      }
    }
    const double deg = std::atan2(sy, sx) * 180.0 / kPi;
    return along_axis ? std::fmod(deg / 2 + 180.0, 180.0) : deg;
  }

  // The direction, degrees clockwise from +x in 0 to 360, in which a
  // needle's changed pixels run away from its design position: their
  // principal axis, turned toward the side where most of them lie (a bar
  // hanging beyond its pivot, a pointer whose head outweighs its tail).
  // Unlike the centre of the pixels, the axis does not lean with a bar
  // drawn beside its pivot.
  double axis(double x0, double y0) const {
    std::vector<std::pair<double, double>> pts;
    for (int py = 0; py < with.height(); ++py) {
      for (int px = 0; px < with.width(); ++px) {
        if (change(px, py) >= 60) pts.push_back({(px + 0.5) / scale - x0, (py + 0.5) / scale - y0});
      }
    }
    if (pts.size() < 10) return NAN;
    double mx = 0, my = 0;
    for (auto [x, y] : pts) mx += x, my += y;
    mx /= pts.size(), my /= pts.size();
    double sxx = 0, syy = 0, sxy = 0;
    for (auto [x, y] : pts) sxx += (x - mx) * (x - mx), syy += (y - my) * (y - my), sxy += (x - mx) * (y - my);
    double a = 0.5 * std::atan2(2 * sxy, sxx - syy);
    size_t ahead = 0;
    for (auto [x, y] : pts) ahead += x * std::cos(a) + y * std::sin(a) > 0;
    if (ahead * 2 < pts.size()) a += kPi;
    return std::fmod(a * 180.0 / kPi + 720.0, 360.0);
  }

  // The box around the changed pixels, displayed pixels, right and bottom
  // exclusive; all zero when nothing changed.
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right == left; }
  };
  Box box(int min_change = 60) const {
    Box b{with.width(), with.height(), 0, 0};
    for (int py = 0; py < with.height(); ++py) {
      for (int px = 0; px < with.width(); ++px) {
        if (change(px, py) < min_change) continue;
        b.left = std::min(b.left, px), b.right = std::max(b.right, px + 1);
        b.top = std::min(b.top, py), b.bottom = std::max(b.bottom, py + 1);
      }
    }
    return b.right > 0 ? b : Box{};
  }

  // The centre of the changed pixels, design pixels.
  void centre(double* x, double* y) const {
    double sx = 0, sy = 0, n = 0;
    for (int py = 0; py < with.height(); ++py) {
      for (int px = 0; px < with.width(); ++px) {
        if (change(px, py) < 60) continue;
        sx += (px + 0.5) / scale, sy += (py + 0.5) / scale, n += 1;
      }
    }
    *x = n > 0 ? sx / n : NAN;
    *y = n > 0 ? sy / n : NAN;
  }
};

inline ElementPixels element_pixels(panel::Renderer& renderer, GAUGEHDR* gauge, ELEMENT_HEADER* element,
                                    double scale) {
  ElementPixels out{.with = renderer.render(gauge, scale), .without = {}, .scale = scale};
  const uint32_t state = element->host_state;
  element->host_state |= HOST_ELEMENT_HIDDEN;
  out.without = renderer.render(gauge, scale);
  element->host_state = state;
  return out;
}

// The difference of two directions in degrees, folded into -180 to 180.
inline double angle_between(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// The direction from a needle's position to a calibration point, degrees
// clockwise from +x.
inline double direction_to(const ELEMENT_NEEDLE* needle, const NONLINEARITY& point) {
  return std::atan2(point.y - needle->header.position_y, point.x - needle->header.position_x) * 180.0 / kPi;
}

}  // namespace probe
