#include "validate/fuzz_cases.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "support/format.h"

namespace panel {

namespace {

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

constexpr uint64_t kSign = 0x8000000000000000ull;
constexpr uint64_t kMantissa = 0x000FFFFFFFFFFFFFull;
constexpr uint64_t kQuietBit = 0x0008000000000000ull;

// The edges of every integer width, signed and unsigned, and the double's
// own: 2^53 and its neighbours, where whole numbers stop being exact.
constexpr double kIntegerEdges[] = {
    0.0, 1.0, -1.0, 127.0, -128.0, 255.0, 32767.0, -32768.0, 65535.0, 2147483647.0, -2147483648.0,
    4294967295.0, 9223372036854775807.0, -9223372036854775807.0 - 1.0, 18446744073709551615.0,
    9007199254740992.0, 9007199254740993.0, -9007199254740992.0, 2147483648.0, -2147483649.0, 65536.0,
};
constexpr double kHuge[] = {1e308, DBL_MAX, 1e300, 1e100, 1e20, 1e10, DBL_MIN, DBL_EPSILON};
constexpr int32_t kWordEdges[] = {
    0, 1, -1, 127, -128, 255, 32767, -32768, 65535, 65536, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1,
};

}  // namespace

CaseRandom::CaseRandom(uint64_t seed, uint64_t case_index, uint64_t purpose)
    : state_(mix(mix(seed + kGolden) ^ (case_index * kGolden)) ^ mix(purpose + 0x5851F42D4C957F2Dull)) {}

uint64_t CaseRandom::next() {
  state_ += kGolden;
  return mix(state_);
}

size_t case_target(uint64_t seed, uint64_t case_index, size_t count) {
  CaseRandom r(seed, case_index, 0);
  return static_cast<size_t>(r.below(count));
}

uint64_t draw_double_bits(CaseRandom& random) {
  const uint64_t r = random.next();
  const uint64_t sign = random.next() & kSign;
  switch (random.below(10)) {
    case 0: return sign | 0x7FF0000000000000ull | kQuietBit | (r & (kMantissa >> 1));
    case 1: return sign | 0x7FF0000000000000ull | ((r & (kMantissa >> 1)) | 1);  // signalling
    case 2: return sign | 0x7FF0000000000000ull;
    case 3: return sign;
    case 4: return sign | ((r & kMantissa) | 1);  // subnormal
    case 5: return bits_of(kIntegerEdges[r % std::size(kIntegerEdges)] * (sign ? -1.0 : 1.0));
    case 6: return bits_of(kHuge[r % std::size(kHuge)] * (sign ? -1.0 : 1.0));
    case 7: return r;
    case 8: return bits_of(static_cast<double>(static_cast<int64_t>(r % 801) - 400));
    default: return bits_of((static_cast<double>(r >> 11) / 9007199254740992.0 - 0.5) * 2e5);
  }
}

uint32_t draw_word(CaseRandom& random) {
  const uint64_t r = random.next();
  switch (random.below(4)) {
    case 0: return static_cast<uint32_t>(kWordEdges[r % std::size(kWordEdges)]);
    case 1: return static_cast<uint32_t>(static_cast<int32_t>(r % 801) - 400);
    case 2: return static_cast<uint32_t>(1u << (r % 32));
    default: return static_cast<uint32_t>(r);
  }
}

VAR_VALUE token_value(uint64_t seed, uint64_t case_index, uint32_t token, sim::Storage storage) {
  CaseRandom random(seed, case_index, 0x100000000ull + token);
  VAR_VALUE v{};
  if (storage == sim::Storage::Double) {
    const uint64_t bits = draw_double_bits(random);
    std::memcpy(v.bytes, &bits, 8);
    return v;
  }
  // An integer in the first bytes, whatever the rest holds.
  const uint64_t upper = random.next();
  std::memcpy(v.bytes, &upper, 8);
  const uint32_t word = draw_word(random);
  if (storage == sim::Storage::Int16) {
    v.u16 = static_cast<uint16_t>(word);
  } else {
    v.u32 = word;
  }
  return v;
}

uint32_t draw_mouse_flags(CaseRandom& random) {
  const uint64_t r = random.next();
  switch (random.below(8)) {
    case 0: return 0;
    case 1: return MOUSE_LEFT_SINGLE;
    case 2: return MOUSE_LEFT_SINGLE | MOUSE_REPEAT;
    case 3: return MOUSE_REPEAT;
    case 4: return 1u << (r % 32);
    case 5: return MOUSE_LEFT_SINGLE | (1u << (r % 32));
    case 6: return 0xFFFFFFFFu;
    default: return static_cast<uint32_t>(r);
  }
}

int32_t draw_coordinate(CaseRandom& random, int extent) {
  const int64_t e = extent > 0 ? extent : 1;
  const uint64_t r = random.next();
  switch (random.below(6)) {
    case 0:
    case 1: return static_cast<int32_t>(r % static_cast<uint64_t>(e));  // inside
    case 2: {
      const int64_t edges[] = {0, e - 1, e, -1};
      return static_cast<int32_t>(edges[r % 4]);
    }
    case 3: return static_cast<int32_t>(static_cast<int64_t>(r % static_cast<uint64_t>(8 * e)) - 4 * e);  // around it
    case 4: return (r & 1) ? INT32_MAX : INT32_MIN;
    default: return static_cast<int32_t>(r);
  }
}

std::string double_words(double v) {
  const uint64_t b = bits_of(v);
  const char* sign = (b & kSign) ? "-" : "";
  std::string words;
  if (std::isnan(v)) {
    words = format("not a number (%s, payload 0x%llX%s)", (b & kQuietBit) ? "quiet" : "signalling",
                   static_cast<unsigned long long>(b & (kMantissa >> 1)), (b & kSign) ? ", sign bit set" : "");
  } else if (std::isinf(v)) {
    words = std::string(sign) + "infinity";
  } else if (v == 0) {
    words = std::string(sign) + "0";
  } else if (std::fpclassify(v) == FP_SUBNORMAL) {
    words = format("subnormal %.17g", v);
  } else {
    words = format("%.17g", v);
  }
  return words + format(" [0x%016llX]", static_cast<unsigned long long>(b));
}

std::string value_words(VAR_VALUE value, sim::Storage storage) {
  uint64_t all;
  std::memcpy(&all, value.bytes, 8);
  switch (storage) {
    case sim::Storage::Int32:
      return format("int32 %d (upper bytes 0x%08X)", value.i32, static_cast<unsigned>(all >> 32));
    case sim::Storage::Int16:
      return format("int16 %d (upper bytes 0x%012llX)", static_cast<int16_t>(value.u16),
                    static_cast<unsigned long long>(all >> 16));
    default: return double_words(value.d);
  }
}

}  // namespace panel
