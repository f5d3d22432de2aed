// "VSI" through the real DLL: its records, the pointer's scaling and limit bit
// for bit, its failures, the click that toggles window 1007, and the pointer
// as drawn over the dial's marks.
#include <cmath>
#include <limits>

#include "flight_support.h"

namespace {

namespace token = veldan::token;

using flight::same_bits;

class VsiTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    vsi = gauge("VSI");
    ASSERT_NE(vsi, nullptr);
    face = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(vsi->element_list[0]);
    pointer = reinterpret_cast<ELEMENT_NEEDLE*>(face->header.children[0]);
  }

  // Sets the rate of climb and runs frames until the pointer stops turning.
  void show(double rate) {
    host.world().write(token::vertical_speed, rate);
    double angle = NAN;
    for (int i = 0; i < 100 && pointer->host_angle != angle; ++i) {
      angle = pointer->host_angle;
      host.clock().tick();
    }
  }

  GAUGEHDR* vsi = nullptr;
  ELEMENT_STATIC_IMAGE* face = nullptr;
  ELEMENT_NEEDLE* pointer = nullptr;
};

TEST_F(VsiTest, Records) {
  EXPECT_EQ(host.module().gauge(8), vsi);
  EXPECT_EQ(vsi->design_width, 302u);
  EXPECT_EQ(vsi->callback, nullptr);
  EXPECT_EQ(vsi->user_data, 0u);

  records::expect_elements(vsi, {{&face->header, ELEMENT_TYPE_STATIC_IMAGE, 256, 0, 0, 0, 0, 0x81},
                                 {&pointer->header, ELEMENT_TYPE_NEEDLE, 257, 155, 151, 62, 10, 0x3}});
  ASSERT_NE(face->header.children, nullptr);
  EXPECT_EQ(face->header.children[1], nullptr);
  EXPECT_EQ(pointer->header.children, nullptr);
  EXPECT_EQ(pointer->header.failures, nullptr);
  records::expect_failures(face->header.failures, {{19, FAILURE_ACTION_FREEZE}, {3, FAILURE_ACTION_ZERO}});

  EXPECT_EQ(pointer->source.token, 65u);
  EXPECT_EQ(pointer->max_degrees_per_tick, 6);
  EXPECT_NE(pointer->callback, nullptr);
  records::expect_table(pointer, {{296, 168, -2000}, {244, 263, -1500}, {125, 294, -1000}, {30, 234, -500},
                                  {18, 150, 0}, {28, 65, 500}, {122, 4, 1000}, {242, 35, 1500}, {295, 131, 2000}});

  const MouseRectWant mouse[] = {
      {MOUSE_RECT_PARENT, 0, 0, 0, 0, -1, 0xab76, 0, 0, false},
      {MOUSE_RECT_CHILD, 0, 0, 300, 230, 5, 0, 0x20000000, 0, true},
      {MOUSE_RECT_PARENT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {MOUSE_RECT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
  };
  expect_mouse_list(vsi->mouse_rects, mouse);
}

TEST_F(VsiTest, PointerShowsTheRateScaledAndLimited) {
  ASSERT_TRUE(host.gauges().install(vsi));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { double rate, shown; };
  const Case cases[] = {
      {0, 0},          {1000, 769},     {-1000, -769},   {2600, 1999.4},  {2601, 2000},
      {10000, 2000},   {-2601, -2000},  {-2600, -1999.4}, {INFINITY, 2000}, {-INFINITY, -2000},
  };
  for (const Case& c : cases) {
    show(c.rate);
    EXPECT_NEAR(pointer->host_value, c.shown, 1e-9) << "rate " << c.rate;
  }
  show(nan);
  EXPECT_TRUE(std::isnan(pointer->host_value));
}

// The callback at its edges, bit for bit: a zero keeps its sign, a
// not-a-number its payload (quieted, as every result returned on the x87
// stack is), the largest doubles hold at the limit.
TEST_F(VsiTest, CallbackKeepsSignsAndNotANumbersAtItsEdges) {
  using flight::from_bits;
  struct Case { double rate, shown; };
  const Case cases[] = {
      {0.0, 0.0},
      {-0.0, -0.0},
      {from_bits(0x7ff80000deadbeef), from_bits(0x7ff80000deadbeef)},
      {from_bits(0xfff8000000000000), from_bits(0xfff8000000000000)},
      {from_bits(0x7ff0000000000001), from_bits(0x7ff8000000000001)},
      {std::numeric_limits<double>::max(), 2000},
      {std::numeric_limits<double>::lowest(), -2000},
      {2000, 2000 * 0.769},
  };
  for (const Case& c : cases) {
    pointer->source.value.d = c.rate;
    EXPECT_TRUE(same_bits(c.rate, pointer->callback(pointer), c.shown));
  }
}

// The failure list sits on the face and reaches the pointer drawn on it.
TEST_F(VsiTest, Key19FreezesAndKey3ZeroesThePointer) {
  ASSERT_TRUE(host.gauges().install(vsi));
  struct Case { uint32_t key; double shown; };
  for (const Case& c : {Case{19, 769}, Case{3, 0}, Case{12, -769}}) {
    SCOPED_TRACE(c.key);
    host.world().set_failures({});
    show(1000);
    host.world().set_failure(c.key, true);
    show(-1000);
    EXPECT_EQ(pointer->host_value, c.shown);
    EXPECT_FALSE(pointer->header.host_state & HOST_ELEMENT_HIDDEN);
  }
  host.world().set_failures({});
  show(500 / 0.769);
  EXPECT_NEAR(pointer->host_value, 500, 1e-9);
}

TEST_F(VsiTest, ClickTogglesWindow1007) { flight::expect_click_box_toggles(host, vsi, 1007); }

// Drawn at each value the dial marks, the pointer's blade lies along that
// mark as the face prints it (degrees clockwise from twelve o'clock, seen
// from the hub), whatever the records say.
TEST_F(VsiTest, PointerDrawnAtEachMarkOfTheDial) {
  struct Mark {
    double value, direction;
  };
  const Mark marks[] = {{-2000, 96.9}, {-1500, 141.5}, {-1000, 191.8}, {-500, 236.4}, {0, 270.4},
                        {500, 304.1},  {1000, 347.3},  {1500, 36.9},   {2000, 81.9}};
  for (double s : {0.5, 1.0, 2.0}) {
    ASSERT_TRUE(host.gauges().install(vsi, static_cast<float>(s)));
    panel::Renderer renderer(host);
    for (const Mark& m : marks) {
      // Past the ends, the limit gives the end value exactly.
      show(std::abs(m.value) == 2000 ? 1.5 * m.value : m.value / 0.769);
      const flight::ElementPixels drawn = flight::element_pixels(renderer, vsi, &pointer->header, s);
      // Beyond the tail, which reaches 62 pixels behind the hub.
      const double blade = drawn.direction(155, 151, 70, 95);
      EXPECT_NEAR(flight::angle_between(blade, m.direction - 90.0), 0.0, 0.5) << "value " << m.value << " at scale " << s;
    }
    host.gauges().remove(vsi);
  }
}

}  // namespace
