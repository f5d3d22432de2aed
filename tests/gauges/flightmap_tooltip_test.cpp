// Tooltips: the host's formatter on argument records of the test's own, and
// the flight map's tooltip through the real module in the GPS states that
// change what it shows.
#include <cstring>
#include <limits>

#include "flightmap_support.h"
#include "input/mouse.h"
#include "input/tooltip.h"

namespace {

double g_number = 0.0;
const char* g_text = nullptr;

double GAUGE_CALL number_cb(MOUSE_ARG*, GAUGEHDR*) { return g_number; }
const char* GAUGE_CALL text_cb(MOUSE_ARG*, GAUGEHDR*) { return g_text; }

std::string format(const char* text, uint32_t count, const MOUSE_ARG* args) {
  MOUSERECT r{.type = MOUSE_RECT_TOOLTIP, .cursor = CURSOR_NONE, .event_id = count,
              .action = {.tooltip_format = text}, .api_data = args};
  return panel::tooltip_text(r, nullptr);
}

TEST(TooltipFormat, NumericInsertsRoundToTheNearestIntegerFloatingOnesAsWritten) {
  const MOUSE_ARG number{.number_callback = number_cb};
  struct Case {
    double value;
    const char* d;
    const char* f;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {99.991, "100", "100.0"},  {-5.729578, "-6", "-5.7"},  {2.5, "3", "2.5"},
      {-2.5, "-3", "-2.5"},      {0.49, "0", "0.5"},         {nan, "0", nullptr},
      {1e300, "9223372036854775807", nullptr},
  };
  for (const Case& c : cases) {
    g_number = c.value;
    EXPECT_EQ(format("%1!d!", 1, &number), c.d) << c.value;
    if (c.f) {
      EXPECT_EQ(format("%1!.1f!", 1, &number), c.f) << c.value;
    }
  }
  g_number = 7.0;
  EXPECT_EQ(format("[%1!4d!|%1!-3d!|%1!03d!|%1!x!]", 1, &number), "[   7|7  |007|7]");
}

TEST(TooltipFormat, TextInsertsAreBoundedAndUnknownInsertsShowAsWritten) {
  const MOUSE_ARG args[2] = {{.text_callback = text_cb}, {.number_callback = number_cb}};
  const std::string long_text(300, 'a');
  g_text = long_text.c_str();
  EXPECT_EQ(format("%1!s!", 2, args), std::string(255, 'a'));
  g_text = "WPT";
  g_number = 4.0;
  EXPECT_EQ(format("%1 %1!s! 100%% %2!d!", 2, args), "WPT WPT 100% 4");
  g_text = nullptr;
  EXPECT_EQ(format("<%1!s!>", 2, args), "<>");
  // Past the argument count, an unknown conversion, a length modifier, the
  // wrong kind of callback, the end mark.
  EXPECT_EQ(format("%3!d! %2!q! %2!ld! %1!d! %2!s!|%0after", 2, args), "%3!d! %2!q! %2!ld! 0 |");
}

// The map's tooltip with the GPS in a known state: 51.44 m/s, track -0.1
// radians, a plan of three with the second next and 1852 m away.
class MapTooltipTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    if (HasFatalFailure()) return;
    panel::sim::Gps& g = host.world().gps();
    g.ground_speed = 51.44;
    g.track = -0.1;
    g.plan = {waypoint_at(-5000, 0, "ALPHA"), waypoint_at(1852, 0, "BRAVO"), waypoint_at(9000, 0, "CHARLIE")};
    g.active = 1;
    install();
  }
  std::string hover(int x = 140, int y = 165) { return mouse.hover(map, x, y); }
  panel::Mouse mouse{host};
};

TEST_F(MapTooltipTest, ShowsSpeedTrackNextWaypointAndDistance) {
  host.clock().tick();
  EXPECT_EQ(hover(), "Ground Speed: 100 knots, Track: -6\xB0, Next Waypoint: BRAVO, Distance: 1.0 nm");
  // The whole gauge carries it, the bezel as well as the map.
  EXPECT_EQ(hover(3, 3), hover());
  // The callbacks' own results, before the host rounds them.
  const MOUSE_ARG* args = panel::hit_test(map, 3, 3).tooltip->api_data;
  EXPECT_EQ(args[0].number_callback(nullptr, nullptr), 51.44 * 1.943844);
  EXPECT_EQ(args[1].number_callback(nullptr, nullptr), -0.1 * 57.29578);
  EXPECT_EQ(args[3].number_callback(nullptr, nullptr), host.world().gps().data()->next_distance * 0.000539957);
  // The name is the host's own, not a copy.
  EXPECT_EQ(args[2].text_callback(nullptr, nullptr), host.world().gps().data()->waypoints[1].name);
}

TEST_F(MapTooltipTest, StatesThatHideTheNameOrTheNumbers) {
  const std::string zeros = "Ground Speed: 0 knots, Track: 0\xB0, Next Waypoint: ---, Distance: 0.0 nm";
  const std::string no_name = "Ground Speed: 100 knots, Track: -6\xB0, Next Waypoint: ---, Distance: 1.0 nm";
  struct Case {
    const char* what;
    void (*tamper)(GPS_DATA&);
    std::string shown;
  };
  const Case cases[] = {
      {"size 175", [](GPS_DATA& d) { d.size = 175; }, zeros},
      {"size 176", [](GPS_DATA& d) { d.size = 176; },
       "Ground Speed: 100 knots, Track: -6\xB0, Next Waypoint: BRAVO, Distance: 1.0 nm"},
      {"no next waypoint", [](GPS_DATA& d) { d.next_valid = 0; },
       "Ground Speed: 100 knots, Track: -6\xB0, Next Waypoint: ---, Distance: 0.0 nm"},
      {"active index past the plan", [](GPS_DATA& d) { d.active_index = d.waypoint_count; }, no_name},
      {"next entry not valid", [](GPS_DATA& d) { d.waypoints[d.active_index].size = 0; }, no_name},
      {"no waypoints", [](GPS_DATA& d) { d.waypoints = nullptr; }, no_name},
  };
  for (const Case& c : cases) {
    host.world().gps().tamper = c.tamper;
    host.clock().tick();
    EXPECT_EQ(hover(), c.shown) << c.what;
    host.world().gps().tamper = nullptr;
    host.clock().tick();  // mends the entry broken in place
  }
}

TEST_F(MapTooltipTest, TooltipNeverBindsTheRecordItself) {
  const std::string zeros = "Ground Speed: 0 knots, Track: 0\xB0, Next Waypoint: ---, Distance: 0.0 nm";
  host.world().gps().update();
  EXPECT_EQ(hover(), zeros);  // no pre-draw pass has bound it yet
  host.services().publish_gps(false);
  host.clock().tick();
  EXPECT_EQ(hover(), zeros);
  host.services().publish_gps(true);
  host.clock().tick();
  EXPECT_EQ(hover().substr(0, 23), "Ground Speed: 100 knots");
}

}  // namespace
