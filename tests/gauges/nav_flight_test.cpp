// The three radio instruments in the world: the receivers' geometry as the
// needles draw it at three display scales, and a scripted flight from the
// sample flight's start over the VOR and down the ILS, checked the way a
// pilot reads the instruments (the main job flies the same approach through
// the flight model and draws it: scenarios/nav_approach.toml).
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "input/mouse.h"
#include "nav_support.h"

namespace {

namespace token = veldan::token;

using panel::sim::Aircraft;
using panel::sim::Station;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

class NavFlightTest : public NavGaugesTest {
 protected:
  void SetUp() override {
    NavGaugesTest::SetUp();
    vor1_card = sprite(vor1_chain[1]);
    vor2_card = sprite(vor2_chain[1]);
    adf_card = sprite(adf_chain[1]);
    vor = panel::sim::find_station("ZUG");
    ils = panel::sim::find_station("IKL");
    ndb = panel::sim::find_station("RHN");
    ASSERT_TRUE(vor && ils && ndb);
  }

  // The receivers read the aircraft where it is put, and the gauges show it.
  void show_at(const Aircraft& a) {
    nav::place(world, a);
    world.update_receivers();
    host.clock().tick();
  }

  // Holds a knob half pressed until the course it turns reads want.
  void turn_knob(GAUGEHDR* g, int x, uint32_t token, double want) {
    panel::Mouse mouse(host);
    mouse.press(g, x, 260);
    for (int i = 0; i < 4000 && world.vars().get(token) != want; ++i) host.clock().tick(0.01);
    mouse.release();
    ASSERT_EQ(world.vars().get(token), want);
    host.clock().tick();
  }

  double deviation1() const { return vor1_course->host_value; }
  double deviation2() const { return vor2_course->host_value; }

  ELEMENT_SPRITE *vor1_card = nullptr, *vor2_card = nullptr, *adf_card = nullptr;
  const Station *vor = nullptr, *ils = nullptr, *ndb = nullptr;
};

constexpr int kTo = 0, kFrom = 1, kFlag = 2;  // TO-FROM images
constexpr int kGsFlag = 0, kGsPlate = 1;      // glide slope images

// Where the aircraft stands, the bars and the bearing pointer point as the
// tables and the receivers' geometry say: 5 degrees off the VOR's radial is
// half scale, 1.25 degrees off the localizer half scale, 0.35 degrees above
// the glide path half scale down, the NDB 45 degrees right of the nose.
TEST_F(NavFlightTest, NeedlesDrawnWhereTheGeometrySays) {
  const double down1 = angle_to(147, 200, 147, 50), left1 = angle_to(57, 190, 147, 50);
  const double gs_mid = angle_to(220, 151, 55, 151), gs_down = angle_to(213, 205, 55, 151);
  const double down2 = angle_to(149, 200, 149, 50), left2 = angle_to(78, 192, 149, 50);
  const double tan335 = std::tan(3.35 * std::numbers::pi / 180.0);
  // On the ILS 10 km out, 1.25 degrees right of the centre line, 0.35 degrees
  // above the path; seen from the VOR that is about radial 142.
  const Aircraft a = nav::on_radial(*ils, ils->course - 180.0 - 1.25, 10000, 10000 * tan335, 0.0);
  for (double s : {0.5, 1.0, 2.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << s);
    for (GAUGEHDR* g : {vor1, vor2, adf}) {
      host.gauges().remove(g);
      ASSERT_TRUE(host.gauges().install(g, static_cast<float>(s)));
    }
    // NAV 2's OBS 5 degrees clockwise of the radial the aircraft is on, outbound.
    world.write(854, 322);
    const double vor_radial = [&] {
      for (int obs = 0; obs < 360; ++obs) {
        const auto r = panel::sim::read_nav(vor, a, obs);
        if (r.to_from == 2 && std::fabs(r.deviation) < 0.05) return static_cast<double>(obs);
      }
      return static_cast<double>(NAN);
    }();
    ASSERT_FALSE(std::isnan(vor_radial));
    world.write(token::nav2_course, vor_radial - 5.0);
    // The NDB 45 degrees right of the nose.
    const double to_ndb = panel::sim::read_adf(ndb, {a.latitude, a.longitude, a.altitude, 0.0});
    show_at({a.latitude, a.longitude, a.altitude, to_ndb - 45.0});

    const double d1 = world.vars().get(token::nav1_course_deviation), gs = world.vars().get(token::nav1_glide_slope_deviation), d2 = world.vars().get(token::nav2_course_deviation);
    EXPECT_NEAR(d1, -0.5, 0.01);  // right of the centre line: the course lies left
    EXPECT_NEAR(gs, 0.5, 0.01);   // above the path: the bar below the centre
    EXPECT_NEAR(world.vars().get(token::adf_relative_bearing), 45.0, 1e-6);
    const double want1 = lerp(down1, left1, -d1);
    const double want_gs = lerp(gs_mid, gs_down, gs);
    const double want2 = d2 < 0 ? lerp(down2, left2, -d2 / 128.0) : NAN;
    EXPECT_LT(angle_gap(drawn_axis(vor1, vor1_course, s), want1), 1.0);
    EXPECT_LT(angle_gap(drawn_axis(vor1, vor1_glide_slope, s), want_gs), 1.0);
    EXPECT_LT(angle_gap(drawn_axis(vor2, vor2_course, s), want2), 1.0) << d2;
    EXPECT_LT(angle_gap(drawn_axis(adf, adf_pointer, s), 45.0 - 90.0), 1.0);
  }
}

// A failed receiver receives nothing, so its instrument shows what no signal
// shows: the flags, the bars centred, the bearing pointer parked at 90
// degrees (three o'clock); the other instruments read on. Each receiver has
// a key of its own; the avionics bus feeds NAV 1 and the ADF, the electrical
// bus all three; a key the receivers do not know leaves them as they were.
TEST_F(NavFlightTest, AFailedReceiverShowsItsFlag) {
  for (GAUGEHDR* g : {vor1, vor2, adf}) ASSERT_TRUE(host.gauges().install(g));
  // On the ILS 10 km out, right of the centre line and above the path; FROM
  // the VOR, the NDB 45 degrees right of the nose.
  const Aircraft a = nav::on_radial(*ils, ils->course - 180.0 - 1.25, 10000, 10000 * std::tan(3.35 * std::numbers::pi / 180.0));
  world.write(854, 322);
  world.write(54, 140);
  const double heading = panel::sim::read_adf(ndb, {a.latitude, a.longitude, a.altitude, 0.0}) - 45.0;
  show_at({a.latitude, a.longitude, a.altitude, heading});
  ASSERT_EQ(vor1_to_from->host_index, kTo);
  ASSERT_EQ(vor1_gs->host_index, kGsPlate);
  ASSERT_EQ(vor2_to_from->host_index, kFrom);
  const double bar1 = deviation1(), bar2 = deviation2(), gs_bar = vor1_glide_slope->host_value;
  const double pointer = adf_pointer->host_value;
  ASSERT_NE(bar1, 0.0);
  ASSERT_NE(bar2, 0.0);
  ASSERT_NEAR(pointer, -45.0, 1e-6);

  struct Case { uint32_t key; bool nav1, nav2, adf; };
  const Case cases[] = {{14, true, false, false}, {15, false, true, false}, {5, false, false, true},
                        {21, true, false, true},  {20, true, true, true},   {7, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    world.set_failures({c.key});
    show_at({a.latitude, a.longitude, a.altitude, heading});
    EXPECT_EQ(vor1_to_from->host_index, c.nav1 ? kFlag : kTo);
    EXPECT_EQ(vor1_gs->host_index, c.nav1 ? kGsFlag : kGsPlate);
    EXPECT_EQ(deviation1(), c.nav1 ? 0.0 : bar1);
    EXPECT_EQ(vor1_glide_slope->host_value, c.nav1 ? 0.0 : gs_bar);
    EXPECT_EQ(world.vars().get(token::nav1_signal_strength), c.nav1 ? 0.0 : 1.0);  // NAV 1's signal
    EXPECT_EQ(vor2_to_from->host_index, c.nav2 ? kFlag : kFrom);
    EXPECT_EQ(deviation2(), c.nav2 ? 0.0 : bar2);
    EXPECT_EQ(world.vars().get(token::adf_relative_bearing), c.adf ? 90.0 : 45.0);
    EXPECT_NEAR(adf_pointer->host_value, c.adf ? 0.0 : pointer, 1e-9);
  }
  world.set_failures({});
  show_at({a.latitude, a.longitude, a.altitude, heading});
  EXPECT_EQ(vor1_to_from->host_index, kTo);
  EXPECT_EQ(vor2_to_from->host_index, kFrom);
  EXPECT_NEAR(adf_pointer->host_value, pointer, 1e-9);
}

// From the sample flight's start over the VOR and down the ILS.
TEST_F(NavFlightTest, FlightOverTheVorAndDownTheIls) {
  panel::sim::load_sample_flight(world.gps());
  for (GAUGEHDR* g : {vor1, vor2, adf}) ASSERT_TRUE(host.gauges().install(g));
  const Aircraft start = panel::sim::aircraft_from(world.gps());
  const double altitude = 750.0;
  // The course from the start to the VOR, whole degrees.
  double course = NAN;
  for (int obs = 0; obs < 360 && std::isnan(course); ++obs) {
    const auto r = panel::sim::read_nav(vor, {start.latitude, start.longitude, altitude, 0}, obs);
    if (r.to_from == 1 && std::fabs(r.deviation) <= 0.05) course = obs;
  }
  ASSERT_FALSE(std::isnan(course));

  // On the ground roll of the knobs: NAV 2's OBS from 0 up to the course,
  // the needle coming in from full right (the course lies right) to the centre.
  world.write(54, 0);
  world.write(854, 0);
  world.write(22, 0);
  show_at({start.latitude, start.longitude, altitude, course});
  EXPECT_EQ(deviation2(), 127.0);
  EXPECT_EQ(vor2_to_from->host_index, kTo);
  double last = deviation2();
  for (int obs = 1; obs <= course; ++obs) {
    world.send(veldan::event::nav2_course_up, 0);
    show_at({start.latitude, start.longitude, altitude, course});
    EXPECT_LE(deviation2(), last) << "OBS " << obs;
    last = deviation2();
  }
  EXPECT_LT(std::fabs(deviation2()), 7.0);
  EXPECT_EQ(vor2_card->host_rotation, course);
  // The ADF card to the heading, by its knob held.
  turn_knob(adf, 3 + 48, 22, course);
  EXPECT_EQ(adf_card->host_rotation, course);

  // Toward the VOR and 3 km past it: TO, centred; the flag over the station; FROM.
  const Aircraft beyond = nav::on_radial(*vor, course, 3000, altitude - vor->elevation, course);
  int seen_flag = 0, seen_from = 0;
  for (int i = 0; i <= 120; ++i) {
    const double t = i / 120.0;
    const Aircraft a{lerp(start.latitude, beyond.latitude, t), lerp(start.longitude, beyond.longitude, t), altitude,
                     course};
    show_at(a);
    SCOPED_TRACE(testing::Message() << "leg 1 at " << t);
    const Aircraft seen = panel::sim::aircraft_from(world.gps());
    const int window = vor2_to_from->host_index;
    if (window == kFlag) {
      ++seen_flag;
      continue;
    }
    EXPECT_EQ(window, seen_flag ? kFrom : kTo);
    seen_from += window == kFrom;
    // Within half a degree of the course, either side, but close to the
    // station, where a few metres are degrees.
    if (std::hypot((seen.latitude - vor->latitude) * panel::sim::metres_per_degree_north(),
                   (seen.longitude - vor->longitude) * panel::sim::metres_per_degree_east(seen.latitude)) > 1000) {
      EXPECT_LT(std::fabs(deviation2()), 7.0);
    }
    // The ADF points at the NDB off the nose, the card under it turned to the heading.
    const double bearing = panel::sim::read_adf(ndb, seen);
    EXPECT_NEAR(world.vars().get(token::adf_relative_bearing), bearing, 1e-9);
    EXPECT_EQ(adf_pointer->host_value, bearing - 90.0);
  }
  EXPECT_GT(seen_flag, 0);
  EXPECT_GT(seen_from, 5);

  // NAV 1's OBS down to the localizer's course, the ADF card to the new
  // heading, by their knobs held.
  turn_knob(vor1, 2 + 10, 854, 322);
  turn_knob(adf, 3 + 10, 22, 322);
  EXPECT_EQ(vor1_card->host_rotation, 322.0);
  EXPECT_EQ(world.vars().get(token::nav_source), 0.0);

  // Onto the localizer 7 km out, then down it to 1 km: the localizer needle
  // from the left (the aircraft right of the centre line) to the centre;
  // the glide slope from above the centre (below the path) to the centre
  // once the aircraft meets the path and follows it down.
  const double tan3 = std::tan(3.0 * std::numbers::pi / 180.0);
  const Aircraft join = nav::on_radial(*ils, ils->course - 180.0, 7000, 0, ils->course);
  const Aircraft short_final = nav::on_radial(*ils, ils->course - 180.0, 1000, 0, ils->course);
  double last_localizer = -2, last_gs = -2;
  bool met_path = false, seen_plate = false;
  for (int i = 0; i <= 200; ++i) {
    const double t = i / 200.0;
    const Aircraft& from = t < 0.5 ? beyond : join;
    const Aircraft& to = t < 0.5 ? join : short_final;
    const double u = t < 0.5 ? t * 2 : t * 2 - 1;
    Aircraft a{lerp(from.latitude, to.latitude, u), lerp(from.longitude, to.longitude, u), 0, ils->course};
    const double out = std::hypot((a.latitude - ils->latitude) * panel::sim::metres_per_degree_north(),
                                  (a.longitude - ils->longitude) * panel::sim::metres_per_degree_east(a.latitude));
    a.altitude = std::min(altitude, ils->elevation + out * tan3);
    show_at(a);
    SCOPED_TRACE(testing::Message() << "leg 2 at " << t << ", " << out << " m out");
    EXPECT_EQ(vor1_to_from->host_index, kTo);
    if (t < 0.5) {
      EXPECT_LT(deviation1(), 0.0);
      EXPECT_GE(deviation1(), last_localizer - 1e-9);  // coming in, never going out
      last_localizer = deviation1();
    } else {
      EXPECT_NEAR(deviation1(), 0.0, 0.01);
    }
    // The glide slope's plate once within its sector, and from then on.
    if (vor1_gs->host_index == kGsFlag) {
      EXPECT_FALSE(seen_plate);
      EXPECT_EQ(vor1_glide_slope->host_value, 0.0);
    } else {
      EXPECT_EQ(vor1_gs->host_index, kGsPlate);
      seen_plate = true;
      const double gs = vor1_glide_slope->host_value;
      EXPECT_GE(gs, last_gs - 0.01);
      last_gs = gs;
      if (a.altitude < altitude) {
        met_path = true;
        EXPECT_NEAR(gs, 0.0, 0.01);
      } else {
        EXPECT_LT(gs, 0.0);  // below the path: the bar above the centre, fly up
      }
    }
  }
  EXPECT_TRUE(seen_plate);
  EXPECT_TRUE(met_path);
}

}  // namespace
