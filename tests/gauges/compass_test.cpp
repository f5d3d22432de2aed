// "Whiskey" through the real DLL: its records, the card's travel bit for bit
// (a heading that is not a number shows the strip's start, as the compass's
// edge cases say), its failure, a click that does nothing, and the strip
// drawn behind its window at the offset the heading gives.
#include <cmath>
#include <limits>

#include "flight_support.h"

namespace {

namespace token = veldan::token;

using flight::from_bits;
using flight::same_bits;

class CompassTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    compass = gauge("Whiskey");
    ASSERT_NE(compass, nullptr);
    housing = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(compass->element_list[0]);
    card = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(housing->header.children[0]);
  }

  void show(double heading) {
    host.world().write(token::compass_heading, heading);
    host.clock().tick();
  }

  GAUGEHDR* compass = nullptr;
  ELEMENT_STATIC_IMAGE* housing = nullptr;
  ELEMENT_MOVING_IMAGE* card = nullptr;
};

TEST_F(CompassTest, Records) {
  EXPECT_EQ(host.module().gauge(5), compass);
  EXPECT_EQ(compass->design_width, 100u);
  EXPECT_EQ(compass->callback, nullptr);
  EXPECT_EQ(compass->user_data, 0u);

  records::expect_elements(compass, {{&housing->header, ELEMENT_TYPE_STATIC_IMAGE, 9216, 0, 0, 0, 0, 0x1},
                                     {&card->header, ELEMENT_TYPE_MOVING_IMAGE, 9472, 22, 41, 0, 0, 0x3}});
  EXPECT_EQ(housing->header.children[1], nullptr);
  EXPECT_EQ(card->header.children, nullptr);
  EXPECT_EQ(housing->header.failures, nullptr);
  records::expect_failures(card->header.failures, {{12, FAILURE_ACTION_FREEZE}});

  EXPECT_EQ(card->x_source.token, 83u);
  EXPECT_EQ(card->x_min, 0.0);
  EXPECT_EQ(card->x_max, 360.0);
  EXPECT_EQ(card->y_source.token, 0u);
  EXPECT_EQ(card->y_min, 0.0);
  EXPECT_EQ(card->y_max, 0.0);
  EXPECT_NE(card->x_callback, nullptr);
  EXPECT_NE(card->y_callback, nullptr);

  const MouseRectWant mouse[] = {
      {MOUSE_RECT_PARENT, 0, 0, 0, 0, -1, 0xab77, 0, 0, false},
      {MOUSE_RECT_PARENT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {MOUSE_RECT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
  };
  expect_mouse_list(compass->mouse_rects, mouse);
}

TEST_F(CompassTest, CardTravelAtTheHeadingsEdges) {
  ASSERT_TRUE(host.gauges().install(compass));
  struct Case { double heading, x; };
  const Case cases[] = {
      {0, 360},        {360, 0},         {90, 270},        {270, 90},      {359.5, 0.5},
      {-0.5, 0},       {360.5, 0},       {720, 0},         {-360, 0},      {INFINITY, 0},
      {-INFINITY, 0},
      // Not a number, of either sign and any payload, shows the strip's start.
      {std::numeric_limits<double>::quiet_NaN(), 0},       {from_bits(0xfff8000000000000), 0},
      {from_bits(0x7ff80000deadbeef), 0},                  {from_bits(0x7ff0000000000001), 0},
  };
  for (const Case& c : cases) {
    show(c.heading);
    EXPECT_TRUE(same_bits(c.heading, card->host_x, c.x));
    EXPECT_EQ(card->host_y, 1.0);
  }
}

// The callbacks read their own element: x the card's travel for the
// heading it holds (as the table above has it), y always 1 whatever the
// element holds.
TEST_F(CompassTest, CallbacksReadTheCardsHeadingAndAFixedY) {
  struct Case { double heading, x; };
  const Case cases[] = {
      {0, 360}, {-0.0, 360}, {90, 270}, {359.5, 0.5}, {360, 0}, {-0.5, 0},
      {std::numeric_limits<double>::denorm_min(), 360}, {from_bits(0x7ff80000deadbeef), 0}, {INFINITY, 0},
  };
  for (const Case& c : cases) {
    card->x_source.value.d = c.heading;
    card->y_source.value.d = -c.heading;
    EXPECT_TRUE(same_bits(c.heading, card->x_callback(card), c.x));
    EXPECT_TRUE(same_bits(c.heading, card->y_callback(card), 1.0));
  }
}

TEST_F(CompassTest, Key12FreezesTheCard) {
  ASSERT_TRUE(host.gauges().install(compass));
  for (uint32_t key : {12u, 19u}) {
    host.world().set_failures({});
    show(90);
    host.world().set_failure(key, true);
    show(270);
    EXPECT_EQ(card->host_x, key == 12 ? 270 : 90) << key;
  }
}

TEST_F(CompassTest, AClickDoesNothing) {
  for (float s : {0.5f, 1.0f, 2.0f}) {
    ASSERT_TRUE(host.gauges().install(compass, s));
    panel::Mouse mouse(host);
    for (auto [x, y] : {std::pair{0, 0}, {59, 56}, {117, 123}, {30, 100}}) {
      const int px = static_cast<int>(x * s), py = static_cast<int>(y * s);
      const panel::MouseHit hit = mouse.press(compass, px, py);
      mouse.release();
      EXPECT_EQ(hit.child, nullptr);
      EXPECT_EQ(hit.cursor, CURSOR_NONE);
      EXPECT_EQ(hit.help_id, 0xab77u);
    }
    EXPECT_TRUE(mouse.calls().empty());
    EXPECT_TRUE(host.log().events().empty());
    EXPECT_TRUE(host.log().window_toggles().empty());
    host.gauges().remove(compass);
  }
}

// The strip's offset, design pixels, that a render shows through the
// window's open pixels (clear of its edges and the lubber line): the shift of
// the strip that best matches them, refined between whole pixels.
double shown_offset(const panel::Canvas& c, double s, const panel::Picture& strip, const panel::Picture& window) {
  struct Seen { double u, v; int lum; };
  std::vector<Seen> seen;
  auto open = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= window.width || y >= window.height) return false;
    const panel::Rgba p = window.at(x, y);
    return p.r == 1 && p.g == 1 && p.b == 1;
  };
  for (int py = 0; py < c.height(); ++py) {
    for (int px = 0; px < c.width(); ++px) {
      const double u = (px + 0.5) / s - 22, v = (py + 0.5) / s - 41;
      const int wx = static_cast<int>(std::floor(u)), wy = static_cast<int>(std::floor(v));
      if (!(open(wx - 1, wy - 1) && open(wx + 1, wy + 1) && open(wx - 1, wy + 1) && open(wx + 1, wy - 1))) continue;
      const panel::Rgba p = c.at(px, py);
      seen.push_back({u, v, p.r + p.g + p.b});
    }
  }
  const int travel = strip.width - window.width;
  std::vector<double> error(travel + 1);
  for (int k = 0; k <= travel; ++k) {
    for (const Seen& p : seen) {
      const panel::Sample q = panel::sample_bilinear(strip, p.u + k, p.v);
      const double d = p.lum - (q.r + q.g + q.b);
      error[k] += d * d;
    }
  }
  int best = 0;
  for (int k = 1; k <= travel; ++k) best = error[k] < error[best] ? k : best;
  if (best == 0 || best == travel) return best;
  const double a = error[best - 1], b = error[best], d = error[best + 1];
  const double curve = a - 2 * b + d;
  return curve > 0 ? best + 0.5 * (a - d) / curve : best;
}

// The strip travels 576 pixels, 1.6 per degree, over the x range 0 to 360:
// 360 less the heading, seen through the window at (22, 41).
TEST_F(CompassTest, StripDrawnAtItsOffset) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { double heading, offset; };
  const Case cases[] = {{0, 576},     {45, 504},     {90, 432}, {180, 288}, {270, 144}, {359.5, 0.8},
                        {123.4, 378.56}, {360, 0},   {-0.5, 0}, {720, 0},   {nan, 0}};
  for (double s : {0.5, 1.0, 2.0}) {
    ASSERT_TRUE(host.gauges().install(compass, static_cast<float>(s)));
    panel::Renderer renderer(host);
    const panel::Picture* strip = renderer.bitmaps().get(9472);
    const panel::Picture* window = renderer.bitmaps().get(9473);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
      show(c.heading);
      // The strip's two ends show the same N: 0 and 576 look alike.
      const double shown = shown_offset(renderer.render(compass, s), s, *strip, *window);
      EXPECT_NEAR(std::fmod(shown - c.offset + 576 + 288, 576) - 288, 0.0, 0.25 / std::min(s, 1.0))
          << "heading " << c.heading << " at scale " << s;
    }
    host.gauges().remove(compass);
  }
}

}  // namespace
