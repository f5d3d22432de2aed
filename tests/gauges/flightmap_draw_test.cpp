// The flight map's drawing through the real module: the lazy binding of the
// GPS data record, the GDI calls of a pass and the pixels they leave on
// surfaces at display scales 1 and 0.5, and the missing or broken records
// and surfaces that must leave the map drawing what it can.
#include <limits>

#include "flightmap_support.h"
#include "render/render.h"

namespace {

using panel::GdiOp;

// Background and symbol on a 230 x 259 surface, as every pass begins.
const std::vector<std::string> kScreenAndSymbol = {
    "GetStockObject(BLACK_BRUSH)", "SelectObject(BLACK_BRUSH)",
    "GetStockObject(WHITE_PEN)",   "SelectObject(WHITE_PEN)",
    "Rectangle(0,0,230,259)",
    "GetStockObject(WHITE_BRUSH)", "SelectObject(WHITE_BRUSH)",
    "GetStockObject(WHITE_PEN)",   "SelectObject(WHITE_PEN)",
    "Polygon(17: 115,124 117,125 117,128 121,130 121,132 117,131 117,134 119,134 119,136 111,136 111,134 "
    "113,134 113,131 109,132 109,130 113,128 113,125)",
};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(MapTest, FirstPassBeforeTheRecordExistsLeavesItUnboundALaterPassBindsIt) {
  host.services().publish_gps(false);
  plan_of(3);
  install();
  frame();
  EXPECT_EQ(drawn(), kScreenAndSymbol);
  host.services().publish_gps(true);
  frame();
  EXPECT_EQ(count(GdiOp::Ellipse), 3u);
  // Once bound, the record is kept: the host taking the name away changes nothing.
  host.services().publish_gps(false);
  frame();
  EXPECT_EQ(count(GdiOp::Ellipse), 3u);
  EXPECT_TRUE(host.log().violations().empty());
}

TEST_F(MapTest, PlanWithAnInvalidMiddleEntryDrawsTheOthersJoinedByOneLine) {
  host.world().gps().plan = {waypoint_at(1000.0, 0.0), waypoint_at(0.0, 2000.0), waypoint_at(-2000.0, 0.0)};
  host.world().gps().plan[1].size = 63;
  host.world().gps().active = 2;
  install();
  frame();
  EXPECT_EQ(drawn(), concat(kScreenAndSymbol, {
                                 "GetStockObject(NULL_BRUSH)", "SelectObject(NULL_BRUSH)",
                                 "GetStockObject(WHITE_PEN)", "SelectObject(WHITE_PEN)",
                                 "Ellipse(110,120,120,130)",
                                 "GetStockObject(WHITE_BRUSH)", "SelectObject(WHITE_BRUSH)",
                                 "GetStockObject(WHITE_PEN)", "SelectObject(WHITE_PEN)",
                                 "Ellipse(110,135,120,145)",
                                 "MoveToEx(115,125,null)", "LineTo(115,140)",
                             }));
  EXPECT_EQ(surface->header.image_flags, IMAGE_OVERLAY | IMAGE_BRIGHT | IMAGE_DRAWING_SURFACE);
  // Frame and screen, the symbol's nose and body, the hollow circle's ring
  // and centre, the filled one's centre, the line between them.
  EXPECT_EQ(pixel(0, 0), kWhite);
  EXPECT_EQ(pixel(229, 258), kWhite);
  EXPECT_EQ(pixel(1, 1), kBlack);
  EXPECT_EQ(pixel(115, 124), kWhite);
  EXPECT_EQ(pixel(115, 132), kWhite);
  EXPECT_EQ(pixel(110, 125), kWhite);
  EXPECT_EQ(pixel(112, 123), kBlack);
  EXPECT_EQ(pixel(115, 140), kWhite);
  EXPECT_EQ(pixel(117, 142), kWhite);
  EXPECT_EQ(pixel(115, 138), kWhite);
  EXPECT_EQ(pixel(200, 200), kBlack);
}

TEST_F(MapTest, HalfScaleSurfaceScalesTheSymbolAndPositionsButNotTheCircles) {
  host.world().gps().plan = {waypoint_at(4000.0, 0.0), waypoint_at(0.0, -4100.0)};
  install(0.5f);
  frame();
  const std::vector<std::string> calls = drawn();
  ASSERT_EQ(calls.size(), 22u);
  EXPECT_EQ(calls[4], "Rectangle(0,0,115,130)");
  // sy = 130 / 259: point 1 (0, -6) lands 3 above the centre (57, 65).
  EXPECT_EQ(calls[9],
            "Polygon(17: 57,62 58,63 58,64 60,65 60,66 58,65 58,67 59,67 59,68 55,68 55,67 56,67 56,65 54,66 "
            "54,65 56,64 56,63)");
  EXPECT_EQ(calls[14], "Ellipse(52,50,62,60)");   // 4 km north: 20 design pixels, 10 surface pixels
  EXPECT_EQ(calls[19], "Ellipse(42,60,52,70)");   // 4.1 km west
  EXPECT_EQ(pixel(57, 55), kWhite);
  EXPECT_EQ(pixel(45, 67), kBlack);
  EXPECT_EQ(pixel(42, 65), kWhite);
}

TEST_F(MapTest, UpAngleTurnsTheGroundSoThatItsDirectionPointsUp) {
  struct Case {
    double up_angle, north, east;
    int x, y;
  };
  const Case cases[] = {
      {0.0, 1000.0, 0.0, 115, 125},
      {kPi / 2, 1000.0, 0.0, 110, 130},  // east up: north is to the left
      {kPi, 1000.0, 0.0, 115, 135},
      {0.0, 100.0, 0.0, 115, 130},       // -0.5 pixels truncates to 0
      {0.0, -100.0, 0.0, 115, 130},
      {0.0, 0.0, 3100.0, 130, 130},
      {-kPi / 2, 0.0, 3100.0, 115, 145}, // west up: east is down
  };
  install();
  for (const Case& c : cases) {
    host.world().gps().track = c.up_angle;
    host.world().gps().plan = {waypoint_at(c.north, c.east)};
    frame();
    EXPECT_EQ(circles(), (std::vector<std::pair<int, int>>{{c.x, c.y}}))
        << c.up_angle << " " << c.north << " " << c.east;
    EXPECT_EQ(count(GdiOp::LineTo), 0u);
  }
}

TEST_F(MapTest, CircleFilledOnlyForTheActiveIndex) {
  plan_of(3);
  install();
  for (uint32_t active : {0u, 2u, 3u, 100u}) {
    host.world().gps().active = active;
    frame();
    std::vector<int> filled;
    int circle = 0;
    int brush = -1;
    for (const panel::GdiCall& c : host.log().gdi_calls()) {
      if (c.op == GdiOp::SelectObject && c.args[0] != WHITE_PEN) brush = c.args[0];
      if (c.op == GdiOp::Ellipse) {
        if (brush == WHITE_BRUSH) filled.push_back(circle);
        ++circle;
      }
    }
    EXPECT_EQ(circle, 3);
    EXPECT_EQ(filled, active < 3 ? std::vector<int>{static_cast<int>(active)} : std::vector<int>{}) << active;
    EXPECT_EQ(count(GdiOp::LineTo), 2u);
  }
}

// Records the host did not give, or gave broken: the screen and the symbol
// are drawn all the same, and the pass ends by clearing bit 31.
TEST_F(MapTest, BrokenDataRecordDrawsNoPlan) {
  struct Case {
    const char* what;
    void (*tamper)(GPS_DATA&);
    size_t circles;
  };
  const Case cases[] = {
      {"size 175", [](GPS_DATA& d) { d.size = 175; }, 0},
      {"size 176", [](GPS_DATA& d) { d.size = 176; }, 4},
      {"size 0xFFFFFFFF", [](GPS_DATA& d) { d.size = 0xFFFFFFFF; }, 4},
      {"no waypoints", [](GPS_DATA& d) { d.waypoints = nullptr; }, 0},
      {"no entries", [](GPS_DATA& d) { d.waypoint_count = 0; }, 0},
      {"one entry", [](GPS_DATA& d) { d.waypoint_count = 1; }, 1},
  };
  plan_of(4);
  install();
  for (const Case& c : cases) {
    host.world().gps().tamper = c.tamper;
    surface->header.image_flags |= IMAGE_SURFACE_DIRTY;
    frame();
    const std::vector<std::string> calls = drawn();
    ASSERT_GE(calls.size(), kScreenAndSymbol.size()) << c.what;
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + kScreenAndSymbol.size()), kScreenAndSymbol)
        << c.what;
    EXPECT_EQ(count(GdiOp::Ellipse), c.circles) << c.what;
    EXPECT_EQ(count(GdiOp::LineTo), c.circles ? c.circles - 1 : 0) << c.what;
    EXPECT_EQ(surface->header.image_flags & IMAGE_SURFACE_DIRTY, 0u) << c.what;
  }
}

TEST_F(MapTest, NotANumberUpAngleProjectsToTheDefinedMinimum) {
  host.world().gps().plan = {waypoint_at(1000.0, 0.0), waypoint_at(2000.0, 0.0)};
  host.world().gps().track = std::numeric_limits<double>::quiet_NaN();
  install();
  frame();
  const int32_t p = static_cast<int32_t>(INT32_MIN + 115u), q = static_cast<int32_t>(INT32_MIN + 130u);
  EXPECT_EQ(circles(), (std::vector<std::pair<int, int>>{{p, q}, {p, q}}));
  EXPECT_EQ(host.log().gdi_calls().back().text(), "LineTo(" + std::to_string(p) + "," + std::to_string(q) + ")");
}

// Without a surface image, a device context or the pre-draw service, the
// callback draws nothing and leaves the flags alone; it still binds.
TEST_F(MapTest, NoSurfaceOrOtherServiceDrawsNothing) {
  plan_of(2);
  install();
  host.world().gps().update();
  IMAGE* image = surface->surface;
  void* dc = surface->device_context;
  ASSERT_NE(image, nullptr);
  ASSERT_NE(dc, nullptr);
  struct Case {
    const char* what;
    IMAGE* image;
    void* dc;
    int32_t service;
  };
  const Case cases[] = {
      {"pre-update", image, dc, PANEL_SERVICE_PRE_UPDATE},
      {"service 0", image, dc, 0},
      {"service 11", image, dc, 11},
      {"no image", nullptr, dc, PANEL_SERVICE_PRE_DRAW},
      {"no device context", image, nullptr, PANEL_SERVICE_PRE_DRAW},
  };
  for (const Case& c : cases) {
    surface->surface = c.image;
    surface->device_context = c.dc;
    host.log().clear();
    map->callback(map, c.service, 0);
    EXPECT_TRUE(host.log().gdi_calls().empty()) << c.what;
    EXPECT_NE(surface->header.image_flags & IMAGE_SURFACE_DIRTY, 0u) << c.what;
  }
  surface->surface = image;
  surface->device_context = dc;
  host.services().publish_gps(false);
  map->callback(map, PANEL_SERVICE_PRE_DRAW, 0xFFFFFFFF);
  EXPECT_EQ(count(GdiOp::Ellipse), 2u);  // bound by the pass without a surface
}

// What the renderer shows: the bezel's own screen until the module has
// drawn, then the surface, black included.
TEST_F(MapTest, RendererShowsTheDrawnSurfaceAsAnOpaqueScreen) {
  plan_of(2);
  install();
  panel::Renderer renderer(host);
  const panel::Rgba before = renderer.render(map, 1.0).at(25 + 200, 35 + 200);
  EXPECT_NE(before, (panel::Rgba{0, 0, 0, 255}));
  frame();
  const panel::Canvas after = renderer.render(map, 1.0);
  EXPECT_EQ(after.at(25 + 200, 35 + 200), (panel::Rgba{0, 0, 0, 255}));
  EXPECT_EQ(after.at(25 + 115, 35 + 124), (panel::Rgba{255, 255, 255, 255}));
  EXPECT_EQ(after.at(25, 35), (panel::Rgba{255, 255, 255, 255}));
}

TEST_F(MapTest, RemovingTheGaugeGivesTheSurfaceBack) {
  install();
  frame();
  host.gauges().remove(map);
  EXPECT_EQ(surface->surface, nullptr);
  EXPECT_EQ(surface->device_context, nullptr);
  EXPECT_EQ(surface->host_dib_bits, nullptr);
  EXPECT_EQ(host.gauges().drawing_surface(&surface->header), nullptr);
  EXPECT_EQ(surface->header.image_flags, IMAGE_OVERLAY | IMAGE_BRIGHT | IMAGE_DRAWING_SURFACE);
}

}  // namespace
