// The host's mouse: how a nested rectangle list resolves and hit-tests, what
// a press sends or calls, and the gauges of the real DLL that answer nothing.
#include "input/mouse.h"

#include "event_table.h"
#include "window/help_texts.h"

#include "test_support.h"

namespace {

int32_t GAUGE_CALL answer_with_point(MOUSE_CLICK* click, uint32_t /*mouse_flags*/) {
  return click->x * 1000 + click->y;
}

// A list that nests three deep: overlapping children, a (0, 0, 0, 0) child,
// a child reaching out of its parent, a child that answers no click.
const MOUSERECT nested_rects[] = {
    /*  0 */ {.type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE, .help_id = 100},
    /*  1 */ {.type = MOUSE_RECT_CHILD, .x = 10, .y = 10, .width = 20, .height = 20, .cursor = CURSOR_HAND,
              .mouse_flags = MOUSE_LEFT_SINGLE, .action = {.function = answer_with_point}},
    /*  2 */ {.type = MOUSE_RECT_CHILD, .x = 0, .y = 0, .width = 50, .height = 50, .cursor = CURSOR_GRAB,
              .help_id = 101, .mouse_flags = MOUSE_LEFT_SINGLE, .event_id = 7001},
    /*  3 */ {.type = MOUSE_RECT_PARENT, .x = 100, .y = 0, .width = 60, .height = 40, .cursor = CURSOR_NONE,
              .help_id = 102},
    /*  4 */ {.type = MOUSE_RECT_PARENT, .x = 20, .y = 10, .width = 20, .height = 20, .cursor = CURSOR_NONE},
    /*  5 */ {.type = MOUSE_RECT_CHILD, .x = 5, .y = 5, .width = 30, .height = 30, .cursor = CURSOR_LEFT_ARROW,
              .mouse_flags = MOUSE_LEFT_SINGLE, .event_id = 7002},
    /*  6 */ {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    /*  7 */ {.type = MOUSE_RECT_CHILD, .cursor = CURSOR_UP_ARROW, .help_id = 103,
              .mouse_flags = MOUSE_LEFT_SINGLE | MOUSE_REPEAT, .action = {.function = answer_with_point}},
    /*  8 */ {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    /*  9 */ {.type = MOUSE_RECT_CHILD, .x = 0, .y = 60, .width = 50, .height = 10, .cursor = CURSOR_DOWN_ARROW},
    /* 10 */ {.type = MOUSE_RECT_PARENT, .x = 0, .y = 80, .width = 40, .height = 40, .cursor = CURSOR_NONE,
              .help_id = 104},
    /* 11 */ {.type = MOUSE_RECT_CHILD, .x = 0, .y = 0, .width = 20, .height = 40, .cursor = CURSOR_RIGHT_ARROW,
              .mouse_flags = MOUSE_LEFT_SINGLE, .event_id = 7003},
    /* 12 */ {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    /* 13 */ {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    /* 14 */ {.type = MOUSE_RECT_END, .cursor = CURSOR_NONE},
};

GAUGEHDR nested_gauge(float scale) {
  GAUGEHDR g{};
  g.name = "nested";
  g.mouse_rects = nested_rects;
  g.display_scale_x = scale;
  g.display_scale_y = scale;
  return g;
}

TEST(MouseRegions, ResolveNestedBoxesToGaugePixels) {
  const GAUGEHDR g = nested_gauge(1.0f);
  struct Want { int index, x, y, width, height, depth; };
  const Want want[] = {
      {0, 0, 0, 200, 150, 0},   {1, 10, 10, 20, 20, 1},   {2, 0, 0, 50, 50, 1},
      {3, 100, 0, 60, 40, 1},   {4, 120, 10, 20, 20, 2},  {5, 125, 15, 30, 30, 3},
      {6, 120, 10, 20, 20, 2},  {7, 100, 0, 60, 40, 2},   {8, 100, 0, 60, 40, 1},
      {9, 0, 60, 50, 10, 1},    {10, 0, 80, 40, 40, 1},   {11, 0, 80, 20, 40, 2},
      {12, 0, 80, 40, 40, 1},   {13, 0, 0, 200, 150, 0},
  };
  const std::vector<panel::MouseRegion> regions = panel::mouse_regions(&g, 200, 150);
  ASSERT_EQ(regions.size(), std::size(want));
  for (size_t i = 0; i < regions.size(); ++i) {
    const panel::MouseRegion& r = regions[i];
    const Want& w = want[i];
    EXPECT_EQ(r.record, &nested_rects[w.index]);
    EXPECT_EQ(r.x, w.x) << "record " << w.index;
    EXPECT_EQ(r.y, w.y) << "record " << w.index;
    EXPECT_EQ(r.width, w.width) << "record " << w.index;
    EXPECT_EQ(r.height, w.height) << "record " << w.index;
    EXPECT_EQ(r.depth, w.depth) << "record " << w.index;
  }
}

// Points in design pixels; the same at display scale 2.
TEST(MouseHitTest, FirstChildInListOrderInsideEveryParentWins) {
  struct Case { int x, y; int child; int32_t cursor; uint32_t help; };
  const Case cases[] = {
      {15, 15, 1, CURSOR_HAND, 100},         // before the larger child 2
      {5, 5, 2, CURSOR_GRAB, 101},
      {130, 20, 5, CURSOR_LEFT_ARROW, 102},  // help from two parents out
      {145, 20, 7, CURSOR_UP_ARROW, 103},    // inside child 5's box but outside its parent
      {121, 11, 7, CURSOR_UP_ARROW, 103},    // inside parent 4 but not child 5
      {159, 39, 7, CURSOR_UP_ARROW, 103},
      {160, 20, -1, CURSOR_NONE, 100},
      {10, 65, 9, CURSOR_DOWN_ARROW, 100},
      {10, 90, 11, CURSOR_RIGHT_ARROW, 104},
      {30, 90, -1, CURSOR_NONE, 104},        // in a parent, on no child
      {190, 140, -1, CURSOR_NONE, 100},
  };
  for (float s : {1.0f, 2.0f}) {
    const GAUGEHDR g = nested_gauge(s);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") scale " << s);
      const panel::MouseHit hit = panel::hit_test(&g, static_cast<int>(c.x * s), static_cast<int>(c.y * s));
      EXPECT_EQ(hit.child, c.child < 0 ? nullptr : &nested_rects[c.child]);
      EXPECT_EQ(hit.cursor, c.cursor);
      EXPECT_EQ(hit.help_id, c.help);
    }
  }
}

// Given the gauge's extent, a point outside it hits nothing, however far the
// whole-parent boxes would reach; just inside its last pixel still hits.
TEST(MouseHitTest, NothingAnswersPastTheGaugesEdges) {
  const GAUGEHDR g = nested_gauge(2.0f);
  struct Case { int x, y; int child; };
  const Case cases[] = {{2 * 150, 2 * 35, 7}, {399, 299, -1}, {2 * 10, 2 * 10, 1}, {-1, 20, -1}, {20, -1, -1},
                        {400, 20, -1},        {20, 300, -1},  {100000, 100000, -1}};
  for (const Case& c : cases) {
    const panel::MouseHit hit = panel::hit_test(&g, c.x, c.y, 200, 150);
    EXPECT_EQ(hit.child, c.child < 0 ? nullptr : &nested_rects[c.child]) << c.x << ", " << c.y;
    if (c.child < 0) {
      EXPECT_EQ(hit.help_id, c.x == 399 ? 100u : 0u) << c.x << ", " << c.y;
    }
  }
}

class MousePress : public ::testing::Test {
 protected:
  GAUGEHDR gauge = nested_gauge(2.0f);
  panel::sim::World world;
  panel::PanelHost host{world};
  panel::Mouse mouse{host};
};

// A function gets the point in displayed pixels from its rectangle's corner.
TEST_F(MousePress, CallsTheFunctionWithThePointInItsRectangle) {
  mouse.press(&gauge, 2 * 15 + 1, 2 * 12);  // child 1, corner (10, 10)
  mouse.release();
  mouse.press(&gauge, 2 * 150, 2 * 35 + 1);  // child 7, corner (100, 0)
  mouse.release();
  ASSERT_EQ(mouse.calls().size(), 2u);
  EXPECT_EQ(mouse.calls()[0].record, &nested_rects[1]);
  EXPECT_EQ(mouse.calls()[0].click.x, 11);
  EXPECT_EQ(mouse.calls()[0].click.y, 4);
  EXPECT_EQ(mouse.calls()[0].click.gauge, &gauge);
  EXPECT_EQ(mouse.calls()[0].mouse_flags, MOUSE_LEFT_SINGLE);
  EXPECT_EQ(mouse.calls()[0].result, 11004);
  EXPECT_EQ(mouse.calls()[1].click.x, 100);
  EXPECT_EQ(mouse.calls()[1].click.y, 71);
  EXPECT_EQ(mouse.calls()[1].result, 100071);
  EXPECT_TRUE(host.log().events().empty());
}

TEST_F(MousePress, SendsTheEventAChildNames) {
  mouse.press(&gauge, 2 * 5, 2 * 5);
  mouse.press(&gauge, 2 * 130, 2 * 20);
  mouse.release();
  EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>{{7001, 0}, {7002, 0}}));
  EXPECT_TRUE(mouse.calls().empty());
}

TEST_F(MousePress, AChildWithoutClickFlagsOrNoChildAnswersNothing) {
  EXPECT_EQ(mouse.press(&gauge, 2 * 10, 2 * 65).child, &nested_rects[9]);
  host.clock().tick(1.0);
  EXPECT_EQ(mouse.press(&gauge, 2 * 30, 2 * 95).child, nullptr);
  host.clock().tick(1.0);
  mouse.release();
  EXPECT_TRUE(host.log().events().empty());
  EXPECT_TRUE(mouse.calls().empty());
}

TEST_F(MousePress, RepeatsPassTheRepeatFlagAndStopOnRelease) {
  mouse.press(&gauge, 2 * 150, 2 * 35);
  EXPECT_TRUE(mouse.repeating());
  host.clock().tick(0.499);
  EXPECT_EQ(mouse.calls().size(), 1u);
  host.clock().tick(0.001);
  ASSERT_EQ(mouse.calls().size(), 2u);
  EXPECT_EQ(mouse.calls()[1].mouse_flags, MOUSE_LEFT_SINGLE | MOUSE_REPEAT);
  EXPECT_EQ(mouse.calls()[1].click.x, mouse.calls()[0].click.x);
  EXPECT_EQ(mouse.calls()[1].click.y, mouse.calls()[0].click.y);
  mouse.release();
  EXPECT_FALSE(mouse.repeating());
  host.clock().tick(5.0);
  EXPECT_EQ(mouse.calls().size(), 2u);
  // A new press starts the delay afresh.
  mouse.press(&gauge, 2 * 150, 2 * 35);
  host.clock().tick(0.4);
  EXPECT_EQ(mouse.calls().size(), 3u);
}

// The schedule of a held press: the first repeat at 0.5 s, then one every
// 0.1 s, the same whether the clock moves a tenth at a time or all at once.
TEST_F(MousePress, RepeatsAtHalfASecondThenEveryTenth) {
  mouse.press(&gauge, 2 * 150, 2 * 35);
  const size_t calls_after_each_tenth[] = {1, 1, 1, 1, 2, 3, 4, 5, 6, 7};
  for (size_t expected : calls_after_each_tenth) {
    host.clock().tick(0.1);
    EXPECT_EQ(mouse.calls().size(), expected);
  }
  mouse.release();
  mouse.press(&gauge, 2 * 150, 2 * 35);
  host.clock().tick(1.0);
  mouse.release();
  EXPECT_EQ(mouse.calls().size(), 14u);
}

// A press held for hours on a repeating function keeps the latest calls
// only: the oldest go, and the list never passes its bound.
TEST_F(MousePress, AHoldOfHoursKeepsTheLatestCallsOnly) {
  mouse.press(&gauge, 2 * 150, 2 * 35);
  host.clock().tick(0.5 + 0.1 * panel::Mouse::kMaxCalls);
  mouse.release();
  EXPECT_LE(mouse.calls().size(), panel::Mouse::kMaxCalls);
  EXPECT_GE(mouse.calls().size(), panel::Mouse::kMaxCalls / 2);
  EXPECT_EQ(mouse.calls().front().mouse_flags, MOUSE_LEFT_SINGLE | MOUSE_REPEAT) << "the press itself is kept";
}

// "Attitude" answers no click anywhere on its 300 x 309 pixels: its list is
// one parent with nothing in it.
TEST_F(ModuleTest, AttitudeAnswersNoClick) {
  GAUGEHDR* attitude = gauge("Attitude");
  ASSERT_NE(attitude, nullptr);
  ASSERT_TRUE(host.gauges().install(attitude));
  panel::Mouse mouse(host);
  for (int y = 0; y < 309; y += 7) {
    for (int x = 0; x < 300; x += 7) {
      const panel::MouseHit hit = mouse.press(attitude, x, y);
      host.clock().tick(1.0);
      mouse.release();
      EXPECT_EQ(hit.child, nullptr);
      EXPECT_EQ(hit.cursor, CURSOR_NONE);
      EXPECT_EQ(hit.help_id, 0xab0du);
    }
  }
  EXPECT_TRUE(mouse.calls().empty());
  EXPECT_TRUE(host.log().events().empty());
  EXPECT_TRUE(host.log().window_toggles().empty());
  EXPECT_TRUE(host.log().violations().empty());
}

// The status line says what a rectangle does in words, never a bare help id:
// the host's text for the id, else its event and what the host does with it,
// else a click the gauge answers itself; nothing for a rectangle that does nothing.
TEST(MouseTest, RectanglesAreToldInWords) {
  const MOUSERECT button{.type = MOUSE_RECT_CHILD, .help_id = 0xad87, .mouse_flags = MOUSE_LEFT_SINGLE,
                         .event_id = veldan::event::autopilot_nav_intercept_button};
  const MOUSERECT knob{.type = MOUSE_RECT_CHILD, .help_id = 0xad88, .mouse_flags = MOUSE_LEFT_SINGLE | MOUSE_REPEAT,
                       .action = {.function = answer_with_point}};
  const MOUSERECT idle{.type = MOUSE_RECT_CHILD, .help_id = 0xad89};
  EXPECT_EQ(panel::window::rectangle_words(0xad87, &button),
            "a click sends AUTOPILOT_NAV_INTERCEPT_BUTTON (the host toggles NAV INT (AUTOPILOT_NAV_INTERCEPT) between 0 and 1)");
  EXPECT_EQ(panel::window::rectangle_words(0xad88, &knob), "a click the gauge answers itself, repeated while held");
  EXPECT_EQ(panel::window::rectangle_words(0xad89, &idle), "");
  EXPECT_EQ(panel::window::rectangle_words(0xad8a, nullptr), "");
  EXPECT_EQ(panel::window::rectangle_words(0xab77, nullptr), "Magnetic compass");
}

}  // namespace
