// Shared by the receiver and navigation gauge tests: the aircraft placed by
// its radial and distance from a station and put where the world's GPS has
// it; directions on a face; the three instruments' elements.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "gauge_probes.h"
#include "test_support.h"

#include "sim/radios.h"
#include "sim/world.h"

namespace nav {

// The aircraft at a distance in metres on a radial (degrees) of a station,
// at a height above it, heading as given.
inline panel::sim::Aircraft on_radial(const panel::sim::Station& s, double radial, double metres, double height,
                                      double heading = 0.0) {
  const double r = radial * std::numbers::pi / 180.0;
  const double lat = s.latitude + metres * std::cos(r) / panel::sim::metres_per_degree_north();
  const double mid = (s.latitude + lat) / 2.0;
  return {lat, s.longitude + metres * std::sin(r) / panel::sim::metres_per_degree_east(mid), s.elevation + height,
          heading};
}

// Puts the aircraft where the GPS keeps it, standing still.
inline void place(panel::sim::World& world, const panel::sim::Aircraft& a) {
  world.gps().latitude = panel::sim::latitude_from_degrees(a.latitude);
  world.gps().longitude = panel::sim::longitude_from_degrees(a.longitude);
  world.gps().altitude = panel::sim::altitude_from_metres(a.altitude);
  world.gps().track = a.heading * std::numbers::pi / 180.0;
  world.gps().ground_speed = 0.0;
}

}  // namespace nav

// The direction, degrees clockwise from +x in 0 to 360, from a position to a
// point of a face; and how far apart two directions are, 0 to 180.
inline double angle_to(int x, int y, int px, int py) {
  const double a = std::atan2(y - py, x - px) * 180.0 / std::numbers::pi;
  return a < 0 ? a + 360.0 : a;
}
inline double angle_gap(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// The three gauges' elements, by their place in each chain.
class NavGaugesTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    vor1 = gauge("vor1");
    vor2 = gauge("vor2");
    adf = gauge("Adf");
    ASSERT_TRUE(vor1 && vor2 && adf);
    vor1_chain = chain(vor1);
    vor2_chain = chain(vor2);
    adf_chain = chain(adf);
    ASSERT_EQ(vor1_chain.size(), 6u);
    ASSERT_EQ(vor2_chain.size(), 5u);
    ASSERT_EQ(adf_chain.size(), 4u);
    vor1_to_from = icon(vor1_chain[2]);
    vor1_gs = icon(vor1_chain[3]);
    vor1_course = needle(vor1_chain[4]);
    vor1_glide_slope = needle(vor1_chain[5]);
    vor2_to_from = icon(vor2_chain[2]);
    vor2_course = needle(vor2_chain[3]);
    adf_pointer = needle(adf_chain[2]);
  }

  static std::vector<ELEMENT_HEADER*> chain(GAUGEHDR* g) {
    std::vector<ELEMENT_HEADER*> out;
    for (ELEMENT_HEADER* e = g->element_list[0]; e && out.size() < 10; e = e->children ? e->children[0] : nullptr) {
      out.push_back(e);
      if (e->children) {
        EXPECT_EQ(e->children[1], nullptr) << e->bitmap_id;
      }
    }
    return out;
  }
  static ELEMENT_ICON* icon(ELEMENT_HEADER* e) { return reinterpret_cast<ELEMENT_ICON*>(e); }
  static ELEMENT_NEEDLE* needle(ELEMENT_HEADER* e) { return reinterpret_cast<ELEMENT_NEEDLE*>(e); }
  static ELEMENT_SPRITE* sprite(ELEMENT_HEADER* e) { return reinterpret_cast<ELEMENT_SPRITE*>(e); }

  const panel::sim::Variables& vars() { return host.world().vars(); }

  // Where a needle points as drawn at a display scale, degrees clockwise from +x.
  double drawn_axis(GAUGEHDR* g, ELEMENT_NEEDLE* n, double s) {
    panel::Renderer renderer(host);
    return probe::element_pixels(renderer, g, &n->header, s).axis(n->header.position_x, n->header.position_y);
  }

  GAUGEHDR *vor1 = nullptr, *vor2 = nullptr, *adf = nullptr;
  std::vector<ELEMENT_HEADER*> vor1_chain, vor2_chain, adf_chain;
  ELEMENT_ICON *vor1_to_from = nullptr, *vor1_gs = nullptr, *vor2_to_from = nullptr;
  ELEMENT_NEEDLE *vor1_course = nullptr, *vor1_glide_slope = nullptr, *vor2_course = nullptr, *adf_pointer = nullptr;
};
