// "Fuel" through the real DLL: its records, the needle's limits bit for bit,
// its swing per update, its failures, and where the drawn needle points.
#include <cmath>
#include <cstdint>
#include <limits>

#include "gauge_probes.h"
#include "gauge_records.h"
#include "mouse_list.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;

using probe::same_bits;

constexpr uint32_t kQuantity = token::fuel_quantity;

// The needle's value by the gauge's own steps.
double fuel_reference(double v) {
  if (v > 75.0) return 75.0;
  if (v < 0.0) return 0.0;
  return v;
}

class FuelTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    fuel = gauge("Fuel");
    ASSERT_NE(fuel, nullptr);
    face = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(fuel->element_list[0]);
    ASSERT_NE(face->header.children, nullptr);
    needle = reinterpret_cast<ELEMENT_NEEDLE*>(face->header.children[0]);
  }

  // Runs updates at one quantity until the needle stops turning.
  void settle(double quantity) {
    world.write(kQuantity, quantity);
    for (int i = 0; i < 100; ++i) {
      const double before = needle->host_angle;
      host.clock().tick();
      if (needle->host_angle == before && i > 0) return;
    }
    FAIL() << "the needle did not settle at " << quantity;
  }

  GAUGEHDR* fuel = nullptr;
  ELEMENT_STATIC_IMAGE* face = nullptr;
  ELEMENT_NEEDLE* needle = nullptr;
};

TEST_F(FuelTest, Records) {
  EXPECT_EQ(host.module().gauge(2), fuel);
  EXPECT_EQ(fuel->design_width, 100u);
  EXPECT_EQ(fuel->callback, nullptr);
  EXPECT_EQ(fuel->user_data, 0u);

  records::expect_elements(fuel, {{&face->header, ELEMENT_TYPE_STATIC_IMAGE, 6144, 9, 0, 0, 0, 0x1},
                                  {&needle->header, ELEMENT_TYPE_NEEDLE, 8192, 150, 150, 6, 12, 0x83}});
  ASSERT_NE(face->header.children, nullptr);
  EXPECT_EQ(face->header.children[1], nullptr);
  EXPECT_EQ(needle->header.children, nullptr);
  const FAILURE_RECORD* failures = face->header.failures;
  EXPECT_EQ(needle->header.failures, failures);
  records::expect_failures(failures, {{20, FAILURE_ACTION_ZERO}, {10, FAILURE_ACTION_FREEZE}});

  EXPECT_EQ(needle->source.token, kQuantity);
  EXPECT_EQ(needle->max_degrees_per_tick, 6);
  EXPECT_NE(needle->callback, nullptr);
  records::expect_table(needle, {{30, 182, 0.0}, {119, 47, 25.0}, {246, 93, 50.0}, {241, 221, 75.0}});
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(needle->table[i].host_angle, 0.0) << i;  // until installed
  const MouseRectWant mouse_list[] = {
      {MOUSE_RECT_PARENT, 0, 0, 0, 0, -1, 0xab26},
      {MOUSE_RECT_PARENT_END},
      {MOUSE_RECT_END},
  };
  expect_mouse_list(fuel->mouse_rects, mouse_list);
}

// 75 and 0 themselves pass; above 75 shows 75, below 0 shows E; not a number
// comes back unchanged, payload and all.
TEST_F(FuelTest, NeedleValueBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { double source, shown; };
  const Case cases[] = {{80, 75}, {75, 75}, {std::nextafter(75.0, 76.0), 75}, {74.999, 74.999}, {25, 25},
                        {50, 50}, {0, 0}, {-0.0, -0.0}, {-3, 0}, {-1e-300, 0}, {INFINITY, 75},
                        {-INFINITY, 0}, {nan, nan}};
  ASSERT_TRUE(host.gauges().install(fuel));
  for (const Case& c : cases) {
    world.write(kQuantity, c.source);
    host.clock().tick();
    EXPECT_TRUE(same_bits(c.source, needle->host_value, c.shown));
  }
  for (double v : probe::probe_inputs({0.0, 75.0, 25.0, 50.0}, 90.0)) {
    needle->source.value.d = v;
    ASSERT_TRUE(same_bits(v, needle->callback(needle), fuel_reference(v)));
  }
}

// At E, 25, 50 and 75 the needle stands at its table point's angle, and the
// needle drawn at 0.5, 1 and 2 points at the point on the face.
TEST_F(FuelTest, NeedleDrawnOnItsTablePoints) {
  for (float s : {0.5f, 1.0f, 2.0f}) {
    ASSERT_TRUE(host.gauges().install(fuel, s));
    for (uint32_t i = 0; i < needle->table_count; ++i) {
      const NONLINEARITY& point = needle->table[i];
      SCOPED_TRACE(testing::Message() << "scale " << s << ", value " << point.value);
      settle(point.value);
      EXPECT_EQ(needle->host_angle, point.host_angle);
      panel::Renderer renderer(host);
      const double drawn = probe::element_pixels(renderer, fuel, &needle->header, s).direction(150, 150, 40, 120);
      EXPECT_NEAR(probe::angle_between(drawn, probe::direction_to(needle, point)), 0.0, 0.5) << "drawn at " << drawn;
    }
    host.gauges().remove(fuel);
  }
}

// A new quantity turns the needle by at most 6 degrees an update, all the
// way round from E to 75 and back.
TEST_F(FuelTest, NeedleSwingsAtMostSixDegreesAnUpdate) {
  ASSERT_TRUE(host.gauges().install(fuel));
  settle(0.0);
  const double at_empty = needle->host_angle, at_full = needle->table[3].host_angle;
  for (double target : {75.0, 0.0}) {
    world.write(kQuantity, target);
    const double goal = target == 75.0 ? at_full : at_empty;
    int updates = 0;
    while (needle->host_angle != goal && updates < 100) {
      const double before = needle->host_angle;
      host.clock().tick();
      ++updates;
      EXPECT_LE(std::fabs(needle->host_angle - before), 6.0 + 1e-9);
      EXPECT_GT(std::fabs(needle->host_angle - before), 0.0);
    }
    EXPECT_EQ(needle->host_angle, goal);
    EXPECT_EQ(updates, static_cast<int>(std::ceil(std::fabs(at_full - at_empty) / 6.0)));
  }
}

// Key 20 draws both elements at zero (the needle swings back to E), key 10
// freezes them; no key hides anything.
TEST_F(FuelTest, FailureKeys20ZeroAnd10Freeze) {
  ASSERT_TRUE(host.gauges().install(fuel));
  settle(50.0);
  const double at_fifty = needle->host_angle;
  world.set_failure(10, true);
  settle(25.0);
  EXPECT_EQ(needle->host_value, 50.0);
  EXPECT_EQ(needle->host_angle, at_fifty);
  world.set_failures({20});
  settle(25.0);
  EXPECT_EQ(needle->host_value, 0.0);
  EXPECT_EQ(needle->host_angle, needle->table[0].host_angle);
  EXPECT_FALSE(needle->header.host_state & HOST_ELEMENT_HIDDEN);
  EXPECT_FALSE(face->header.host_state & HOST_ELEMENT_HIDDEN);
  world.set_failures({});
  settle(25.0);
  EXPECT_EQ(needle->host_angle, needle->table[1].host_angle);
}

}  // namespace
