// "Control_Surfaces" through the real DLL: its records and help areas, and
// each pointer drawn at its position plus value times scale, y down, at
// display scales 0.5, 1 and 2.
#include <cmath>
#include <cstdint>

#include "gauge_probes.h"
#include "gauge_records.h"
#include "mouse_list.h"
#include "input/mouse.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;

// One row describes one slider: its bitmap, its position and drawn size at scale 1, and the single
// source that moves it. The vertical flag says which axis carries the token and scale; the other
// axis must have token 0 and scale 0.
struct Pointer {
  const char* name;
  int32_t bitmap, x, y;
  uint32_t token;
  bool vertical;
  double scale;
  int width, height;
};
// Row order has to match the order of the face's children, because the tests pair kPointers[i]
// with sliders[i].
constexpr Pointer kPointers[] = {
    {"trim", 5120, 20, 44, 783, true, -100.0, 6, 10},
    {"top", 5376, 95, 6, 784, false, 100.0, 10, 6},
    {"middle", 5632, 98, 46, 782, true, -70.0, 6, 10},
    {"bottom", 5888, 94, 83, 786, false, 80.0, 10, 6},
};

// Looks up the gauge and its four sliders before a test body runs. A fatal assertion in SetUp
// keeps the body from running, so the tests use these pointers without checking them again.
class ControlSurfacesTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    gauge_ = gauge("Control_Surfaces");
    ASSERT_NE(gauge_, nullptr);
    // The casts take the element types on trust; the Records test is what compares the type fields
    // of the face and the sliders.
    face = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(gauge_->element_list[0]);
    ASSERT_NE(face->header.children, nullptr);
    for (int i = 0; i < 4; ++i) sliders[i] = reinterpret_cast<ELEMENT_SLIDER*>(face->header.children[i]);
  }

  GAUGEHDR* gauge_ = nullptr;
  ELEMENT_STATIC_IMAGE* face = nullptr;
  ELEMENT_SLIDER* sliders[4] = {};
};

TEST_F(ControlSurfacesTest, Records) {
  EXPECT_EQ(host.module().gauge(1), gauge_);
  EXPECT_EQ(gauge_->design_width, 100u);
  EXPECT_EQ(gauge_->callback, nullptr);
  records::expect_elements(gauge_, {{&face->header, ELEMENT_TYPE_STATIC_IMAGE, 4864, 0, 0, 0, 0, 0x1}});
  EXPECT_EQ(face->header.failures, nullptr);
  // The child list ends with a null entry, so this also proves there is no fifth child.
  EXPECT_EQ(face->header.children[4], nullptr);
  for (int i = 0; i < 4; ++i) {
    const Pointer& p = kPointers[i];
    SCOPED_TRACE(p.name);
    ELEMENT_SLIDER* s = sliders[i];
    records::expect_elements(gauge_, {{&s->header, ELEMENT_TYPE_SLIDER, p.bitmap, p.x, p.y, 0, 0, 0x3}});
    EXPECT_EQ(s->header.failures, nullptr);
    EXPECT_EQ(s->header.children, nullptr);
    EXPECT_EQ(s->x_source.token, p.vertical ? 0u : p.token);
    EXPECT_EQ(s->x_scale, p.vertical ? 0.0 : p.scale);
    EXPECT_EQ(s->y_source.token, p.vertical ? p.token : 0u);
    EXPECT_EQ(s->y_scale, p.vertical ? p.scale : 0.0);
    EXPECT_EQ(s->x_callback, nullptr);
    EXPECT_EQ(s->y_callback, nullptr);
  }
  // The outer parent encloses four areas, each opened and closed in turn, so the list needs its
  // own closing entry before the end mark. Numbers are x, y, width, height: 82, 16, 32, 62 covers
  // x 82 to 113 and y 16 to 77.
  const MouseRectWant mouse_list[] = {
      {MOUSE_RECT_PARENT},
      {MOUSE_RECT_PARENT, 0, 0, 44, 94, -1, 0xab53},
      {MOUSE_RECT_PARENT_END},
      {MOUSE_RECT_PARENT, 60, 0, 76, 16, -1, 0xab5c},
      {MOUSE_RECT_PARENT_END},
      {MOUSE_RECT_PARENT, 82, 16, 32, 62, -1, 0xab53},
      {MOUSE_RECT_PARENT_END},
      {MOUSE_RECT_PARENT, 60, 78, 76, 16, -1, 0xab78},
      {MOUSE_RECT_PARENT_END},
      {MOUSE_RECT_PARENT_END},
      {MOUSE_RECT_END},
  };
  expect_mouse_list(gauge_->mouse_rects, mouse_list);
}

// Each scale carries its help id over its area; nothing answers a click.
TEST_F(ControlSurfacesTest, HelpAreas) {
  struct Case { int x, y; uint32_t help; };
  // Each area is probed at its first and last pixel: 60 + 76 - 1 = 135 and 0 + 16 - 1 = 15. The
  // last two points lie in the gap between the areas and must give help id 0.
  const Case cases[] = {{0, 0, 0xab53},   {43, 93, 0xab53},  {60, 0, 0xab5c}, {135, 15, 0xab5c},
                        {82, 16, 0xab53}, {113, 77, 0xab53}, {60, 78, 0xab78}, {135, 93, 0xab78},
                        {50, 50, 0},      {70, 40, 0}};
  for (float s : {1.0f, 2.0f}) {
    ASSERT_TRUE(host.gauges().install(gauge_, s));
    for (const Case& c : cases) {
      const panel::MouseHit hit =
          panel::hit_test(gauge_, static_cast<int>(c.x * s), static_cast<int>(c.y * s));
      EXPECT_EQ(hit.help_id, c.help) << "(" << c.x << ", " << c.y << ") at scale " << s;
      EXPECT_EQ(hit.child, nullptr);
    }
    host.gauges().remove(gauge_);
  }
}

// With every source at 0 each pointer stands on its declared position; 0.1
// moves the trim and middle pointers up 10 and 7 pixels, the top and bottom
// pointers right 10 and 8; nothing limits a large value. The drawn pointer
// is where its value says at every display scale.
TEST_F(ControlSurfacesTest, PointersDrawnAtTheirOffsets) {
  const double values[] = {0.0, 0.1, -0.1, 0.25, -0.3};
  for (float s : {0.5f, 1.0f, 2.0f}) {
    ASSERT_TRUE(host.gauges().install(gauge_, s));
    panel::Renderer renderer(host);
    for (double v : values) {
      // All four sources are written before the tick, which carries them to the sliders.
      for (const Pointer& p : kPointers) world.write(p.token, v);
      host.clock().tick();
      for (int i = 0; i < 4; ++i) {
        const Pointer& p = kPointers[i];
        SCOPED_TRACE(testing::Message() << p.name << " at " << v << ", scale " << s);
        // Trim at 0.25 gives 0.25 * -100 = -25, so its top is 44 - 25 = 19, or 38 at scale 2.
        const double offset = v * p.scale;
        // The slider keeps the raw source value; the scale is applied when it is drawn.
        EXPECT_EQ(sliders[i]->host_x, p.vertical ? 0.0 : v);
        EXPECT_EQ(sliders[i]->host_y, p.vertical ? v : 0.0);
        const double left = (p.x + (p.vertical ? 0.0 : offset)) * s;
        const double top = (p.y + (p.vertical ? offset : 0.0)) * s;
        const auto box = probe::element_pixels(renderer, gauge_, &sliders[i]->header, s).box();
        // One pixel of tolerance covers fractional edges: the top pointer at 0.1 and scale 0.5
        // starts at (95 + 10) * 0.5 = 52.5.
        EXPECT_NEAR(box.left, left, 1.0);
        EXPECT_NEAR(box.top, top, 1.0);
        EXPECT_NEAR(box.right, left + p.width * s, 1.0);
        EXPECT_NEAR(box.bottom, top + p.height * s, 1.0);
      }
    }
    host.gauges().remove(gauge_);
  }
  // Past the end of its scale, and off the gauge altogether.
  ASSERT_TRUE(host.gauges().install(gauge_));
  panel::Renderer renderer(host);
  // 44 + 0.4 * -100 = 4.
  world.write(token::elevator_trim, 0.4);
  // 95 + 10 * 100 = 1095, far to the right of the gauge. The pointer leaves no pixels, yet its
  // host_x still holds 10, so the value itself is not clamped.
  world.write(token::aileron_position, 10.0);
  host.clock().tick();
  EXPECT_NEAR(probe::element_pixels(renderer, gauge_, &sliders[0]->header, 1.0).box().top, 4.0, 1.0);
  EXPECT_TRUE(probe::element_pixels(renderer, gauge_, &sliders[1]->header, 1.0).box().empty());
  EXPECT_EQ(sliders[1]->host_x, 10.0);
}

}  // namespace
