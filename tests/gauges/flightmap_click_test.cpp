// The flight map's click end to end: the press, the request the module
// leaves, the host taking it over at the next frame, and the waypoint drawn
// where the pilot clicked; the plan limits and the records that keep the
// click from writing anything.
#include <cstring>

#include "flightmap_support.h"
#include "input/mouse.h"

namespace {

// Starts each test with the map installed at scale 1, a plan of two waypoints and one frame
// already run. The frame matters because the module binds the GPS data record in a drawing pass,
// and two is the smallest plan a click may extend.
class MapClickTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before the map is used.
    if (HasFatalFailure()) return;
    install();
    plan_of(2);
    frame();
  }

  // A left click at a point of the drawing surface, in displayed pixels.
  int32_t click(int x, int y) {
    // The surface begins at design point (25, 35) of the gauge. That origin is scaled and rounded
    // up, so at 0.5 it is (13, 18); x and y are added unscaled because they are already displayed
    // pixels.
    const double s = map->display_scale_x;
    const panel::MouseHit hit =
        mouse.press(map, static_cast<int>(std::ceil(25 * s)) + x, static_cast<int>(std::ceil(35 * s)) + y);
    mouse.release();
    EXPECT_NE(hit.child, nullptr);
    // -1 means no mouse function was called, which keeps that case apart from the 0 the map's
    // function returns.
    return mouse.calls().empty() ? -1 : mouse.calls().back().result;
  }

  // The host's own record, which the module writes into. Its request code must be read before the
  // next frame, when the host takes the request and clears the code.
  GPS_DATA& request() { return *host.world().gps().request(); }
  const GPS_WAYPOINT& last_of_plan() { return host.world().gps().plan.back(); }

  panel::Mouse mouse{host};
};

TEST_F(MapClickTest, ClickedWaypointIsDrawnWithinOnePixelOfTheClick) {
  const double angles[] = {0.0, kPi / 2, 1.0, -2.5, kPi, 4.0};
  const std::pair<int, int> points[] = {{115, 120}, {30, 40}, {200, 250}, {150, 100}, {115, 130}, {0, 0}};
  for (double angle : angles) {
    for (auto [x, y] : points) {
      host.world().gps().track = angle;
      plan_of(2);
      frame();
      EXPECT_EQ(click(x, y), 0);
      // The request's array has room for the plan and one more, against a guard.
      EXPECT_EQ(host.log().module_faults(), std::vector<std::string>{});
      frame();  // the host takes the request over, the map draws the new plan
      ASSERT_EQ(host.world().gps().plan.size(), 3u);
      EXPECT_STREQ(last_of_plan().name, "???");
      const auto drawn = circles();
      ASSERT_EQ(drawn.size(), 3u);
      EXPECT_LE(std::abs(drawn[2].first - x), 1) << angle << " at " << x << "," << y;
      EXPECT_LE(std::abs(drawn[2].second - y), 1) << angle << " at " << x << "," << y;
    }
  }
}

TEST_F(MapClickTest, ClickAtTheCentreCopiesThePlanAndAppendsTheAircraftsPosition) {
  GPS_WAYPOINT& last = host.world().gps().plan.back();
  // These values are set on the last waypoint before the frame, so the click finds them in the
  // data record. The appended waypoint must inherit them instead of taking the aircraft's
  // altitude.
  last.altitude_double = 750.25;
  last.host_magvar = 2.5;
  last.host_leg_course = -1.25;
  std::memcpy(last.name, "LAST\0\x7F\x7F", 8);  // bytes after the NUL are copied as they are
  host.world().gps().active = 1;
  frame();
  // Leftover values in the request: the click must overwrite the two 7s with 1 and 0, while the
  // flags of the new entry must survive.
  request().request_replace = 7;
  request().request_options = 7;
  request().waypoints[2].host_flags = 0x12345678;
  const GPS_DATA& data = *host.world().gps().data();

  // (115, 130) is the centre of the 230 x 259 surface, so the offset is zero and the position must
  // equal the aircraft's bit for bit.
  EXPECT_EQ(click(115, 130), 0);
  EXPECT_EQ(request().request_code, GPS_REQUEST_SET_PLAN);
  EXPECT_EQ(request().latitude, data.latitude);
  EXPECT_EQ(request().longitude, data.longitude);
  EXPECT_EQ(request().altitude, data.altitude);
  EXPECT_EQ(request().request_replace, 1u);
  EXPECT_EQ(request().request_options, 0u);
  EXPECT_EQ(request().active_index, 1u);
  EXPECT_EQ(request().waypoint_count, 3u);
  // The two existing entries are compared as raw bytes, which includes the name bytes after the
  // NUL.
  EXPECT_EQ(std::memcmp(request().waypoints, data.waypoints, 2 * sizeof(GPS_WAYPOINT)), 0);
  const GPS_WAYPOINT& added = request().waypoints[2];
  EXPECT_EQ(added.size, 64u);
  EXPECT_EQ(added.host_flags, 0x12345678u);  // not written
  EXPECT_EQ(added.latitude, data.latitude);
  EXPECT_EQ(added.longitude, data.longitude);
  EXPECT_EQ(added.altitude, int64_t{3222299213824});  // 750.25 x 2^32
  EXPECT_EQ(added.host_magvar, 2.5);
  EXPECT_EQ(added.host_leg_course, -1.25);
  EXPECT_EQ(added.altitude_double, 750.25);
  EXPECT_STREQ(added.name, "???");
  EXPECT_EQ(host.world().gps().requests_taken(), 0u);
  frame();
  EXPECT_EQ(host.world().gps().requests_taken(), 1u);
  EXPECT_EQ(host.world().gps().plan.size(), 3u);
  EXPECT_EQ(request().request_code, 0u);  // cleared by the host once taken
}

TEST_F(MapClickTest, TenPixelsAboveTheCentreIsTwoKilometresAlongTheUpDirection) {
  const GPS_DATA& data = *host.world().gps().data();
  // The map shows 200 metres per design pixel, so 10 pixels up are 2000 metres. Latitude is in
  // metres with 32 fraction bits, hence the shift in the expected value.
  click(115, 120);
  EXPECT_EQ(request().waypoints[2].latitude, data.latitude + (int64_t{2000} << 32));
  EXPECT_EQ(request().waypoints[2].longitude, data.longitude);
  frame();
  EXPECT_EQ(circles()[2], (std::pair<int, int>{115, 120}));

  // With east up, the same click moves the waypoint east and leaves the latitude unchanged.
  host.world().gps().track = kPi / 2;
  plan_of(2);
  frame();
  click(115, 120);
  EXPECT_EQ(request().waypoints[2].latitude, data.latitude);
  // Longitude passes through a conversion to degrees, so the distance is held to a centimetre, not
  // to the bit.
  EXPECT_NEAR(host.world().gps().distance_to(request().waypoints[2]), 2000.0, 0.01);
  frame();
  EXPECT_EQ(circles()[2].first, 115);
  // An offset a hair under 10 pixels truncates to 9, which draws the circle at 121.
  EXPECT_GE(circles()[2].second, 120);
  EXPECT_LE(circles()[2].second, 121);
}

TEST_F(MapClickTest, HalfScaleClickIsDividedByTheDisplayScale) {
  host.gauges().remove(map);
  install(0.5f);
  frame();
  const GPS_DATA& data = *host.world().gps().data();
  // 49 / 0.5 = 98. At 200 metres per design pixel, 17 left is 3400 metres west and 32 up is 6400
  // metres north.
  click(49, 49);  // design (98, 98): 17 left of and 32 above the centre
  EXPECT_EQ(request().waypoints[2].latitude, data.latitude + (int64_t{6400} << 32));
  EXPECT_NEAR(host.world().gps().distance_to(request().waypoints[2]), std::hypot(6400.0, 3400.0), 0.01);
  frame();
  EXPECT_EQ(circles()[2], (std::pair<int, int>{49, 49}));
}

TEST_F(MapClickTest, PlanLimits) {
  struct Case {
    size_t plan;
    bool written;
    size_t after;
  };
  const Case cases[] = {{0, false, 0}, {1, false, 1}, {2, true, 3}, {31, true, 32}, {32, true, 32}};
  for (const Case& c : cases) {
    plan_of(c.plan);
    frame();
    const std::vector<GPS_WAYPOINT> before = host.world().gps().plan;
    const uint32_t taken = host.world().gps().requests_taken();
    EXPECT_EQ(click(60, 60), 0);
    EXPECT_EQ(host.log().module_faults(), std::vector<std::string>{}) << c.plan;
    EXPECT_EQ(request().request_code, c.written ? GPS_REQUEST_SET_PLAN : 0u) << c.plan;
    frame();
    EXPECT_EQ(host.world().gps().requests_taken(), taken + (c.written ? 1 : 0)) << c.plan;
    ASSERT_EQ(host.world().gps().plan.size(), c.after) << c.plan;
    EXPECT_EQ(std::memcmp(host.world().gps().plan.data(), before.data(), before.size() * sizeof(GPS_WAYPOINT)), 0)
        << c.plan;
    if (c.after > c.plan) {
      EXPECT_STREQ(last_of_plan().name, "???") << c.plan;
    }
  }
}

// Each of these keeps the click from writing anything at all.
TEST_F(MapClickTest, MissingOrBrokenRecordsLeaveTheRequestAlone) {
  struct Case {
    const char* what;
    bool before_first_frame;  // else after the frame that precedes the click
    void (*breakage)(panel::PanelHost&);
  };
  const Case cases[] = {
      {"no GPS records", true, [](panel::PanelHost& h) { h.services().publish_gps(false); }},
      {"no request record", true, [](panel::PanelHost& h) { h.services().named_records().erase(GPS_REQUEST_NAME); }},
      // Shorter than its waypoint array: the click must not read the array.
      {"data size 175", false, [](panel::PanelHost& h) { h.world().gps().data()->size = 175; }},
      {"no data waypoints", false, [](panel::PanelHost& h) { h.world().gps().data()->waypoints = nullptr; }},
      {"no request waypoints", false, [](panel::PanelHost& h) { h.world().gps().request()->waypoints = nullptr; }},
  };
  for (const Case& c : cases) {
    // A fresh module each time: once bound, a record stays bound.
    host.module().unload();
    std::string error;
    ASSERT_TRUE(host.module().load(module_path(), &error)) << error;
    map = host.module().find_gauge("FlightMap");
    host.services().publish_gps(true);
    if (c.before_first_frame) c.breakage(host);
    install();
    plan_of(2);
    frame();
    const GPS_DATA request_before = request();
    GPS_WAYPOINT* request_array = request().waypoints;
    if (!c.before_first_frame) c.breakage(host);
    EXPECT_EQ(click(30, 30), 0) << c.what;
    EXPECT_EQ(std::memcmp(&request(), &request_before, sizeof(GPS_DATA) - sizeof(void*)), 0) << c.what;
    EXPECT_EQ(request_array[2].size, 0u) << c.what;
    frame();
    EXPECT_EQ(host.world().gps().requests_taken(), 0u) << c.what;
    EXPECT_EQ(host.world().gps().plan.size(), 2u) << c.what;
  }
}

TEST_F(MapClickTest, SecondClickBeforeTheHostTakesTheFirstReplacesIt) {
  click(115, 30);
  // No frame runs between the clicks, so the second also starts from the plan of two and writes
  // entry 2 again. The plan ends with three waypoints, not four.
  click(115, 230);
  frame();
  ASSERT_EQ(host.world().gps().plan.size(), 3u);
  EXPECT_EQ(circles()[2], (std::pair<int, int>{115, 230}));
}

}  // namespace
