// "Altimetro" through the real DLL: its records, how its pointers split the
// altitude, its pressure ring, its failures and its mouse boxes.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "gauge_records.h"
#include "input/mouse.h"
#include "mouse_list.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;

// The mouse list test spells the same two events as bare numbers: 65883 on the knob's right half,
// which raises the setting, and 65884 on its left half, which lowers it.
constexpr uint32_t kUp = veldan::event::altimeter_setting_up;
constexpr uint32_t kDown = veldan::event::altimeter_setting_down;

// Walks the gauge's element tree afresh for each test. The tree is a single chain: the face holds
// the pressure ring, the ring holds the ten-thousands pointer, and so on down to the hundreds
// pointer, so each element is child 0 of the one before it. Running a frame leaves the results in
// host_value and host_rotation of these same records, which is where the tests read them.
class AltimeterTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    altimeter = gauge("Altimetro");
    // A fatal failure here leaves SetUp before the null pointer is followed, and GoogleTest then
    // skips the test body.
    ASSERT_NE(altimeter, nullptr);
    face = element_cast<ELEMENT_STATIC_IMAGE>(altimeter->element_list[0]);
    scale = element_cast<ELEMENT_SPRITE>(face->header.children[0]);
    ten_thousands = element_cast<ELEMENT_NEEDLE>(scale->header.children[0]);
    thousands = element_cast<ELEMENT_NEEDLE>(ten_thousands->header.children[0]);
    hundreds = element_cast<ELEMENT_NEEDLE>(thousands->header.children[0]);
  }

  // Sets the altitude and the pressure setting and runs a frame.
  void show(double altitude, double pressure) {
    // Both values go in before the tick, so one frame sees them together. Callers install the
    // gauge first and read the results straight after this returns.
    host.world().write(token::indicated_altitude, altitude);
    host.world().write(token::altimeter_setting, pressure);
    host.clock().tick();
  }

  GAUGEHDR* altimeter = nullptr;
  ELEMENT_STATIC_IMAGE* face = nullptr;
  ELEMENT_SPRITE* scale = nullptr;
  ELEMENT_NEEDLE* ten_thousands = nullptr;
  ELEMENT_NEEDLE* thousands = nullptr;
  ELEMENT_NEEDLE* hundreds = nullptr;
};

TEST_F(AltimeterTest, HeaderAndElementChain) {
  EXPECT_EQ(host.module().gauge(7), altimeter);
  EXPECT_EQ(altimeter->design_width, 302u);
  EXPECT_EQ(altimeter->callback, nullptr);
  EXPECT_EQ(altimeter->user_data, 0u);
  EXPECT_EQ(altimeter->element_list[0], &face->header);

  // The ring's table is the reference for the pointer comparison below: the ring and all three
  // pointers must share this one table, not hold equal copies. The face has none.
  const FAILURE_RECORD* failures = scale->header.failures;
  records::expect_elements(altimeter, {
      {&face->header, ELEMENT_TYPE_STATIC_IMAGE, 304, 0, 0, 0, 0, 0x81},
      {&scale->header, ELEMENT_TYPE_SPRITE, 309, 229, 130, 154, 156, 0x81},
      {&ten_thousands->header, ELEMENT_TYPE_NEEDLE, 305, 149, 150, 17, 16, 0x3},
      {&thousands->header, ELEMENT_TYPE_NEEDLE, 306, 149, 150, 15, 12, 0x3},
      {&hundreds->header, ELEMENT_TYPE_NEEDLE, 307, 149, 150, 50, 7, 0x3},
  });
  EXPECT_EQ(face->header.failures, nullptr);
  // Each child list holds one element and a closing null. The loop stops at the thousands pointer
  // because it looks one level down; the hundreds pointer ends the chain with a null list instead
  // of an empty one.
  for (ELEMENT_HEADER* e : {&face->header, &scale->header, &ten_thousands->header, &thousands->header}) {
    SCOPED_TRACE(e->bitmap_id);
    ASSERT_NE(e->children, nullptr);
    EXPECT_EQ(e->children[1], nullptr);
    EXPECT_EQ(e->children[0]->failures, failures);
  }
  EXPECT_EQ(hundreds->header.children, nullptr);

  ASSERT_NE(failures, nullptr);
  EXPECT_EQ(failures[0].key, 7u);
  EXPECT_EQ(failures[0].action, FAILURE_ACTION_FREEZE);
  EXPECT_EQ(failures[1].key, 3u);
  EXPECT_EQ(failures[1].action, FAILURE_ACTION_FREEZE);
  // An OR of several fields is zero only when each of them is zero, so one check covers them all.
  EXPECT_EQ(failures[0].reserved | failures[1].reserved, 0u);
  // The record after the two real ones is all zero and marks the end of the table.
  EXPECT_EQ(failures[2].key | failures[2].action | failures[2].reserved, 0u);
}

TEST_F(AltimeterTest, SourcesAndNeedleTable) {
  // The ring has no source for x or y, so it can turn but not shift; the pressure test sees host_x
  // and host_y stay at 0.
  EXPECT_EQ(scale->x_source.token, 0u);
  EXPECT_EQ(scale->x_scale, 0.0);
  EXPECT_EQ(scale->x_callback, nullptr);
  EXPECT_EQ(scale->y_source.token, 0u);
  EXPECT_EQ(scale->y_scale, 0.0);
  EXPECT_EQ(scale->y_callback, nullptr);
  EXPECT_EQ(scale->rotation_source.token, 76u);
  EXPECT_EQ(scale->rotation_scale, 1.0);
  EXPECT_NE(scale->rotation_callback, nullptr);
  // The f suffix matters: 1.1 as a double is a different number from 1.1f, and an exact comparison
  // would fail.
  EXPECT_EQ(scale->texture_scale_x, 1.1f);
  EXPECT_EQ(scale->texture_scale_y, 1.1f);

  const NONLINEARITY* table = hundreds->table;
  ASSERT_NE(table, nullptr);
  // The three pointers read the same token through the same table. What sets them apart is the
  // callback, which picks each pointer's digits out of the altitude.
  for (ELEMENT_NEEDLE* n : {ten_thousands, thousands, hundreds}) {
    SCOPED_TRACE(n->header.bitmap_id);
    EXPECT_EQ(n->source.token, 74u);
    EXPECT_EQ(n->table, table);
    EXPECT_EQ(n->table_count, 2u);
    EXPECT_EQ(n->max_degrees_per_tick, 0);
    EXPECT_NE(n->callback, nullptr);
  }
  EXPECT_NE(ten_thousands->callback, thousands->callback);
  EXPECT_NE(thousands->callback, hundreds->callback);
  // Values 0 and 999 sit one pixel apart on the dial, so a pointer at the end of its range almost
  // meets its starting place.
  EXPECT_EQ(table[0].x, 156);
  EXPECT_EQ(table[0].y, 41);
  EXPECT_EQ(table[0].value, 0.0);
  EXPECT_EQ(table[1].x, 155);
  EXPECT_EQ(table[1].y, 41);
  EXPECT_EQ(table[1].value, 999.0);
}

TEST_F(AltimeterTest, MouseList) {
  const MOUSERECT* m = altimeter->mouse_rects;
  ASSERT_NE(m, nullptr);
  // Boxes inside a parent are measured from that parent's corner. The knob's parent starts at (6,
  // 241), so its halves cover x 6 to 37 and 38 to 69, in rows 241 to 304. The two PARENT_END
  // entries close the knob's parent and then the outer one, and END closes the list.
  const MouseRectWant list[] = {
      {MOUSE_RECT_PARENT, 0, 0, 0, 0, -1, 0xab07, 0, 0, false},
      {MOUSE_RECT_CHILD, 0, 0, 300, 230, 5, 0, 0x20000000, 0, true},
      {MOUSE_RECT_PARENT, 6, 241, 64, 64, -1, 0xab08, 0, 0, false},
      {MOUSE_RECT_CHILD, 0, 0, 32, 64, 2, 0, 0x20200000, 65884, false},
      {MOUSE_RECT_CHILD, 32, 0, 32, 64, 1, 0, 0x20200000, 65883, false},
      {MOUSE_RECT_PARENT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {MOUSE_RECT_PARENT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {MOUSE_RECT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
  };
  expect_mouse_list(m, list);
}

// Results for hundreds, thousands and ten-thousands.
TEST_F(AltimeterTest, PointersSplitTheAltitude) {
  ASSERT_TRUE(host.gauges().install(altimeter));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { double altitude, hundreds, thousands, ten_thousands; };
  // The altitude is first cut to a whole number towards zero, then hundreds = n % 1000, thousands
  // = n / 10 % 1000 and ten-thousands = n / 100. For 12345.7 that gives 345, 1234 % 1000 = 234,
  // and 123. The last one does not wrap, so 100000 yields 1000, past the table's end at 999.
  // Division and remainder also cut towards zero, which is why -1500 gives -500, -150 and -15.
  const Case cases[] = {
      {0, 0, 0, 0},
      {999.9, 999, 99, 9},
      {1000, 0, 100, 10},
      {99999, 999, 999, 999},
      {100000, 0, 0, 1000},
      {-0.5, 0, 0, 0},
      {-1, -1, 0, 0},
      {-1500, -500, -150, -15},
      {-250.9, -250, -25, -2},
      {12345.7, 345, 234, 123},
      // Not a number and values beyond 32 bits count as -2^31.
      {nan, -648, -364, -21474836},
      {1e12, -648, -364, -21474836},
      {-1e12, -648, -364, -21474836},
  };
  for (const Case& c : cases) {
    show(c.altitude, 29.92);
    SCOPED_TRACE(c.altitude);
    EXPECT_EQ(hundreds->host_value, c.hundreds);
    EXPECT_EQ(thousands->host_value, c.thousands);
    EXPECT_EQ(ten_thousands->host_value, c.ten_thousands);
  }
}

TEST_F(AltimeterTest, PressureRingTurnsByHundredthsAbove28_1) {
  ASSERT_TRUE(host.gauges().install(altimeter));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { double pressure, shown; };
  // The ring shows (pressure - 28.1) * 100 with the pressure held within 28.1 to 31.5, so 29.92
  // gives about 182 and everything from 31.5 up gives about 340. The long decimals are the
  // rounding error of exactly that calculation; the same formula rearranged could differ in the
  // last bit.
  const Case cases[] = {
      {28.0999, 0.0},   {28.1, 0.0},     {-INFINITY, 0.0},
      {29.92, 182.00000000000003},       {30.0, 189.99999999999986},
      {31.5, 339.9999999999999},         {40.0, 339.9999999999999}, {INFINITY, 339.9999999999999},
  };
  for (const Case& c : cases) {
    show(0, c.pressure);
    // Comparing bits is stricter than comparing doubles: it would also tell -0.0 from the 0.0
    // expected at the lower limit.
    EXPECT_EQ(std::bit_cast<uint64_t>(scale->host_rotation), std::bit_cast<uint64_t>(c.shown))
        << "pressure " << c.pressure << " shows " << scale->host_rotation;
    EXPECT_EQ(scale->host_x, 0.0);
    EXPECT_EQ(scale->host_y, 0.0);
  }
  // NaN passes through the limits unchanged. It needs its own check because it never compares
  // equal, even to itself.
  show(0, nan);
  EXPECT_TRUE(std::isnan(scale->host_rotation));
}

// Failure keys 7 and 3 freeze the ring and the pointers; another key does not.
TEST_F(AltimeterTest, FailureKeys7And3FreezeRingAndPointers) {
  ASSERT_TRUE(host.gauges().install(altimeter));
  // Keys 7 and 3 are the ones in the gauge's failure table; 8 is the control. The first show sets
  // the values to be held (345, 234, 123), and the second, made with the failure on, would move
  // them to 500, 50 and 5. The pass with key 8 also proves that clearing key 3 lets the gauge move
  // again.
  for (uint32_t key : {7u, 3u, 8u}) {
    SCOPED_TRACE(key);
    host.world().set_failures({});
    show(12345.7, 29.92);
    host.world().set_failure(key, true);
    show(500, 30.0);
    const bool frozen = key != 8;
    EXPECT_EQ(hundreds->host_value, frozen ? 345 : 500);
    EXPECT_EQ(thousands->host_value, frozen ? 234 : 50);
    EXPECT_EQ(ten_thousands->host_value, frozen ? 123 : 5);
    EXPECT_EQ(scale->host_rotation, frozen ? 182.00000000000003 : 189.99999999999986);
    // Freezing must leave the elements visible, with their old values.
    for (ELEMENT_HEADER* e : {&face->header, &scale->header, &hundreds->header}) {
      EXPECT_FALSE(e->host_state & HOST_ELEMENT_HIDDEN);
    }
  }
  host.world().set_failures({});
  show(500, 30.0);
  EXPECT_EQ(hundreds->host_value, 500);
  EXPECT_EQ(scale->host_rotation, 189.99999999999986);
}

using records::at;
using records::before;
using records::Coord;

enum class Answer { Toggle, Down, Up, Nothing };

TEST_F(AltimeterTest, ClicksOnEachBoxAtEveryScale) {
  struct Case { Coord x, y; Answer answer; };
  // The cases pin each edge from both sides. A box includes its starting edge and excludes its far
  // one: x = 38 already belongs to the up half, and x = 300 is outside the click box.
  const Case cases[] = {
      {at(0), at(0), Answer::Toggle},
      {before(300), before(230), Answer::Toggle},
      {at(150), at(100), Answer::Toggle},
      {at(6), at(241), Answer::Down},
      {before(38), before(305), Answer::Down},
      {at(38), at(241), Answer::Up},
      {before(70), before(305), Answer::Up},
      {at(150), at(230), Answer::Nothing},      // rows 230 to 240
      {at(20), before(241), Answer::Nothing},
      {at(300), at(100), Answer::Nothing},      // right of the click box
      {before(6), at(260), Answer::Nothing},    // left of the knob
      {at(70), at(260), Answer::Nothing},       // right of the knob
      {at(20), at(305), Answer::Nothing},       // below the knob
  };
  for (float s : {0.5f, 1.0f, 2.0f}) {
    ASSERT_TRUE(host.gauges().install(altimeter, s));
    panel::Mouse mouse(host);
    for (const Case& c : cases) {
      const int x = c.x.at(s), y = c.y.at(s);
      SCOPED_TRACE(testing::Message() << "scale " << s << " at (" << x << ", " << y << ")");
      host.log().clear();
      // Read before the press, because the click flips it. Toggling points follow one another, so
      // a case may start with the window open or closed, and the checks compare with this value
      // instead of a constant.
      const bool was_open = host.services().window_open(1003);
      mouse.press(altimeter, x, y);
      mouse.release();
      switch (c.answer) {
        case Answer::Toggle:
          // Fatal, because the checks below index calls()[0].
          ASSERT_EQ(mouse.calls().size(), 1u);
          EXPECT_EQ(host.log().window_toggles(), std::vector<uint32_t>{1003});
          EXPECT_NE(host.services().window_open(1003), was_open);
          // The callback returns the new state: 1 when the click opened the window, 0 when it
          // closed it.
          EXPECT_EQ(mouse.calls()[0].result, was_open ? 0 : 1);
          EXPECT_EQ(mouse.calls()[0].click.x, x);  // the box's corner is the gauge's
          EXPECT_EQ(mouse.calls()[0].click.y, y);
          EXPECT_EQ(mouse.calls()[0].click.gauge, altimeter);
          EXPECT_EQ(mouse.calls()[0].mouse_flags, MOUSE_LEFT_SINGLE);
          EXPECT_TRUE(host.log().events().empty());
          break;
        case Answer::Down:
        case Answer::Up:
          // A knob click sends exactly one event with value 0 and never reaches the callback.
          EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>{{c.answer == Answer::Up ? kUp : kDown, 0}}));
          EXPECT_TRUE(mouse.calls().empty());
          EXPECT_TRUE(host.log().window_toggles().empty());
          break;
        case Answer::Nothing:
          EXPECT_TRUE(host.log().events().empty());
          EXPECT_TRUE(mouse.calls().empty());
          EXPECT_TRUE(host.log().window_toggles().empty());
          EXPECT_EQ(host.services().window_open(1003), was_open);
          break;
      }
      // The mouse keeps its own list of calls, which clearing the host's log does not empty. Left
      // over, they would break the next case's count.
      mouse.clear_calls();
    }
    host.gauges().remove(altimeter);
  }
  EXPECT_TRUE(host.log().violations().empty());
}

TEST_F(AltimeterTest, SecondClickClosesWindow1003Again) {
  ASSERT_TRUE(host.gauges().install(altimeter));
  panel::Mouse mouse(host);
  for (int i = 0; i < 4; ++i) {
    mouse.press(altimeter, 100, 100);
    mouse.release();
    // Starting from closed, clicks 0 and 2 open the window and clicks 1 and 3 close it.
    EXPECT_EQ(host.services().window_open(1003), i % 2 == 0);
  }
  ASSERT_EQ(mouse.calls().size(), 4u);
  EXPECT_EQ(mouse.calls()[0].result, 1);
  EXPECT_EQ(mouse.calls()[1].result, 0);
  // The round brackets make four elements of 1003; braces would make a list of the two numbers 4
  // and 1003.
  EXPECT_EQ(host.log().window_toggles(), (std::vector<uint32_t>(4, 1003)));
}

// Held, the knob repeats (on the mouse's schedule), one step a repeat
// either way; the click box does not repeat.
TEST_F(AltimeterTest, KnobRepeatsWhileHeld) {
  ASSERT_TRUE(host.gauges().install(altimeter));
  host.world().write(token::altimeter_setting, 29.92);
  panel::Mouse mouse(host);
  mouse.press(altimeter, 50, 260);
  host.clock().tick(1.0);
  mouse.release();
  // The number of repeats depends on the mouse's schedule, so it is measured here and reused
  // instead of being written as a constant.
  const size_t held = host.log().events().size();
  EXPECT_GT(held, 1u);
  EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>(held, {kUp, 0})));
  // The expected value is itself a rounded sum and product, hence the tolerance.
  EXPECT_NEAR(host.world().vars().get(token::altimeter_setting), 29.92 + 0.01 * static_cast<double>(held), 1e-9);

  host.log().clear();
  mouse.press(altimeter, 10, 260);
  host.clock().tick(1.0);
  mouse.release();
  EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>(held, {kDown, 0})));
  // Holding the other half for the same time takes the same number of steps back. The match can be
  // exact because each step lands on the double nearest to a hundredth, leaving no drift.
  EXPECT_EQ(host.world().vars().get(token::altimeter_setting), 29.92);

  host.log().clear();
  mouse.press(altimeter, 100, 100);
  host.clock().tick(1.0);
  mouse.release();
  EXPECT_EQ(mouse.calls().size(), 1u);
  EXPECT_EQ(host.log().window_toggles().size(), 1u);
}

// The knob steps the setting by 0.01 and keeps it within 28.1 to 31.5; each
// value is the double nearest to its hundredths, and the ring follows it.
TEST_F(AltimeterTest, KnobStepsThePressureSettingWithinItsRange) {
  ASSERT_TRUE(host.gauges().install(altimeter));
  struct Case { double start; int x; int clicks; double end; };
  const int up = 50, down = 10;
  // The setting is limited both before and after a step. From 40.0, one step down gives 31.49: the
  // value is first brought to 31.5, then lowered. Likewise 0.0 becomes 28.1 and then 28.11. From
  // 31.49, three steps up stop at 31.5.
  const Case cases[] = {
      {29.92, up, 1, 29.93},  {29.92, down, 2, 29.90}, {29.92, up, 30, 30.22},
      {31.49, up, 3, 31.5},   {28.11, down, 3, 28.1},  {28.1, up, 1, 28.11},
      {40.0, down, 1, 31.49}, {0.0, up, 1, 28.11},
  };
  panel::Mouse mouse(host);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.x == up ? " up " : " down ") << c.clicks);
    host.world().write(token::altimeter_setting, c.start);
    for (int i = 0; i < c.clicks; ++i) {
      mouse.press(altimeter, c.x, 260);
      mouse.release();
    }
    EXPECT_EQ(host.world().vars().get(token::altimeter_setting), c.end);
    // The clicks change the setting at once, but the ring's value is read after a frame has run.
    host.clock().tick();
    EXPECT_EQ(scale->host_rotation, (c.end - 28.1) * 100.0);
  }
}

TEST_F(AltimeterTest, CursorAndHelpAtPoints) {
  struct Case { int x, y; int32_t cursor; uint32_t help; };
  // The last two points lie between or beside the boxes. No cursor applies there, yet the outer
  // parent's help still answers; on the knob, its own parent's help takes over.
  const Case cases[] = {
      {150, 100, CURSOR_HAND, 0xab07},
      {20, 260, CURSOR_DOWN_ARROW, 0xab08},
      {60, 260, CURSOR_UP_ARROW, 0xab08},
      {150, 235, CURSOR_NONE, 0xab07},
      {200, 290, CURSOR_NONE, 0xab07},
  };
  for (float s : {1.0f, 2.0f}) {
    ASSERT_TRUE(host.gauges().install(altimeter, s));
    for (const Case& c : cases) {
      const panel::MouseHit hit = panel::hit_test(altimeter, static_cast<int>(c.x * s), static_cast<int>(c.y * s));
      EXPECT_EQ(hit.cursor, c.cursor) << "(" << c.x << ", " << c.y << ") scale " << s;
      EXPECT_EQ(hit.help_id, c.help) << "(" << c.x << ", " << c.y << ") scale " << s;
    }
    host.gauges().remove(altimeter);
  }
}

}  // namespace
