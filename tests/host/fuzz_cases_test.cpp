#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>

#include "validate/fuzz_cases.h"

namespace {

using panel::CaseRandom;

uint64_t bits_of(double v) {
  uint64_t b;
  std::memcpy(&b, &v, 8);
  return b;
}

// Over a few thousand draws every family the fuzz promises comes up: not a
// number of both kinds with payloads and either sign, both infinities and
// zeros, subnormals, the edges of each integer width, huge values.
TEST(FuzzCases, EveryFamilyOfDoublesIsDrawn) {
  std::set<std::string> seen;
  for (uint64_t k = 0; k < 4000; ++k) {
    CaseRandom r(0x5EED, k, 7);
    const uint64_t b = panel::draw_double_bits(r);
    double v;
    std::memcpy(&v, &b, 8);
    const uint64_t payload = b & 0x0007FFFFFFFFFFFFull;
    if (std::isnan(v)) {
      seen.insert((b & 0x0008000000000000ull) ? "quiet" : "signalling");
      if (payload) seen.insert("payload");
      if (b >> 63) seen.insert("negative not a number");
    } else if (std::isinf(v)) {
      seen.insert(v > 0 ? "+infinity" : "-infinity");
    } else if (v == 0) {
      seen.insert(std::signbit(v) ? "-0" : "+0");
    } else if (std::fpclassify(v) == FP_SUBNORMAL) {
      seen.insert("subnormal");
    }
    for (double edge : {-128.0, 32767.0, 65535.0, -2147483648.0, 4294967295.0, 9007199254740992.0,
                        -9223372036854775808.0, 1e308, DBL_MAX}) {
      if (v == edge) seen.insert(std::to_string(edge));
    }
  }
  for (const char* family : {"quiet", "signalling", "payload", "negative not a number", "+infinity", "-infinity", "-0",
                             "+0", "subnormal"}) {
    EXPECT_TRUE(seen.count(family)) << family;
  }
  EXPECT_EQ(seen.size(), 9u + 9u);
}

// An integer token keeps an integer of its width in its first bytes, and
// its upper bytes vary; a case's value of a token is the same however often
// and in whatever order it is asked for, and differs between cases.
TEST(FuzzCases, TokenValuesAreTheCasesOwnWithRandomUpperBytes) {
  std::set<uint32_t> uppers;
  std::set<int32_t> values;
  for (uint64_t k = 0; k < 200; ++k) {
    const VAR_VALUE v = panel::token_value(1, k, 307, panel::sim::Storage::Int32);
    uint32_t upper;
    std::memcpy(&upper, v.bytes + 4, 4);
    uppers.insert(upper);
    values.insert(v.i32);
    const VAR_VALUE again = panel::token_value(1, k, 307, panel::sim::Storage::Int32);
    EXPECT_EQ(std::memcmp(v.bytes, again.bytes, 8), 0) << k;
  }
  EXPECT_GT(uppers.size(), 190u);
  EXPECT_TRUE(values.count(INT32_MIN) && values.count(INT32_MAX) && values.count(0)) << values.size();
  EXPECT_NE(bits_of(panel::token_value(1, 5, 74, panel::sim::Storage::Double).d),
            bits_of(panel::token_value(1, 5, 76, panel::sim::Storage::Double).d));
}

// A mouse function is handed every kind of flags and point the fuzz
// promises: no flags, the left button's click with and without its repeat,
// each single bit, many bits at once; points inside, on each edge, just
// outside and at both ends of a 32-bit integer.
TEST(FuzzCases, MouseArgumentsOfEveryKindAreDrawn) {
  std::set<uint32_t> flags, single_bits;
  std::set<int32_t> points;
  size_t many_bits = 0, inside = 0, around = 0;
  for (uint64_t k = 0; k < 4000; ++k) {
    CaseRandom r(0x5EED, k, 1);
    const uint32_t f = panel::draw_mouse_flags(r);
    flags.insert(f);
    if (std::popcount(f) == 1) single_bits.insert(f);
    if (std::popcount(f) > 2 && f != 0xFFFFFFFFu) ++many_bits;
    const int32_t x = panel::draw_coordinate(r, 20);
    points.insert(x);
    if (x >= 0 && x < 20) ++inside;
    if ((x >= -80 && x < 0) || (x >= 20 && x < 80)) ++around;
  }
  for (uint32_t f : {0u, MOUSE_LEFT_SINGLE, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, MOUSE_REPEAT, 0xFFFFFFFFu}) {
    EXPECT_TRUE(flags.count(f)) << std::hex << f;
  }
  EXPECT_EQ(single_bits.size(), 32u);
  EXPECT_GT(many_bits, 100u);
  for (int32_t x : {0, 19, 20, -1, INT32_MAX, INT32_MIN}) EXPECT_TRUE(points.count(x)) << x;
  EXPECT_GT(inside, 1000u);
  EXPECT_GT(around, 100u);
}

// The words of a value say what it is and keep its bits.
TEST(FuzzCases, ValuesInWords) {
  double signalling;
  const uint64_t bits = 0xFFF2BC784D780317ull;
  std::memcpy(&signalling, &bits, 8);
  EXPECT_EQ(panel::double_words(signalling),
            "not a number (signalling, payload 0x2BC784D780317, sign bit set) [0xFFF2BC784D780317]");
  EXPECT_EQ(panel::double_words(-0.0), "-0 [0x8000000000000000]");
  EXPECT_EQ(panel::double_words(-INFINITY), "-infinity [0xFFF0000000000000]");
  EXPECT_EQ(panel::double_words(4.9406564584124654e-324), "subnormal 4.9406564584124654e-324 [0x0000000000000001]");
  VAR_VALUE v{};
  v.i32 = -128;
  v.bytes[4] = 0x5A;
  EXPECT_EQ(panel::value_words(v, panel::sim::Storage::Int32), "int32 -128 (upper bytes 0x0000005A)");
}

}  // namespace
