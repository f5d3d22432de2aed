// The flight map's fixed-point conversions: the bit rules (16 low bits
// cleared, truncation toward zero, wrapping sums) and the defined results at
// the edges of the 64-bit range.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "sim/gps.h"
#include "gps_link.h"

namespace {

TEST(FixedPoint, ToRealClearsTheSixteenLowBitsTowardMinusInfinity) {
  EXPECT_EQ(fixed_to_real(65535), 0.0);
  EXPECT_EQ(fixed_to_real(65536), 65536.0 / 4294967296.0);
  EXPECT_EQ(fixed_to_real(-1), -1.52587890625e-5);
  EXPECT_EQ(fixed_to_real(int64_t{1000} << 32), 1000.0);
  // The most negative value keeps every bit that matters.
  EXPECT_EQ(fixed_to_real(INT64_MIN), -2147483648.0);
  const int64_t lat = panel::sim::latitude_from_degrees(47.25);
  EXPECT_EQ(latitude_to_radians(lat | 0xFFFF), latitude_to_radians(lat & ~int64_t{0xFFFF}));
  EXPECT_NE(latitude_to_radians(lat + 0x10000), latitude_to_radians(lat));
  EXPECT_NEAR(latitude_to_radians(panel::sim::latitude_from_degrees(90.0)), 3.14159265358 / 2, 1e-12);
}

TEST(FixedPoint, LongitudeDifferencesTakeTheShortWayAcrossTheDateLine) {
  const int64_t east = panel::sim::longitude_from_degrees(179.9);
  const int64_t west = panel::sim::longitude_from_degrees(-179.9);
  EXPECT_NEAR(longitude_offset_to_degrees(fixed_subtract(west, east)), 0.2, 1e-9);
  EXPECT_NEAR(longitude_offset_to_degrees(fixed_subtract(east, west)), -0.2, 1e-9);
  EXPECT_EQ(fixed_add(INT64_MAX, 1), INT64_MIN);
  EXPECT_EQ(fixed_subtract(INT64_MIN, 1), INT64_MAX);
  EXPECT_EQ(fixed_add(east, fixed_subtract(west, east)), west);
}

TEST(FixedPoint, RealToFixedTruncatesTowardZeroAndGivesMinusTwoTo63OutsideTheRange) {
  struct Case {
    double x;
    int64_t want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1.5, 6442450944},
      {-1e-10, 0},
      {1e-10, 0},
      {-1.5, -6442450944},
      {-2147483648.0, INT64_MIN},  // exactly -2^63: in range
      {2147483647.9999998, 9223372036854774784},
      {2147483648.0, INT64_MIN},   // 2^63: one past the range
      {-2147483648.0000005, INT64_MIN},
      {1e300, INT64_MIN},
      {inf, INT64_MIN},
      {-inf, INT64_MIN},
      {nan, INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(real_to_fixed(c.x), c.want) << c.x;
  // Half a turn of longitude lies just outside the range, and -2^63 is half
  // a turn: a click that far east still lands on the right meridian.
  EXPECT_EQ(degrees_to_longitude_offset(180.0), INT64_MIN);
  EXPECT_NEAR(longitude_offset_to_degrees(degrees_to_longitude_offset(-179.5)), -179.5, 1e-6);
  EXPECT_EQ(degrees_to_longitude_offset(nan), INT64_MIN);
}

TEST(FixedPoint, EastMetresUseTheEquatorDegreeTimesTheCosine) {
  EXPECT_EQ(degrees_to_east_metres(1.0, 0.0), 111319.44444444444);
  EXPECT_EQ(east_metres_to_degrees(1.0, 0.0), 8.983156581409856e-6);
  const double sixty = 60.0 * 3.14159265358979323846 / 180.0;
  EXPECT_NEAR(degrees_to_east_metres(1.0, sixty), 111319.44444444444 / 2, 1e-6);
  EXPECT_NEAR(east_metres_to_degrees(degrees_to_east_metres(0.3, sixty), sixty), 0.3, 1e-12);
}

TEST(WaypointName, CopiesAtMostSevenCharactersAndItsNul) {
  GPS_WAYPOINT entries[2];
  std::memset(entries, 'x', sizeof entries);
  copy_waypoint_name(&entries[0], "???");
  EXPECT_EQ(std::memcmp(entries[0].name, "???\0xxxx", 8), 0);
  copy_waypoint_name(&entries[0], "ABCDEFGHIJ");
  EXPECT_EQ(std::memcmp(entries[0].name, "ABCDEFG\0", 8), 0);
  EXPECT_EQ(entries[1].size, 0x78787878u);  // the next entry is untouched
}

}  // namespace
