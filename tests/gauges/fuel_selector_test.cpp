// "Fuel_Selector" through the real DLL: its records, the picture each state
// shows, the event each click sends, and four clicks round the dial through
// the host: click, event, token 307, picture.
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "gauge_records.h"
#include "mouse_list.h"
#include "render/render.h"
#include "input/mouse.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;

constexpr uint32_t kSelector = token::fuel_selector;
// Event 65955 + k sets the state to k.
constexpr uint32_t kToOff = 65955, kToBoth = 65956, kToLeft = 65957, kToRight = 65958;

class FuelSelectorTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    selector = gauge("Fuel_Selector");
    ASSERT_NE(selector, nullptr);
    face = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(selector->element_list[0]);
    ASSERT_NE(face->header.children, nullptr);
    pointer = reinterpret_cast<ELEMENT_ICON*>(face->header.children[0]);
  }

  // The host's state for the selector: the four bytes of an integer.
  void set_state(uint32_t n) { world.write_raw(kSelector, VAR_VALUE{.u32 = n}); }
  uint32_t state() { return world.vars().raw(kSelector).u32; }

  GAUGEHDR* selector = nullptr;
  ELEMENT_STATIC_IMAGE* face = nullptr;
  ELEMENT_ICON* pointer = nullptr;
};

TEST_F(FuelSelectorTest, Records) {
  EXPECT_EQ(host.module().gauge(3), selector);
  EXPECT_EQ(selector->design_width, 50u);
  EXPECT_EQ(selector->callback, nullptr);
  records::expect_elements(selector, {{&face->header, ELEMENT_TYPE_STATIC_IMAGE, 8448, 0, 0, 0, 0, 0x11},
                                      {&pointer->header, ELEMENT_TYPE_ICON, 8448, 0, 0, 0, 0, 0x3}});
  EXPECT_EQ(face->header.children[1], nullptr);
  EXPECT_EQ(pointer->header.children, nullptr);
  EXPECT_EQ(face->header.failures, nullptr);
  EXPECT_EQ(pointer->header.failures, nullptr);
  EXPECT_EQ(pointer->source.token, kSelector);
  EXPECT_EQ(pointer->switch_type, 0u);
  EXPECT_EQ(pointer->switch_word, 3u);
  EXPECT_EQ(pointer->picture_count, 4);
  EXPECT_EQ(pointer->scale, 0.0);
  EXPECT_EQ(pointer->offset, 0.0);
  EXPECT_NE(pointer->callback, nullptr);
  const MouseRectWant mouse_list[] = {
      {MOUSE_RECT_PARENT, 0, 0, 0, 0, -1, 0xab2d},
      {MOUSE_RECT_CHILD, 0, 0, 39, 48, CURSOR_HAND, 0, MOUSE_LEFT_SINGLE, 0, true},
      {MOUSE_RECT_PARENT_END},
      {MOUSE_RECT_END},
  };
  expect_mouse_list(selector->mouse_rects, mouse_list);
}

// Image and click event by state; the state is the first four bytes of the
// value read unsigned, whatever the other four hold.
TEST_F(FuelSelectorTest, PictureAndEventByState) {
  struct Case { uint32_t n; double image; uint32_t event; };
  const Case cases[] = {{0, 0, kToLeft},          {1, 2, kToRight},         {2, 1, kToBoth},
                        {3, 3, kToOff},           {4, 2, kToBoth},          {0xFFFFFFFF, 2, kToBoth},
                        {0x80000000, 2, kToBoth}, {0x7FFFFFFF, 2, kToBoth}, {256, 2, kToBoth}};
  ASSERT_TRUE(host.gauges().install(selector));
  panel::Mouse mouse(host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    for (uint32_t high : {0u, 0xFFFFFFFFu}) {
      pointer->source.value.u32 = c.n;
      reinterpret_cast<uint32_t*>(pointer->source.value.bytes)[1] = high;
      EXPECT_EQ(std::bit_cast<uint64_t>(pointer->callback(pointer)), std::bit_cast<uint64_t>(c.image));
    }
    set_state(c.n);
    host.clock().tick();
    EXPECT_EQ(pointer->host_index, static_cast<int32_t>(c.image));
    host.log().clear();
    mouse.press(selector, 10, 10);
    mouse.release();
    EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>{{c.event, 0}}));
    ASSERT_EQ(mouse.calls().size(), 1u);
    EXPECT_EQ(mouse.calls()[0].result, 1);
    mouse.clear_calls();
  }
  // Seeded random states follow the same table: the four positions, and B
  // for every other.
  std::mt19937 random(307);
  for (int i = 0; i < 2000; ++i) {
    const uint32_t n = i % 4 == 0 ? random() % 8 : static_cast<uint32_t>(random());
    pointer->source.value.u32 = n;
    const double image = n == 0 ? 0.0 : n == 1 ? 2.0 : n == 2 ? 1.0 : n == 3 ? 3.0 : 2.0;
    ASSERT_EQ(std::bit_cast<uint64_t>(pointer->callback(pointer)), std::bit_cast<uint64_t>(image)) << n;
    set_state(n);
    host.log().clear();
    mouse.press(selector, 10, 10);
    mouse.release();
    const uint32_t event = n == 0 ? kToLeft : n == 1 ? kToRight : n == 3 ? kToOff : kToBoth;
    ASSERT_EQ(host.log().events(), (std::vector<panel::KeyEvent>{{event, 0}})) << n;
  }
  EXPECT_TRUE(host.log().violations().empty());
}

// From OFF, four clicks, each followed by an update, go L, B, R and back to
// OFF; the host sets token 307 from each event and the picture follows.
TEST_F(FuelSelectorTest, FourClicksRoundTheDial) {
  struct Step { uint32_t event, state; int32_t image; };
  const Step steps[] = {{kToLeft, 2, 1}, {kToBoth, 1, 2}, {kToRight, 3, 3}, {kToOff, 0, 0}};
  for (float s : {1.0f, 2.0f}) {
    SCOPED_TRACE(testing::Message() << "scale " << s);
    ASSERT_TRUE(host.gauges().install(selector, s));
    set_state(0);
    host.clock().tick();
    EXPECT_EQ(pointer->host_index, 0);
    panel::Mouse mouse(host);
    for (const Step& step : steps) {
      host.log().clear();
      mouse.press(selector, static_cast<int>(20 * s), static_cast<int>(30 * s));
      mouse.release();
      EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>{{step.event, 0}}));
      EXPECT_EQ(state(), step.state);
      EXPECT_EQ(world.vars().storage(kSelector), panel::sim::Storage::Int32);
      host.clock().tick();
      EXPECT_EQ(pointer->host_index, step.image);
      // The render shows the selected image wherever that image is drawn.
      panel::Renderer renderer(host);
      const panel::Canvas c = renderer.render(selector, 1.0);
      const panel::Picture* p = renderer.bitmaps().get(8448 + step.image);
      ASSERT_NE(p, nullptr);
      int differing = 0;
      for (int y = 0; y < p->height; ++y) {
        for (int x = 0; x < p->width; ++x) {
          if (p->at(x, y).a != 0 && !(c.at(x, y) == p->at(x, y))) ++differing;
        }
      }
      EXPECT_EQ(differing, 0) << "image " << step.image;
    }
    host.gauges().remove(selector);
  }
}

// Each click reads the state afresh: two clicks within one update send the
// same event while the host has not changed the state, and follow it when
// it has.
TEST_F(FuelSelectorTest, EachClickReadsTheStateAfresh) {
  ASSERT_TRUE(host.gauges().install(selector));
  panel::Mouse mouse(host);
  set_state(3);
  mouse.press(selector, 5, 5);
  mouse.release();
  set_state(3);  // as if the host had not applied the event yet
  mouse.press(selector, 5, 5);
  mouse.release();
  set_state(1);
  mouse.press(selector, 5, 5);
  mouse.release();
  EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>{{kToOff, 0}, {kToOff, 0}, {kToRight, 0}}));
}

// The click box covers x 0 to 38 and y 0 to 47 at every display scale, the
// four rows below the picture included.
TEST_F(FuelSelectorTest, ClickBox) {
  using records::at, records::before;
  struct Case { records::Coord x, y; bool answers; };
  const Case cases[] = {{at(0), at(0), true},     {before(39), before(48), true}, {at(20), at(44), true},
                        {at(39), at(20), false}, {at(20), at(48), false}};
  for (float s : {0.5f, 1.0f, 2.0f}) {
    ASSERT_TRUE(host.gauges().install(selector, s));
    for (const Case& c : cases) {
      const int x = c.x.at(s), y = c.y.at(s);
      const panel::MouseHit hit = panel::hit_test(selector, x, y);
      SCOPED_TRACE(testing::Message() << "scale " << s << " at (" << x << ", " << y << ")");
      EXPECT_EQ(hit.child != nullptr, c.answers);
      EXPECT_EQ(hit.cursor, c.answers ? CURSOR_HAND : CURSOR_NONE);
      EXPECT_EQ(hit.help_id, 0xab2du);
    }
    host.gauges().remove(selector);
  }
}

}  // namespace
