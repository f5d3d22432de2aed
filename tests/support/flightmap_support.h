// Shared by the flight map's tests: the real module with "FlightMap"
// installed, the host's GPS holding a plan laid out in metres around the
// aircraft, and what the module drew (its GDI calls and the surface's pixels).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "sim/gps.h"
#include "test_support.h"

inline constexpr double kPi = 3.14159265358979323846;

class MapTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    map = gauge("FlightMap");
    ASSERT_NE(map, nullptr);
    surface = element_cast<ELEMENT_STATIC_IMAGE>(map->element_list[0]->children[0]);
    panel::sim::Gps& g = host.world().gps();
    g.latitude = panel::sim::latitude_from_degrees(47.0);
    g.longitude = panel::sim::longitude_from_degrees(8.0);
    g.altitude = panel::sim::altitude_from_metres(1000.0);
    g.north_up = false;
    g.track = 0.0;
  }

  void install(float scale = 1.0f) { ASSERT_TRUE(host.gauges().install(map, scale)); }

  // A waypoint north and east of the aircraft, in metres on the ground.
  GPS_WAYPOINT waypoint_at(double north, double east, const char* name = "WPT", double altitude = 500.0) {
    const panel::sim::Gps& g = host.world().gps();
    GPS_WAYPOINT w = panel::sim::make_waypoint(name, 0.0, 0.0, altitude);
    w.latitude = g.latitude + static_cast<int64_t>(north * 4294967296.0);
    const double c = std::cos(static_cast<double>(g.latitude) * 3.656655283481889e-17);
    w.longitude = g.longitude + static_cast<int64_t>(east / (111319.44444444444 * c) * 11930464.711111112 *
                                                     4294967296.0);
    return w;
  }

  // A plan of n waypoints spread around the aircraft, the first one next.
  void plan_of(size_t n) {
    host.world().gps().plan.clear();
    for (size_t i = 0; i < n; ++i) {
      host.world().gps().plan.push_back(waypoint_at(1000.0 * (i % 7) - 3000.0, 700.0 * (i % 5) - 1400.0, "WP"));
    }
    host.world().gps().active = 0;
  }

  // One frame with a clean log: what the map drew in it.
  void frame() {
    host.log().clear();
    host.clock().tick();
  }

  std::vector<std::string> drawn() const {
    std::vector<std::string> out;
    for (const panel::GdiCall& c : host.log().gdi_calls()) out.push_back(c.text());
    return out;
  }

  // The centres of the circles drawn, in surface pixels.
  std::vector<std::pair<int, int>> circles() const {
    std::vector<std::pair<int, int>> out;
    for (const panel::GdiCall& c : host.log().gdi_calls()) {
      if (c.op == panel::GdiOp::Ellipse) out.emplace_back(c.args[0] + 5, c.args[1] + 5);
    }
    return out;
  }

  size_t count(panel::GdiOp op) const {
    size_t n = 0;
    for (const panel::GdiCall& c : host.log().gdi_calls()) n += c.op == op;
    return n;
  }

  // A pixel of the drawing surface, 0xRRGGBB.
  uint32_t pixel(int x, int y) const {
    const panel::DibSurface* s = host.gauges().drawing_surface(&surface->header);
    const uint8_t* p = s->bits() + (static_cast<size_t>(y) * s->width() + x) * 4;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }

  GAUGEHDR* map = nullptr;
  ELEMENT_STATIC_IMAGE* surface = nullptr;
};

inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kBlack = 0x000000;
