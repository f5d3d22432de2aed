// "turn" through the real DLL: its records, the symbol's limit, the ball's
// path and the flag bit for bit, its failures and the flag without power, the click that toggles window
// 1005, and the symbol, ball and flag as drawn.
#include <cmath>
#include <limits>

#include "flight_support.h"

namespace {

namespace token = veldan::token;

using flight::same_bits;

class TurnTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    turn = gauge("turn");
    ASSERT_NE(turn, nullptr);
    face = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(turn->element_list[0]);
    flag = reinterpret_cast<ELEMENT_ICON*>(face->header.children[0]);
    ball = reinterpret_cast<ELEMENT_SLIDER*>(flag->header.children[0]);
    symbol = reinterpret_cast<ELEMENT_NEEDLE*>(ball->header.children[0]);
  }

  // Sets rate of turn, slip and flag and runs frames until the symbol stops turning.
  void show(double rate, double slip, double flag_value) {
    host.world().write(token::turn_rate, rate);
    host.world().write(token::slip_ball, slip);
    host.world().write(token::turn_coordinator_flag, flag_value);
    double angle = NAN;
    for (int i = 0; i < 100 && symbol->host_angle != angle; ++i) {
      angle = symbol->host_angle;
      host.clock().tick();
    }
  }

  GAUGEHDR* turn = nullptr;
  ELEMENT_STATIC_IMAGE* face = nullptr;
  ELEMENT_ICON* flag = nullptr;
  ELEMENT_SLIDER* ball = nullptr;
  ELEMENT_NEEDLE* symbol = nullptr;
};

TEST_F(TurnTest, Records) {
  EXPECT_EQ(host.module().gauge(9), turn);
  EXPECT_EQ(turn->design_width, 302u);
  EXPECT_EQ(turn->callback, nullptr);
  EXPECT_EQ(turn->user_data, 0u);

  records::expect_elements(turn, {{&face->header, ELEMENT_TYPE_STATIC_IMAGE, 337, 0, 0, 0, 0, 0x81},
                                  {&flag->header, ELEMENT_TYPE_ICON, 339, 218, 119, 0, 0, 0x2},
                                  {&ball->header, ELEMENT_TYPE_SLIDER, 338, 138, 190, 0, 0, 0x83},
                                  {&symbol->header, ELEMENT_TYPE_NEEDLE, 341, 151, 147, 97, 37, 0x83}});
  for (ELEMENT_HEADER* e : {&face->header, &flag->header, &ball->header}) EXPECT_EQ(e->children[1], nullptr);
  EXPECT_EQ(symbol->header.children, nullptr);
  EXPECT_EQ(flag->header.failures, nullptr);
  EXPECT_EQ(ball->header.failures, nullptr);
  records::expect_failures(face->header.failures, {{18, FAILURE_ACTION_NONE}});
  records::expect_failures(symbol->header.failures, {{18, FAILURE_ACTION_FREEZE}, {20, FAILURE_ACTION_ZERO}});

  EXPECT_EQ(flag->source.token, 279u);
  EXPECT_EQ(flag->picture_count, 2);
  EXPECT_EQ(flag->switch_type | flag->switch_word, 0u);
  EXPECT_EQ(flag->scale, 0.0);
  EXPECT_EQ(flag->offset, 0.0);
  EXPECT_NE(flag->callback, nullptr);

  EXPECT_EQ(ball->x_source.token, 69u);
  EXPECT_EQ(ball->x_scale, 0.5625);
  EXPECT_EQ(ball->x_callback, nullptr);
  EXPECT_EQ(ball->y_source.token, 69u);
  EXPECT_EQ(ball->y_scale, 1.0);
  EXPECT_NE(ball->y_callback, nullptr);

  EXPECT_EQ(symbol->source.token, 70u);
  EXPECT_EQ(symbol->max_degrees_per_tick, 6);
  EXPECT_NE(symbol->callback, nullptr);
  records::expect_table(symbol, {{205, 76, -900}, {237, 110, -546}, {250, 147, 0}, {240, 178, 546}, {213, 220, 900}});

  const MouseRectWant mouse[] = {
      {MOUSE_RECT_PARENT, 0, 0, 0, 0, -1, 0xab71, 0, 0, false},
      {MOUSE_RECT_CHILD, 0, 0, 300, 230, 5, 0, 0x20000000, 0, true},
      {MOUSE_RECT_PARENT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {MOUSE_RECT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
  };
  expect_mouse_list(turn->mouse_rects, mouse);
}

TEST_F(TurnTest, SymbolBallAndFlagAtTheirEdges) {
  ASSERT_TRUE(host.gauges().install(turn));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The symbol's limit.
  struct Rate { double rate, shown; };
  for (const Rate& c : {Rate{900, 900}, Rate{2000, 900}, Rate{-900, -900}, Rate{-5000, -900}, Rate{546, 546},
                        Rate{0, 0}, Rate{-546, -546}, Rate{INFINITY, 900}, Rate{-INFINITY, -900}}) {
    show(c.rate, 0, 0);
    EXPECT_EQ(symbol->host_value, c.shown) << "rate " << c.rate;
  }
  show(nan, 0, 0);
  EXPECT_TRUE(std::isnan(symbol->host_value));

  // The ball's offset in design pixels: across by 0.5625 v, up by 0.0625 |v|.
  struct Slip { double slip, across, up; };
  for (const Slip& c : {Slip{0, 0, 0}, Slip{16, 9, 1}, Slip{-16, -9, 1}, Slip{160, 90, 10}, Slip{-160, -90, 10},
                        Slip{1, 0.5625, 0.0625}}) {
    show(0, c.slip, 0);
    SCOPED_TRACE(c.slip);
    EXPECT_EQ(ball->host_x * ball->x_scale, c.across);
    EXPECT_EQ(ball->host_y * ball->y_scale, -c.up);
    if (c.slip == 0) {
      EXPECT_FALSE(std::signbit(ball->host_y));
    }
  }
  show(0, nan, 0);
  EXPECT_TRUE(std::isnan(ball->host_y));

  // The flag's value reaches the host unchanged: 0 no flag, 1 the OFF flag,
  // anything else (a fraction included) an image the icon does not have.
  struct Flag { double value; int32_t index; };
  for (const Flag& c : {Flag{0, 0}, Flag{1, 1}, Flag{2, 2}, Flag{-1, -1}, Flag{0.75, -1}, Flag{nan, -1}}) {
    show(0, 0, c.value);
    EXPECT_EQ(flag->host_index, c.index) << "flag " << c.value;
  }
}

// The three callbacks at their edges, bit for bit: a zero keeps its sign
// (the ball's is the sign of its slip), a not-a-number its payload (quieted,
// as every result returned on the x87 stack is), the largest doubles hold at
// the symbol's limit.
TEST_F(TurnTest, CallbacksKeepSignsAndNotANumbersAtTheirEdges) {
  using flight::from_bits;
  const double payload = from_bits(0x7ff80000deadbeef), negative_nan = from_bits(0xfff8000000000000);
  const double signalling = from_bits(0x7ff0000000000001), max = std::numeric_limits<double>::max();
  struct Case { double v, symbol, ball_y, flag; };
  const Case cases[] = {
      {0.0, 0.0, 0.0, 0.0},
      {-0.0, -0.0, -0.0, -0.0},
      {payload, payload, payload, payload},
      {negative_nan, negative_nan, negative_nan, negative_nan},
      {signalling, signalling, signalling, signalling},
      {max, 900, -max * 0.0625, max},
      {-max, -900, -max * 0.0625, -max},
      {900, 900, -56.25, 900},
      {std::nextafter(900.0, 1000.0), 900, -std::nextafter(900.0, 1000.0) * 0.0625, std::nextafter(900.0, 1000.0)},
  };
  for (const Case& c : cases) {
    symbol->source.value.d = c.v;
    EXPECT_TRUE(same_bits(c.v, symbol->callback(symbol), c.symbol));
    ball->y_source.value.d = c.v;
    ball->x_source.value.d = -c.v;  // the y callback reads its own axis
    EXPECT_TRUE(same_bits(c.v, ball->y_callback(ball), c.ball_y));
    flag->source.value.d = c.v;
    EXPECT_TRUE(same_bits(c.v, flag->callback(flag), c.flag));
  }
}

// Key 18 freezes the symbol (the face's own entry for it does nothing), key
// 20 zeroes it; neither touches the ball or the flag.
TEST_F(TurnTest, Key18FreezesAndKey20ZeroesTheSymbol) {
  ASSERT_TRUE(host.gauges().install(turn));
  struct Case { uint32_t key; double shown; };
  for (const Case& c : {Case{18, 546}, Case{20, 0}, Case{19, -300}}) {
    SCOPED_TRACE(c.key);
    host.world().set_failures({});
    show(546, 16, 1);
    host.world().set_failure(c.key, true);
    show(-300, -32, 0);
    EXPECT_EQ(symbol->host_value, c.shown);
    EXPECT_EQ(ball->host_x, -32);
    EXPECT_EQ(ball->host_y, -2);
    EXPECT_EQ(flag->host_index, 0);
    for (ELEMENT_HEADER* e : {&face->header, &flag->header, &ball->header, &symbol->header}) {
      EXPECT_FALSE(e->host_state & HOST_ELEMENT_HIDDEN);
    }
  }
}

// The world raises the OFF flag (token 279) from its next step while the
// turn coordinator has no power (the electrical bus, key 20) or its gyro has
// failed (key 18); another key leaves it down, and it goes with the failure.
TEST_F(TurnTest, TheFlagShowsWithoutPowerOrGyro) {
  ASSERT_TRUE(host.gauges().install(turn));
  struct Case { uint32_t key; int32_t flag; };
  for (const Case& c : {Case{20, 1}, Case{18, 1}, Case{19, 0}, Case{5, 0}}) {
    SCOPED_TRACE(c.key);
    host.world().set_failures({c.key});
    host.clock().tick(panel::Clock::kFrameSeconds);
    EXPECT_EQ(host.world().vars().get(token::turn_coordinator_flag), c.flag);
    EXPECT_EQ(flag->host_index, c.flag);
    host.world().set_failures({});
    host.clock().tick(panel::Clock::kFrameSeconds);
    EXPECT_EQ(flag->host_index, 0);
  }
}

TEST_F(TurnTest, ClickTogglesWindow1005) { flight::expect_click_box_toggles(host, turn, 1005); }

// Drawn at each calibration value, the wings lie along the line from the
// wing root to the table's point; the ball sits on its path; the flag shows
// red in its window only at 1.
TEST_F(TurnTest, SymbolBallAndFlagAsDrawn) {
  for (double s : {0.5, 1.0, 2.0}) {
    ASSERT_TRUE(host.gauges().install(turn, static_cast<float>(s)));
    panel::Renderer renderer(host);
    for (uint32_t i = 0; i < symbol->table_count; ++i) {
      const NONLINEARITY& point = symbol->table[i];
      show(point.value, 0, 0);
      const flight::ElementPixels drawn = flight::element_pixels(renderer, turn, &symbol->header, s);
      // The wings, clear of the fin, which rises 37 pixels over the root.
      const double wings = drawn.direction(151, 147, 45, 95, true);
      EXPECT_NEAR(flight::angle_between(2 * wings, 2 * flight::direction_to(symbol, point)) / 2, 0.0, 0.5)
          << "value " << point.value << " at scale " << s;
    }

    // Within a third of a design pixel, two thirds of one at half scale.
    const double tolerance = 0.3 / std::min(s, 1.0);
    double x0 = 0, y0 = 0;
    show(0, 0, 0);
    flight::element_pixels(renderer, turn, &ball->header, s).centre(&x0, &y0);
    EXPECT_NEAR(x0, 138 + 27 / 2.0, 1.5) << "scale " << s;
    for (double slip : {-32.0, -16.0, 16.0, 32.0}) {
      show(0, slip, 0);
      double x = 0, y = 0;
      flight::element_pixels(renderer, turn, &ball->header, s).centre(&x, &y);
      EXPECT_NEAR(x - x0, 0.5625 * slip, tolerance) << "slip " << slip << " at scale " << s;
      EXPECT_NEAR(y - y0, -0.0625 * std::fabs(slip), tolerance) << "slip " << slip << " at scale " << s;
    }

    auto red_in_window = [&](const panel::Canvas& c) {
      int red = 0;
      for (int py = static_cast<int>(119 * s); py < static_cast<int>(150 * s); ++py) {
        for (int px = static_cast<int>(218 * s); px < static_cast<int>(243 * s); ++px) {
          const panel::Rgba p = c.at(px, py);
          red += p.r > 150 && p.g < 80 && p.b < 80;
        }
      }
      return red;
    };
    show(0, 0, 1);
    EXPECT_GT(red_in_window(renderer.render(turn, s)), 100 * s * s) << "scale " << s;
    show(0, 0, 0);
    EXPECT_EQ(red_in_window(renderer.render(turn, s)), 0) << "scale " << s;
    host.gauges().remove(turn);
  }
}

}  // namespace
