// Numbers as a reader sees them: the digits asked for at most, none
// trailing, no negative zero; and the shortest digits that read back as the
// same double where a value is to be replayed.
#include <cmath>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "support/format.h"

namespace {

TEST(NumberText, EachValueWithTheDigitsItNeeds) {
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {29.95, 12, "29.95"},
      {182.0, 12, "182"},
      {1e12, 12, "1e+12"},
      {-0.0, 12, "0"},
      {0.1 + 0.2, 12, "0.3"},
      {2.0 / 3.0, 4, "0.6667"},
      {123456.0, 3, "1.23e+05"},
      {0.1 + 0.2, 0, "0.30000000000000004"},
      {8.993335131881482, 0, "8.993335131881482"},
      {0.8, 0, "0.8"},
      {-0.0, 0, "0"},
      {5e-324, 0, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), 12, "nan"},
      {-std::numeric_limits<double>::infinity(), 0, "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(panel::number_text(c.value, c.digits), c.text) << c.value << " to " << c.digits << " digits";
  }
  // The shortest digits read back as the very same double.
  for (double v : {0.1, 1.0 / 3.0, 29.92, 6.02214076e23, 2.2250738585072009e-308}) {
    EXPECT_EQ(std::strtod(panel::exact_number_text(v).c_str(), nullptr), v);
  }
}

}  // namespace
