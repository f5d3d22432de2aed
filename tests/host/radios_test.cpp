// The world's radio receivers: what each reads from where the aircraft is,
// the tokens they write, and the knobs' courses.
#include "sim/radios.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "nav_support.h"
#include "sim/world.h"

namespace {

namespace token = veldan::token;

using panel::sim::Aircraft;
using panel::sim::find_station;
using panel::sim::NavReading;
using panel::sim::Station;
using nav::on_radial;

const Station& station(const char* ident) {
  const Station* s = find_station(ident);
  EXPECT_NE(s, nullptr) << ident;
  return *s;
}

TEST(Radios, StationsAndTuning) {
  ASSERT_EQ(panel::sim::stations().size(), 3u);
  const Station& vor = station("ZUG");
  const Station& ils = station("IKL");
  const Station& ndb = station("RHN");
  EXPECT_EQ(vor.kind, panel::sim::StationKind::Vor);
  EXPECT_EQ(ils.kind, panel::sim::StationKind::Ils);
  EXPECT_EQ(ndb.kind, panel::sim::StationKind::Ndb);
  EXPECT_EQ(find_station("XXX"), nullptr);
  const panel::sim::Radios radios;
  EXPECT_EQ(radios.nav1, &ils);
  EXPECT_EQ(radios.nav2, &vor);
  EXPECT_EQ(radios.adf, &ndb);
  // The VOR stands on the localizer's extended centre line, 8 km out.
  const Aircraft at_vor{vor.latitude, vor.longitude, 1000.0, 0.0};
  EXPECT_NEAR(read_nav(&ils, at_vor, 0).deviation, 0.0, 0.02);
}

// On the radial centred, 10 degrees off full scale toward the course, the
// side of the OBS flips TO and FROM abeam; out of range or over the station
// the flag.
TEST(Radios, VorGeometry) {
  const Station& vor = station("ZUG");
  struct Case { double radial, metres, obs; int32_t to_from; double deviation; };
  const Case cases[] = {
      {90, 20000, 90, 2, 0.0},     // outbound on the radial
      {90, 20000, 270, 1, 0.0},    // inbound on it
      {100, 20000, 90, 2, -1.0},   // right of the outbound course: it lies left
      {80, 20000, 90, 2, 1.0},
      {95, 20000, 90, 2, -0.5},
      {100, 20000, 270, 1, 1.0},   // left of the inbound course: it lies right
      {87, 20000, 270, 1, -0.3},
      {120, 20000, 90, 2, -1.0},   // beyond full scale, held there
      {89, 20000, 0, 2, -1.0},     // abeam, either side
      {91, 20000, 0, 1, -1.0},    // (the needle keeps its side)
      {359, 20000, 0, 2, 0.1},     // across north
      {0, 20000, 355, 2, -0.5},
      {90, 160000, 90, 0, 0.0},    // out of range
      {90, 100, 90, 0, 0.0},       // in the cone over the station
      {90, 20000, NAN, 0, 0.0},    // a course that is not a number: the flag
      {NAN, 20000, 90, 0, 0.0},    // a position that is not a number: no signal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radial " << c.radial << " at " << c.metres << " m, OBS " << c.obs);
    const NavReading r = read_nav(&vor, on_radial(vor, c.radial, c.metres, 1000.0), c.obs);
    EXPECT_EQ(r.to_from, c.to_from);
    EXPECT_NEAR(r.deviation, c.deviation, 1e-3);
    EXPECT_FALSE(r.glide_slope_valid);
  }
}

TEST(Radios, IlsGeometry) {
  const Station& ils = station("IKL");
  const double back = ils.course - 180.0;  // the radial the approach comes in on
  const double tan3 = std::tan(3.0 * std::numbers::pi / 180.0);
  struct Case { double radial_off, metres, height_off_deg; double obs; int32_t to_from; double deviation;
                bool gs_valid; double gs; };
  const Case cases[] = {
      {0, 10000, 0, 322, 1, 0.0, true, 0.0},       // on the centre line and the path
      {0, 10000, 0, 90, 1, 0.0, true, 0.0},        // whatever the OBS
      {-1, 10000, 0, 322, 1, -0.4, true, 0.0},     // right of the centre line: it lies left
      {1.25, 10000, 0, 322, 1, 0.5, true, 0.0},
      {5, 10000, 0, 322, 1, 1.0, true, 0.0},       // full scale at 2.5 degrees
      {0, 10000, 0.35, 322, 1, 0.0, true, 0.5},    // above the path: positive, bar down
      {0, 10000, -0.7, 322, 1, 0.0, true, -1.0},
      {0, 10000, 3.0, 322, 1, 0.0, true, 1.0},
      {10, 10000, 0, 322, 1, 1.0, false, 0.0},     // out of the glide slope's sector
      {0, 20000, 0, 322, 1, 0.0, false, 0.0},      // beyond its range
      {40, 10000, 0, 322, 0, 0.0, false, 0.0},     // out of the localizer's sector
      {180, 10000, 0, 322, 0, 0.0, false, 0.0},    // behind the runway
      {0, 40000, 0, 322, 0, 0.0, false, 0.0},      // out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radial_off << " degrees off, " << c.metres << " m, "
                                    << c.height_off_deg << " degrees off the path");
    const double angle = (3.0 + c.height_off_deg) * std::numbers::pi / 180.0;
    const double height = c.metres * (c.height_off_deg == 0 ? tan3 : std::tan(angle));
    const NavReading r = read_nav(&ils, on_radial(ils, back + c.radial_off, c.metres, height), c.obs);
    EXPECT_EQ(r.to_from, c.to_from);
    EXPECT_NEAR(r.deviation, c.deviation, 2e-3);
    EXPECT_EQ(r.glide_slope_valid, c.gs_valid);
    EXPECT_NEAR(r.glide_slope, c.gs, 2e-3);
  }
}

TEST(Radios, AdfBearingFromTheNose) {
  const Station& ndb = station("RHN");
  struct Case { double radial, heading, bearing; };
  const Case cases[] = {
      {180, 0, 0},     // south of it, heading north: dead ahead
      {180, 90, 270},  // heading east: off the left wing
      {90, 0, 270},    // east of it
      {0, 0, 180},     // north of it: behind
      {225, 10, 35},   // south-west, a little right of the nose
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(read_adf(&ndb, on_radial(ndb, c.radial, 20000, 1000, c.heading)), c.bearing, 1e-3)
        << "radial " << c.radial << " heading " << c.heading;
  }
  EXPECT_EQ(read_adf(&ndb, on_radial(ndb, 180, 120000, 1000)), panel::sim::kAdfParked);
  EXPECT_EQ(read_adf(nullptr, on_radial(ndb, 180, 1000, 1000)), panel::sim::kAdfParked);
  EXPECT_EQ(read_adf(&station("ZUG"), on_radial(ndb, 180, 1000, 1000)), panel::sim::kAdfParked);
}

// The world's receivers after each step, from where the step left the
// aircraft: the tokens, their units and storage.
class RadiosWorldTest : public testing::Test {
 protected:
  void place(const Aircraft& a) { nav::place(world, a); }
  panel::sim::World world;
};

TEST_F(RadiosWorldTest, TokensAfterEachStep) {
  const panel::sim::Variables& v = world.vars();
  const Station& vor = station("ZUG");
  const Station& ils = station("IKL");
  world.write(54, 90);
  world.write(854, 322);
  // On the localizer and the glide path 10 km out, 5 degrees right of the VOR's radial 090.
  place(on_radial(ils, ils.course - 180.0, 10000, 10000 * std::tan(3.0 * std::numbers::pi / 180.0), 322.0));
  world.advance(0.05);
  // Where the step left the aircraft (the flight model flies it on).
  Aircraft a = panel::sim::aircraft_from(world.gps());
  EXPECT_NEAR(read_nav(&ils, a, 0).deviation, 0.0, 0.05);
  const NavReading nav1 = read_nav(&ils, a, 322), nav2 = read_nav(&vor, a, 90);
  EXPECT_EQ(v.get(token::nav1_course_deviation), nav1.deviation);
  EXPECT_EQ(v.get(token::nav1_glide_slope_deviation), nav1.glide_slope);
  EXPECT_EQ(v.get(token::nav1_glide_slope_received), 1.0);
  EXPECT_EQ(v.raw(token::nav1_to_from).i32, 1);
  EXPECT_EQ(v.raw(token::nav2_to_from).u16, nav2.to_from);
  EXPECT_EQ(v.raw(token::nav2_to_from).bytes[2] | v.raw(token::nav2_to_from).bytes[3], 0);  // 16 bits, no more
  EXPECT_EQ(v.get(token::nav2_course_deviation), nav2.deviation * (nav2.deviation < 0 ? 128 : 127));
  EXPECT_EQ(v.get(token::adf_relative_bearing), read_adf(&station("RHN"), a));

  // Full scale either way is the ends of the second indicator's table.
  for (double obs : {70.0, 260.0}) {
    world.write(token::nav2_course, obs);
    world.advance(0.05);
    a = panel::sim::aircraft_from(world.gps());
    const double d = read_nav(&vor, a, obs).deviation;
    ASSERT_EQ(std::fabs(d), 1.0);
    EXPECT_EQ(v.get(token::nav2_course_deviation), d < 0 ? -128.0 : 127.0) << obs;
  }

  // Untuned: the flags, the needles centred, the ADF parked.
  world.radios().nav1 = world.radios().nav2 = world.radios().adf = nullptr;
  world.advance(0.05);
  for (uint32_t t : {849u, 850u, 44u, 43u, 50u, 52u}) EXPECT_EQ(v.get(t), 0.0) << t;
  EXPECT_EQ(v.get(token::adf_relative_bearing), 90.0);
}

// One degree a click, wrapping 0 to 359; the needle answers at once.
TEST_F(RadiosWorldTest, KnobsTurnTheCourses) {
  const panel::sim::Variables& v = world.vars();
  struct Case { uint32_t event, token; double start, end; };
  const Case cases[] = {
      {65663, 854, 0, 1},     {65663, 854, 359, 0},  {65662, 854, 0, 359},   {65662, 854, 180, 179},
      {65665, 54, 359, 0},    {65664, 54, 0, 359},   {65665, 54, 359.6, 1},  {65664, 54, NAN, 359},
      {65881, 22, 359, 0},    {65882, 22, 0, 359},   {65881, 22, 720, 1},    {65882, 22, -90, 269},
  };
  for (const Case& c : cases) {
    world.write(c.token, c.start);
    EXPECT_TRUE(world.send(c.event, 0));
    EXPECT_EQ(v.get(c.token), c.end) << c.event << " from " << c.start;
  }

  const Station& vor = station("ZUG");
  place(on_radial(vor, 95, 20000, 1000));
  world.write(54, 90);
  world.send(veldan::event::nav2_course_up, 0);  // 91: the aircraft 4 degrees right of the outbound course
  EXPECT_NEAR(v.get(token::nav2_course_deviation), -0.4 * 128, 0.01);
  EXPECT_EQ(world.now_us(), 0);
}

}  // namespace
