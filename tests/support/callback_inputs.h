// Inputs on which a value callback is compared, bit for bit, with the steps
// it must compute: the values where its comparisons turn and their
// neighbours, the special doubles, and seeded random doubles.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

// Zeros, infinities, NaNs of both signs and several payloads (a signalling
// one among them), the smallest and largest magnitudes.
inline std::vector<double> special_doubles() {
  using L = std::numeric_limits<double>;
  return {0.0,
          -0.0,
          L::infinity(),
          -L::infinity(),
          L::quiet_NaN(),
          -L::quiet_NaN(),
          std::bit_cast<double>(uint64_t{0x7FF8000000000123}),
          std::bit_cast<double>(uint64_t{0xFFF80000DEADBEEF}),
          std::bit_cast<double>(uint64_t{0x7FF0000000000001}),  // signalling
          L::denorm_min(),
          -L::denorm_min(),
          L::min(),
          L::max(),
          L::lowest()};
}

// The edges, each with its two neighbouring doubles; the special doubles;
// then count seeded random doubles: half any bit pattern at all (NaNs and
// every exponent), half spread evenly over [low, high].
inline std::vector<double> callback_inputs(std::initializer_list<double> edges, double low, double high,
                                           uint64_t seed, size_t count = 4000) {
  std::vector<double> out;
  for (double e : edges) {
    out.push_back(e);
    out.push_back(std::nextafter(e, -INFINITY));
    out.push_back(std::nextafter(e, INFINITY));
  }
  for (double s : special_doubles()) out.push_back(s);
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> spread(low, high);
  for (size_t i = 0; i < count; ++i) {
    out.push_back(i % 2 ? spread(random) : std::bit_cast<double>(random()));
  }
  return out;
}

inline uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// A double as it comes back from a module function: through the x87
// register, which makes a signalling NaN quiet and leaves every other value
// as it is.
inline double as_returned(double v) {
  return std::isnan(v) ? std::bit_cast<double>(bits(v) | 0x0008000000000000) : v;
}
