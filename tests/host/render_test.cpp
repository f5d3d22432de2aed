// The renderer on records and pictures of the test's own, where every pixel
// is known, and on the real module where drawing meets the gauges' values.
#include <cmath>

#include "core/needle.h"
#include "image/composite.h"
#include "render/gauge_sheet.h"
#include "render/render.h"
#include "test_support.h"

namespace {

using panel::Canvas;
using panel::Picture;
using panel::Rgba;

constexpr Rgba kGrey{100, 100, 100, 255};
constexpr Rgba kRed{200, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// The width is widened before the multiplication, so the product is not formed in int. Pixels lie
// row by row: (x, y) is at y * w + x, the index the tests use to paint single pixels.
Picture solid(int w, int h, Rgba c) { return Picture{w, h, std::vector<Rgba>(static_cast<size_t>(w) * h, c)}; }

// A gauge of the test's own: a top static image and whatever is drawn on it.
class RenderTest : public ::testing::Test {
 protected:
  // Bitmap 1 is the background and sets the size of the canvas, 100 by 80 here. A test that needs
  // another size or a clear background puts a new picture under the same id.
  void SetUp() override {
    renderer.bitmaps().put(1, solid(100, 80, kGrey));
    top.header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 1, .gauge = &gauge,
                  .children = children};
    gauge.element_list = top_list;
  }
  // Each call replaces the element of the call before, and children[1] stays null. Only the
  // pointer is kept, so the element must live until the last render; changes a test makes to it
  // later show in the next one.
  void draw_on_top(ELEMENT_HEADER* e) {
    children[0] = e;
    e->gauge = &gauge;
  }
  Canvas render(double scale = 1.0) { return renderer.render(&gauge, scale); }

  // The host is built on the world and the renderer on the host, and members are constructed in
  // the order of declaration, so these three must keep theirs.
  panel::sim::World world;
  panel::PanelHost host{world};
  panel::Renderer renderer{host};
  GAUGEHDR gauge{};
  ELEMENT_STATIC_IMAGE top{};
  ELEMENT_HEADER* children[2] = {nullptr, nullptr};
  ELEMENT_HEADER* top_list[1] = {&top.header};
};

TEST_F(RenderTest, PureBlackNeverOverwritesWhatLiesBeneath) {
  Picture p = solid(10, 10, kRed);
  // The black block covers columns 2 to 7 and rows 3 to 5 of the red picture.
  for (int y = 3; y < 6; ++y) {
    for (int x = 2; x < 8; ++x) p.pixels[y * 10 + x] = Rgba{0, 0, 0, 0};
  }
  p.pixels[0] = Rgba{1, 1, 1, 255};  // near-black is drawn
  renderer.bitmaps().put(2, p);
  ELEMENT_STATIC_IMAGE over{.header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 2,
                                       .position_x = 20, .position_y = 30}};
  draw_on_top(&over.header);
  const Canvas c = render();
  ASSERT_EQ(c.width(), 100);
  ASSERT_EQ(c.height(), 80);
  EXPECT_EQ(c.at(0, 0), kGrey);
  EXPECT_EQ(c.at(20 + 4, 30 + 4), kGrey);    // under the black block
  // One column left of the block, at picture pixel (1, 4), the red is still drawn, so only the
  // black pixels are left out.
  EXPECT_EQ(c.at(20 + 1, 30 + 4), kRed);
  EXPECT_EQ(c.at(20, 30), (Rgba{1, 1, 1, 255}));
  EXPECT_EQ(c.at(19, 30), kGrey);
}

TEST_F(RenderTest, ScalesByDisplayedPixelsPerDesignPixel) {
  for (double scale : {0.5, 1.0, 2.0}) {
    const Canvas c = render(scale);
    EXPECT_EQ(c.width(), static_cast<int>(std::ceil(100 * scale)));
    EXPECT_EQ(c.height(), static_cast<int>(std::ceil(80 * scale)));
    EXPECT_EQ(c.at(c.width() / 2, c.height() / 2), kGrey) << scale;
  }
}

TEST_F(RenderTest, IconDrawsTheIndexedImageAndNothingOutsideTheRange) {
  const Rgba colours[3] = {{10, 200, 10, 255}, {10, 10, 200, 255}, {200, 200, 10, 255}};
  // The pictures take consecutive ids, 50 to 52; the icon names the first, and its index counts on
  // from there.
  for (int k = 0; k < 3; ++k) renderer.bitmaps().put(50 + k, solid(5, 5, colours[k]));
  ELEMENT_ICON icon{.header = {.element_type = ELEMENT_TYPE_ICON, .bitmap_id = 50, .position_x = 10,
                               .position_y = 10},
                    .picture_count = 3};
  draw_on_top(&icon.header);
  struct Case { int index; Rgba seen; };
  // With three pictures the last valid index is 2, so -1 and 3 are the nearest misses on either
  // side. Outside the range the grey background shows, not the first or last picture.
  for (const Case& c : {Case{0, colours[0]}, Case{1, colours[1]}, Case{2, colours[2]}, Case{-1, kGrey},
                        Case{3, kGrey}, Case{1000, kGrey}}) {
    icon.host_index = c.index;
    EXPECT_EQ(render().at(12, 12), c.seen) << "index " << c.index;
  }
}

TEST_F(RenderTest, SliderMovesByValueTimesScaleWithYDown) {
  renderer.bitmaps().put(3, solid(2, 2, kWhite));
  ELEMENT_SLIDER slider{.header = {.element_type = ELEMENT_TYPE_SLIDER, .bitmap_id = 3, .position_x = 20,
                                   .position_y = 40},
                        .x_scale = 100.0, .y_scale = -70.0};
  draw_on_top(&slider.header);
  slider.host_x = 0.1;
  slider.host_y = 0.1;
  const Canvas c = render();
  // 0.1 * 100 moves it from 20 to 30, and 0.1 * -70 from 40 to 33: y grows downward, so a negative
  // scale moves the picture up.
  EXPECT_EQ(c.at(30, 33), kWhite);  // 10 right, 7 up
  EXPECT_EQ(c.at(20, 40), kGrey);
}

TEST_F(RenderTest, HiddenElementIsNotDrawn) {
  renderer.bitmaps().put(3, solid(4, 4, kWhite));
  ELEMENT_STATIC_IMAGE over{.header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE, .bitmap_id = 3}};
  draw_on_top(&over.header);
  EXPECT_EQ(render().at(1, 1), kWhite);
  // Nothing but the state changes between the two renders, so the grey that follows comes from
  // hiding alone.
  over.header.host_state = HOST_ELEMENT_HIDDEN;
  EXPECT_EQ(render().at(1, 1), kGrey);
}

// A needle 41 pixels long whose only lit pixel is its tip, 40 pixels from
// the pivot along +x.
class NeedleRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    // The base must run first: it links the gauge to its top image. The clear bitmap put in
    // afterwards replaces the grey one, so that alpha on the canvas comes from the needle alone.
    RenderTest::SetUp();
    renderer.bitmaps().put(1, solid(120, 120, Rgba{0, 0, 0, 0}));
    Picture p = solid(41, 3, Rgba{0, 0, 0, 0});
    // The tip is column 40 of the middle row. The offset (0, 1) puts the pivot on that same row,
    // so the tip turns on a circle of radius 40 about (60, 60).
    p.pixels[1 * 41 + 40] = kWhite;
    renderer.bitmaps().put(4, p);
    needle.header = {.element_type = ELEMENT_TYPE_NEEDLE, .bitmap_id = 4, .position_x = 60, .position_y = 60,
                     .offset_x = 0, .offset_y = 1};
    draw_on_top(&needle.header);
  }
  // Where the brightest pixel of the render lies, in design pixels.
  void tip(double scale, double* x, double* y) {
    const Canvas c = render(scale);
    int best = -1;
    for (int py = 0; py < c.height(); ++py) {
      for (int px = 0; px < c.width(); ++px) {
        const int v = c.at(px, py).a;
        // All three assignments belong to the if. Half a pixel is added to take the pixel's
        // centre, and dividing by the scale returns to design pixels. As best starts at -1, the
        // first pixel is taken even on a clear canvas: a needle that is not drawn reports the top
        // left corner, far from the points expected.
        if (v > best) best = v, *x = (px + 0.5) / scale, *y = (py + 0.5) / scale;
      }
    }
  }
  ELEMENT_NEEDLE needle{};
};

TEST_F(NeedleRenderTest, TipLandsOnTheCalibrationPointForTheValue) {
  // Points 40 pixels from the position: right, down, left (clockwise).
  NONLINEARITY table[3] = {{.x = 100, .y = 60, .value = -1.0}, {.x = 60, .y = 100, .value = 0.0},
                           {.x = 20, .y = 60, .value = 1.0}};
  needle.table = table;
  needle.table_count = 3;
  // The angles have to be filled in before needle_target_angle is asked for one. They run
  // clockwise from +x, because y grows downward.
  panel::fill_table_angles(&needle);
  EXPECT_DOUBLE_EQ(table[0].host_angle, 0.0);
  EXPECT_DOUBLE_EQ(table[1].host_angle, 90.0);
  EXPECT_DOUBLE_EQ(table[2].host_angle, 180.0);
  struct Case { double value; double x, y; };
  const double d = 40 * std::sqrt(0.5);
  // The value 0.5 lies halfway between 90 and 180 degrees; at 135 the tip is d, about 28.3 pixels,
  // left of and below the pivot. The values -7 and 9 lie beyond the table and hold at its end
  // points.
  for (const Case& c : {Case{-1.0, 100, 60}, Case{0.0, 60, 100}, Case{1.0, 20, 60}, Case{0.5, 60 - d, 60 + d},
                        Case{-7.0, 100, 60}, Case{9.0, 20, 60}}) {
    needle.host_angle = panel::needle_target_angle(&needle, c.value, 0.0);
    for (double scale : {0.5, 1.0, 2.0}) {
      double x = 0, y = 0;
      tip(scale, &x, &y);
      // The tolerance is one and a half canvas pixels plus half a design pixel: 3.5 at scale 0.5,
      // 2 at 1 and 1.25 at 2.
      EXPECT_NEAR(x, c.x, 1.5 / scale + 0.5) << "value " << c.value << " scale " << scale;
      EXPECT_NEAR(y, c.y, 1.5 / scale + 0.5) << "value " << c.value << " scale " << scale;
    }
  }
}

TEST_F(NeedleRenderTest, WithoutTableTheValueIsDegreesClockwiseFromPlusX) {
  needle.host_angle = panel::needle_target_angle(&needle, -90.0, 0.0);
  double x = 0, y = 0;
  tip(1.0, &x, &y);
  // At -90 degrees the tip points straight up, from (60, 60) to pixel (60, 20), whose centre is
  // (60.5, 20.5).
  EXPECT_NEAR(x, 60.5, 1.0);
  EXPECT_NEAR(y, 20.5, 1.0);
}

// A pixel half covered takes half of the picture's colour and half of what
// lies beneath, each channel rounded half away from zero: (255 + 100) / 2 =
// 177.5 reads 178, never 177.
TEST(CompositeTest, APartlyCoveredPixelBlendsRoundedHalfAwayFromZero) {
  panel::Picture white{.width = 1, .height = 1, .pixels = {panel::Rgba{255, 255, 255, 255}}};
  const panel::PaddedPicture padded = panel::pad_picture(white);
  struct Case {
    panel::Rgba beneath, half;  // the pixel beneath, and it with the picture half over it
  } cases[] = {
      {{100, 50, 0, 255}, {178, 153, 128, 255}},
      {{0, 1, 254, 255}, {128, 128, 255, 255}},
  };
  for (const Case& c : cases) {
    panel::Canvas canvas(2, 1, c.beneath);
    // Half a pixel to the right: the displayed pixel's centre falls halfway between the picture's pixel and its border.
    panel::composite(canvas, padded, panel::Affine::translate(0.5, 0.0), 1.0);
    EXPECT_EQ(canvas.at(0, 0), c.half);
    EXPECT_EQ(canvas.at(1, 0), c.beneath);
  }
}

TEST(NeedleTest, TablePointsJoinClockwiseAcrossTwelveOClock) {
  // Two points a pixel apart just right of twelve o'clock: one full turn.
  NONLINEARITY table[2] = {{.x = 156, .y = 41, .value = 0.0}, {.x = 155, .y = 41, .value = 999.0}};
  ELEMENT_NEEDLE n{.header = {.position_x = 149, .position_y = 150}, .table = table, .table_count = 2};
  panel::fill_table_angles(&n);
  // From the position the first point is 7 right and 109 up, about 3.7 degrees past twelve
  // o'clock, which is 270 when counted from +x.
  EXPECT_NEAR(table[0].host_angle, 270 + 3.7, 0.05);
  // The second point lies about half a degree back. Angles must grow clockwise from point to
  // point, so it is reached by going almost all the way round.
  EXPECT_NEAR(table[1].host_angle - table[0].host_angle, 359.5, 0.05);
  // Half of 999 gives half the sweep, about 453 degrees; the angle is not brought back below 360,
  // or interpolation across the turn would jump.
  EXPECT_NEAR(panel::needle_target_angle(&n, 499.5, 0), table[0].host_angle + 359.5 / 2, 0.05);
  // A value that is not a number gives back the current angle, the last argument.
  EXPECT_EQ(panel::needle_target_angle(&n, NAN, 42.0), 42.0);
  // A table the host cannot read keeps the needle where it is.
  n.table = reinterpret_cast<NONLINEARITY*>(16);
  EXPECT_EQ(panel::needle_target_angle(&n, 499.5, 42.0), 42.0);
}

TEST(NeedleTest, StepsAtMostMaxDegreesPerUpdate) {
  struct Case { double from, to; int max; double next; };
  // From 0 toward 20 the step stops at 6, and from 20 toward 0 at 14; a target only 5 away is
  // reached exactly. A maximum of 0 means no limit, so 200 is reached at once.
  for (const Case& c : {Case{0, 20, 6, 6}, Case{20, 0, 6, 14}, Case{0, 5, 6, 5}, Case{0, 200, 0, 200}}) {
    EXPECT_EQ(panel::step_angle(c.from, c.to, c.max), c.next);
  }
}

TEST_F(RenderTest, SpriteTurnsCounterClockwiseShiftsAlongItsAxesAndShowsThroughItsWindow) {
  renderer.bitmaps().put(1, solid(100, 100, Rgba{0, 0, 0, 0}));
  Picture texture = solid(20, 20, Rgba{0, 0, 0, 0});
  texture.pixels[10 * 20 + 15] = kWhite;  // 5 texture pixels right of the centre
  renderer.bitmaps().put(60, texture);
  Picture window = solid(100, 100, Rgba{1, 1, 1, 255});
  for (int y = 0; y < 100; ++y) {
    // Columns 0 to 44 of the window are pure black and hide the sprite; the near-black from column
    // 45 on lets it show. The window has the id after the texture's.
    for (int x = 0; x < 45; ++x) window.pixels[y * 100 + x] = Rgba{0, 0, 0, 0};
  }
  renderer.bitmaps().put(61, window);
  ELEMENT_SPRITE sprite{.header = {.element_type = ELEMENT_TYPE_SPRITE, .bitmap_id = 60, .offset_x = 50,
                                   .offset_y = 50},
                        .x_scale = 1.0, .y_scale = 2.0, .rotation_scale = 1.0,
                        .texture_scale_x = 0.5f, .texture_scale_y = 0.5f};
  draw_on_top(&sprite.header);
  // Whether the marker lies within a pixel of (x, y).
  auto lit = [&](int x, int y) {
    const Canvas c = render();
    // The search covers three by three pixels, which leaves room for rounding when the texture is
    // turned and scaled. Red above 128 tells the white marker from the window's near-black.
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (c.at(x + dx, y + dy).r > 128) return true;
      }
    }
    return false;
  };
  // Texture scale 0.5: two design pixels per texture pixel.
  EXPECT_TRUE(lit(61, 51));
  sprite.host_rotation = 90;  // counter-clockwise: right of the centre goes up
  // A quarter turn takes (11, 1) from the centre to (1, -11), which is (51, 39).
  EXPECT_TRUE(lit(51, 39));
  EXPECT_FALSE(lit(61, 51));
  sprite.host_y = 3;  // 6 design pixels along the texture's own y axis, now pointing right
  EXPECT_TRUE(lit(57, 39));
  sprite.host_rotation = 180;
  sprite.host_y = 0;
  EXPECT_FALSE(lit(39, 49));  // left of the window's edge: not seen
  // The half turn put the marker at (39, 49), behind the hidden columns. Moving the sprite 25 to
  // the right brings it to (64, 49) and into view, so it was the window that hid it.
  sprite.header.offset_x = 75;
  EXPECT_TRUE(lit(64, 49));
}

TEST_F(RenderTest, MovingImageTravelsBehindItsWindowUnderTheWindowsMarkings) {
  Picture strip = solid(100, 10, Rgba{50, 50, 50, 255});
  // The white line at column 20 of the strip shows how far the strip has travelled.
  for (int y = 0; y < 10; ++y) strip.pixels[y * 100 + 20] = kWhite;
  renderer.bitmaps().put(70, strip);
  // The window: near-black where the strip shows, a marking in column 3.
  Picture window = solid(30, 10, Rgba{1, 1, 1, 255});
  for (int y = 0; y < 10; ++y) window.pixels[y * 30 + 3] = kRed;
  renderer.bitmaps().put(71, window);
  ELEMENT_MOVING_IMAGE moving{.header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE, .bitmap_id = 70,
                                         .position_x = 10, .position_y = 5},
                              .x_min = 0.0, .x_max = 10.0, .y_min = 0.0, .y_max = 0.0};
  draw_on_top(&moving.header);
  struct Case { double value; int column; };  // travel 70 pixels over 0 .. 10
  // The strip is 100 wide and the window 30, which leaves 70 pixels of travel, or 7 for each unit.
  // At 0 the line is at 10 + 20 = 30; the value 2 moves it 14 left to 16, and 1/7 a single pixel
  // to 29. Below the range, -5 holds at 30.
  for (const Case& c : {Case{0, 30}, Case{2, 16}, Case{-5, 30}, Case{1.0 / 7, 29}}) {
    moving.host_x = c.value;
    moving.host_y = 1.0;  // held at the range 0 .. 0
    const Canvas canvas = render();
    EXPECT_EQ(canvas.at(c.column, 7), kWhite) << "value " << c.value;
    // The window covers columns 10 to 39, so 9 and 40 are the first columns outside it; the strip
    // must not spill over either edge.
    EXPECT_EQ(canvas.at(9, 7), kGrey);
    EXPECT_EQ(canvas.at(13, 7), kRed);  // the window's marking lies over the strip
    EXPECT_EQ(canvas.at(40, 7), kGrey);
  }
}

// On the real module: a frozen element keeps its picture while its value moves.
TEST_F(ModuleTest, FrozenElementKeepsItsPicture) {
  GAUGEHDR* altimeter = host.module().find_gauge("Altimetro");
  ASSERT_NE(altimeter, nullptr) << "the module has no \"Altimetro\"";
  panel::Renderer renderer(host);
  ASSERT_TRUE(host.gauges().install(altimeter));
  host.world().write(74, 1200);
  host.clock().tick();
  const Canvas before = renderer.render(altimeter, 1.0);
  host.world().set_failure(7, true);
  host.world().write(74, 5500);
  host.clock().tick();
  EXPECT_EQ(renderer.render(altimeter, 1.0).pixels(), before.pixels());
  host.world().set_failures({});
  host.clock().tick();
  EXPECT_NE(renderer.render(altimeter, 1.0).pixels(), before.pixels());
}

TEST_F(ModuleTest, EveryGaugeRendersAtHalfSingleAndDoubleScale) {
  panel::Renderer renderer(host);
  for (GAUGEHDR* g : host.module().gauges()) {
    ASSERT_TRUE(host.gauges().install(g));
    host.clock().tick();
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.design_size(g, &w, &h)) << g->name;
    for (double scale : {0.5, 1.0, 2.0}) {
      const Canvas c = renderer.render(g, scale);
      EXPECT_EQ(c.width(), static_cast<int>(std::ceil(w * scale))) << g->name;
      EXPECT_EQ(c.height(), static_cast<int>(std::ceil(h * scale))) << g->name;
    }
  }
  EXPECT_TRUE(renderer.missing_bitmaps().empty());
}

// Every caption of the gauge sheet whole: the example module's autopilot,
// narrower than its caption, has the caption go on in a second line under
// its first, and every picture of its row under both; a row of short
// captions keeps one line.
TEST(GaugeSheetTest, ACaptionWiderThanItsCellGoesOnInALineBelow) {
  panel::sim::World world;
  panel::PanelHost host(world);
  std::string error;
  ASSERT_TRUE(host.module().load(beside_test("examples\\MYPANEL.dll"), &error)) << error;
  ASSERT_TRUE(host.module().start());
  panel::Renderer renderer(host);
  const Canvas sheet = panel::gauge_sheet(host, renderer, [&] { host.clock().tick(); });
  // Six cells a row, 16 pixels apart and from the edges; a caption line is 18 pixels high, the next 15 below.
  const int cell = (sheet.width() - 16) / 6 - 16;
  auto print_in = [&](int column, int top, int bottom) {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 16 + column * (cell + 16); x < 16 + column * (cell + 16) + cell; ++x) {
        const Rgba c = sheet.at(x, y);
        if (c.r > 220 && c.g > 220 && c.b > 220) ++lit;
      }
    return lit;
  };
  auto ground_in = [&](int column, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 16 + column * (cell + 16); x < 16 + column * (cell + 16) + cell; ++x) {
        const Rgba c = sheet.at(x, y);
        if (c.r != c.g || c.g != c.b) return false;  // the pictures have colour, the print and ground none
      }
    return true;
  };
  // Columns 0 to 2 the fuel gauge's poses, 3 the altitude, 4 and 5 the autopilot's.
  EXPECT_GT(print_in(4, 16, 16 + 18), 0);
  EXPECT_GT(print_in(4, 16 + 18, 16 + 33), 0) << "the autopilot's caption has no second line";
  EXPECT_EQ(print_in(0, 16 + 18, 16 + 33), 0) << "the fuel gauge's caption went on in a second line";
  EXPECT_TRUE(ground_in(0, 16, 16 + 33)) << "a picture lies under the captions' lines";
  EXPECT_FALSE(ground_in(0, 16 + 33, 16 + 33 + 20));
}

}  // namespace
