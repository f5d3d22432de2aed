// Tokens in the units a pilot reads: each conversion against a value a
// pilot knows, the angles that wrap, and the gap a wrap leaves in a plot.
#include <cmath>

#include <gtest/gtest.h>

#include "scenario/pilot_units.h"

namespace {

using panel::scenario::pilot_units;

TEST(PilotUnitsTest, EachTokenInTheUnitsAPilotReads) {
  struct Case { uint32_t token; double raw; const char* unit; double pilot; };
  const Case cases[] = {
      {65, 256.0, "ft/min", 196.850394},           // 1 m/s
      {70, 546.0, "degrees/s", 2.999267},          // the turn coordinator's mark
      {350, 15.0 / 256, "\u00b0C", 15.0},
      {350, 15.0 / 256, "\u00b0F", 59.0},
      {784, 0.27, "degrees", 15.469860},           // the aileron's full deflection
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.token << " in " << c.unit);
    bool found = false;
    for (const auto& u : pilot_units(c.token)) {
      if (std::string(u.unit) != c.unit) continue;
      found = true;
      EXPECT_NEAR(c.raw * u.scale + u.offset, c.pilot, 1e-5);
    }
    EXPECT_TRUE(found);
  }
  // Tokens already in a pilot's units get no other.
  for (uint32_t t : {74u, 80u, 83u, 386u}) EXPECT_TRUE(pilot_units(t).empty()) << t;
}

TEST(PilotUnitsTest, AnAngleThatWrapsLeavesAGapNotALine) {
  EXPECT_TRUE(panel::scenario::wraps_at_360(83));
  EXPECT_FALSE(panel::scenario::wraps_at_360(80));  // the bank turns through 180, not 360
  const auto v = panel::scenario::with_wrap_gaps({350, 355, 359, 2, 6, 10, 6, 2, 358});
  ASSERT_EQ(v.size(), 9u);
  EXPECT_TRUE(std::isnan(v[3]));  // 359 to 2
  EXPECT_TRUE(std::isnan(v[8]));  // 2 to 358
  for (size_t k : {0u, 1u, 2u, 4u, 5u, 6u, 7u}) EXPECT_FALSE(std::isnan(v[k])) << k;
}

}  // namespace
