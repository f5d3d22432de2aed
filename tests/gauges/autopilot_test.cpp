// "RadioAP2" through the real DLL: its records, the lamps of its buttons and
// rockers, and the roll knob controller as exact traces of the calls it
// makes into the host (lookups and events, in order), with the bank set by
// the test before each update.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "input/mouse.h"
#include "render/render.h"
#include "gauge_probes.h"
#include "mouse_list.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;

constexpr uint32_t kBank = token::bank;
constexpr uint32_t kAutopilot = token::autopilot_engaged;
constexpr uint32_t kRoll = veldan::event::autopilot_roll_command;
constexpr uint32_t kHold = veldan::event::attitude_hold;
constexpr uint32_t kDisengage = veldan::event::autopilot_disengage;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- The trace of the module's calls into the host ----------------------------

// One call the module made: a lookup of a token, or an event with its value.
struct Call {
  enum Kind { Lookup, Event } kind;
  uint32_t id;
  int32_t value;
  bool operator==(const Call&) const = default;
};
void PrintTo(const Call& c, std::ostream* os) {
  if (c.kind == Call::Lookup) {
    *os << "lookup(" << c.id << ")";
  } else {
    *os << "event(" << c.id << ", " << c.value << ")";
  }
}
Call lookup(uint32_t token) { return {Call::Lookup, token, 0}; }
Call event(uint32_t id, int32_t value) { return {Call::Event, id, value}; }
using Trace = std::vector<Call>;

// The host's service table with lookup_var and trigger_key_event recorded
// before they reach the host's own entries; every other slot is the host's.
Trace* g_trace = nullptr;
HOST_ENTRY g_host_lookup = nullptr;
HOST_ENTRY g_host_event = nullptr;

void HOST_CALL recorded_lookup(MODULE_VAR* var) {
  g_trace->push_back(lookup(var->token));
  reinterpret_cast<LOOKUP_VAR>(g_host_lookup)(var);
}
void HOST_CALL recorded_event(uint32_t id, int32_t value) {
  g_trace->push_back(event(id, value));
  reinterpret_cast<TRIGGER_KEY_EVENT>(g_host_event)(id, value);
}

// The knob's four functions, in the order of the mouse list.
enum Action { Left, Centre, Pull, Right };
const char* const kActionNames[] = {"left", "centre", "pull", "right"};

// The panel loaded and installed, the recording entries in the host's table.
class AutopilotTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    panel = gauge("RadioAP2");
    ASSERT_NE(panel, nullptr);
    face = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(panel->element_list[0]);
    for (int i = 0; i < 8; ++i) icons[i] = reinterpret_cast<ELEMENT_ICON*>(face->header.children[i]);
    knob = icons[0];
    for (int i = 0; i < 4; ++i) actions[i] = panel->mouse_rects[21 + i].action.function;
    ASSERT_TRUE(host.gauges().install(panel));
    g_host_lookup = panel::LoadedModule::set_service(SLOT_LOOKUP_VAR, reinterpret_cast<HOST_ENTRY>(recorded_lookup));
    g_host_event = panel::LoadedModule::set_service(SLOT_TRIGGER_KEY_EVENT, reinterpret_cast<HOST_ENTRY>(recorded_event));
    g_trace = &trace;
  }
  void TearDown() override {
    EXPECT_TRUE(host.log().violations().empty());
    panel::LoadedModule::set_service(SLOT_LOOKUP_VAR, g_host_lookup);
    panel::LoadedModule::set_service(SLOT_TRIGGER_KEY_EVENT, g_host_event);
    g_trace = nullptr;
    ModuleTest::TearDown();
  }

  void set(uint32_t token, double value) { world.write(token, value); }
  double get(uint32_t token) { return world.vars().get(token); }

  // One call of the gauge callback at pre-update with the bank and the
  // autopilot as given; what the module called.
  Trace update(double bank, double autopilot = 1.0) {
    set(kBank, bank);
    set(kAutopilot, autopilot);
    trace.clear();
    panel->callback(panel, PANEL_SERVICE_PRE_UPDATE, 0);
    return trace;
  }
  // The knob function called as the host calls it; what the module called.
  Trace act(Action a) {
    trace.clear();
    MOUSE_CLICK click{.x = 3, .y = 4, .gauge = panel};
    EXPECT_EQ(actions[a](&click, MOUSE_LEFT_SINGLE), 0) << kActionNames[a];
    return trace;
  }
  // The knob position the picture shows.
  double knob_image() { return knob->callback(knob); }

  GAUGEHDR* panel = nullptr;
  ELEMENT_STATIC_IMAGE* face = nullptr;
  ELEMENT_ICON* icons[8] = {};
  ELEMENT_ICON* knob = nullptr;
  MOUSE_FUNCTION actions[4] = {};
  Trace trace;
};

// An update that only looks: the two lookups and nothing sent.
const Trace kIdle = {lookup(kBank), lookup(kAutopilot)};
// An update that sends a command.
Trace sends(int32_t command) { return {lookup(kBank), lookup(kAutopilot), event(kRoll, command)}; }

// --- Records -----------------------------------------------------------------------

TEST_F(AutopilotTest, HeaderAndElementTree) {
  EXPECT_EQ(host.module().gauge(13), panel);
  EXPECT_EQ(panel->design_width, 368u);
  EXPECT_NE(panel->callback, nullptr);
  EXPECT_EQ(panel->user_data, 0u);
  EXPECT_EQ(face->header.element_type, ELEMENT_TYPE_STATIC_IMAGE);
  EXPECT_EQ(face->header.bitmap_id, 384);
  EXPECT_EQ(face->header.position_x, 0);
  EXPECT_EQ(face->header.position_y, 0);
  EXPECT_EQ(face->header.image_flags, 0x1u);
  EXPECT_EQ(face->header.gauge, panel);
  EXPECT_EQ(face->header.failures, nullptr);
  EXPECT_EQ(face->header.special_flags, 0u);
  EXPECT_EQ(face->header.children[8], nullptr);

  struct Want { int32_t bitmap, count, x, y; uint32_t token; };
  const Want tree[] = {
      {401, 3, 137, 63, 0},  {386, 1, 99, 35, 106},  {386, 1, 133, 35, 112}, {386, 1, 167, 35, 105},
      {386, 1, 234, 35, 113}, {387, 1, 83, 94, 103}, {388, 1, 267, 94, 848}, {386, 1, 201, 35, 114},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 2);
    const ELEMENT_ICON* e = icons[i];
    EXPECT_EQ(e->header.element_type, ELEMENT_TYPE_ICON);
    EXPECT_EQ(e->header.bitmap_id, tree[i].bitmap);
    EXPECT_EQ(e->picture_count, tree[i].count);
    EXPECT_EQ(e->header.position_x, tree[i].x);
    EXPECT_EQ(e->header.position_y, tree[i].y);
    EXPECT_EQ(e->header.offset_x, 0);
    EXPECT_EQ(e->header.offset_y, 0);
    EXPECT_EQ(e->source.token, tree[i].token);
    EXPECT_EQ(e->header.image_flags, 0x3u);
    EXPECT_EQ(e->header.special_flags, 0u);
    EXPECT_EQ(e->header.gauge, panel);
    EXPECT_EQ(e->header.children, nullptr);
    EXPECT_EQ(e->header.failures, nullptr);
    EXPECT_EQ(e->switch_type, 0u);
    EXPECT_EQ(e->switch_word, 0u);
    EXPECT_EQ(e->scale, 0.0);
    EXPECT_EQ(e->offset, 0.0);
    EXPECT_NE(e->callback, nullptr);
  }
  // One lamp callback for the six plain controls, another for HI SENS, a third for the knob.
  for (int i = 2; i < 7; ++i) EXPECT_EQ(icons[i]->callback, icons[1]->callback);
  EXPECT_NE(icons[7]->callback, icons[1]->callback);
  EXPECT_NE(knob->callback, icons[1]->callback);
  EXPECT_NE(knob->callback, icons[7]->callback);
}

TEST_F(AutopilotTest, MouseList) {
  const MOUSERECT* m = panel->mouse_rects;
  constexpr uint32_t P = MOUSE_RECT_PARENT, C = MOUSE_RECT_CHILD, E = MOUSE_RECT_PARENT_END;
  constexpr uint32_t L = MOUSE_LEFT_SINGLE;
  const MouseRectWant list[] = {
      {P, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {P, 99, 34, 34, 25, -1, 0xad87, 0, 0, false},  {C, 0, 0, 33, 24, 5, 0, L, 65798, false},
      {E, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {P, 134, 34, 34, 25, -1, 0xad83, 0, 0, false}, {C, 0, 0, 33, 24, 5, 0, L, 65724, false},
      {E, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {P, 168, 34, 34, 25, -1, 0xad85, 0, 0, false}, {C, 0, 0, 33, 24, 5, 0, L, 65729, false},
      {E, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {P, 234, 34, 34, 25, -1, 0xad82, 0, 0, false}, {C, 0, 0, 33, 24, 5, 0, L, 65728, false},
      {E, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {P, 78, 91, 23, 37, -1, 0xab0e, 0, 0, false},  {C, 0, 0, 22, 36, 5, 0, L, 65580, false},
      {E, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {P, 262, 92, 23, 37, -1, 0xab4d, 0, 0, false}, {C, 0, 0, 22, 36, 5, 0, L, 66375, false},
      {E, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {C, 201, 35, 34, 25, 5, 0, L, 65793, false},
      {P, 137, 65, 92, 100, -1, 0, 0, 0, false},
      {C, 0, 10, 20, 80, 3, 0, L, 0, true},          {C, 30, 10, 25, 35, 5, 0, L, 0, true},
      {C, 30, 50, 25, 35, 7, 0, L, 0, true},         {C, 70, 10, 20, 80, 4, 0, L, 0, true},
      {E, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {E, 0, 0, 0, 0, -1, 0, 0, 0, false},
      {MOUSE_RECT_END, 0, 0, 0, 0, -1, 0, 0, 0, false},
  };
  static_assert(std::size(list) == 28);
  expect_mouse_list(m, list);
  // Four different functions on the knob.
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(actions[i], actions[j]);
  }
}

// --- Lamps ---------------------------------------------------------------------------

// The lamps' callbacks at their edges, bit for bit: six show their
// variable less one (a lit lamp's 1 is image 0), the seventh (icon 9) turns
// 1 into -1 and a zero of either sign into +0 and passes anything else;
// a not-a-number keeps its payload (quieted, as every result returned on
// the x87 stack is).
TEST_F(AutopilotTest, LampCallbacksAtTheirEdges) {
  using probe::from_bits;
  const double payload = from_bits(0xfff8dead0000beef), signalling = from_bits(0x7ff0000000000001);
  const double above_one = std::nextafter(1.0, 2.0), max = std::numeric_limits<double>::max();
  struct Case { double v, lamp, inverted; };
  const Case cases[] = {
      {0.0, -1.0, 0.0},         {-0.0, -1.0, 0.0},        {1.0, 0.0, -1.0},
      {2.0, 1.0, 2.0},          {0.5, -0.5, 0.5},         {-1.0, -2.0, -1.0},
      {above_one, 0x1p-52, above_one},                    {5e-324, -1.0, 5e-324},
      {max, max, max},          {-max, -max, -max},       {kInf, kInf, kInf},
      {-kInf, -kInf, -kInf},    {kNaN, kNaN, kNaN},       {payload, payload, payload},
      {signalling, signalling, signalling},
  };
  for (const Case& c : cases) {
    for (int i = 1; i < 8; ++i) {
      icons[i]->source.value.d = c.v;
      EXPECT_TRUE(probe::same_bits(c.v, icons[i]->callback(icons[i]), i == 7 ? c.inverted : c.lamp)) << "icon " << i + 2;
    }
  }
  // The knob's picture reads nothing from its element.
  knob->source.value.d = 7.0;
  EXPECT_EQ(std::bit_cast<uint64_t>(knob_image()), std::bit_cast<uint64_t>(1.0));
}

// Each control as the host draws it for its variable at 0, 1, 2, 0.5 and 1.5: the
// image index the update leaves, and the pixels of the control's box,
// which are the pressed picture's where it is drawn and the face's where not.
TEST_F(AutopilotTest, EachControlsPictureFollowsItsVariable) {
  panel::Renderer renderer(host);
  const panel::Picture* face_picture = renderer.bitmaps().get(384);
  ASSERT_NE(face_picture, nullptr);
  struct Control { const char* name; int icon; uint32_t token; bool inverted; };
  const Control controls[] = {
      {"HDG SEL", 1, 106, false}, {"NAV INT", 2, 112, false}, {"NAV TRK", 3, 105, false},
      {"BACK CRS", 4, 113, false}, {"A/P", 5, 103, false},    {"NAV", 6, 848, false},
      {"HI SENS", 7, 114, true},
  };
  for (const Control& c : controls) {
    for (double v : {0.0, 1.0, 2.0, 0.5, 1.5}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << v);
      for (const Control& other : controls) set(other.token, other.inverted ? 1.0 : 0.0);
      set(c.token, v);
      host.clock().tick();
      const ELEMENT_ICON* e = icons[c.icon];
      // An index that is not a whole number names no image.
      const double result = c.inverted ? (v == 1.0 ? -1.0 : v) : v - 1.0;
      const int32_t index = result == std::trunc(result) ? static_cast<int32_t>(result) : -1;
      EXPECT_EQ(e->host_index, index);
      const bool drawn = index == 0;
      const panel::Picture* pressed = renderer.bitmaps().get(e->header.bitmap_id);
      ASSERT_NE(pressed, nullptr);
      const panel::Canvas canvas = renderer.render(panel, 1.0);
      int differing = 0;
      for (int y = 1; y + 1 < pressed->height; ++y) {
        for (int x = 1; x + 1 < pressed->width; ++x) {
          const int gx = e->header.position_x + x, gy = e->header.position_y + y;
          const panel::Rgba want = drawn ? pressed->at(x, y) : face_picture->at(gx, gy);
          const panel::Rgba got = canvas.at(gx, gy);
          if (got.r != want.r || got.g != want.g || got.b != want.b) ++differing;
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

// Each control's rectangle, clicked through the host's mouse at the middle
// of its box: the help id shown there, the event the host sends and what the
// event does to the world, and the picture that follows at the next frame.
TEST_F(AutopilotTest, EachControlsRectangleSendsItsEventAndTheHostActsOnIt) {
  panel::Mouse mouse(host);
  struct Control { const char* name; int x, y; uint32_t help, event, token; int icon; bool inverted; };
  const Control controls[] = {
      {"HDG SEL", 115, 45, 0xad87, 65798, 106, 1, false}, {"NAV INT", 150, 45, 0xad83, 65724, 112, 2, false},
      {"NAV TRK", 184, 45, 0xad85, 65729, 105, 3, false}, {"BACK CRS", 250, 45, 0xad82, 65728, 113, 4, false},
      {"A/P", 88, 108, 0xab0e, 65580, 103, 5, false},     {"NAV", 272, 110, 0xab4d, 66375, 848, 6, false},
      {"HI SENS", 217, 47, 0, 65793, 114, 7, true},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(panel::sim::find_event(c.event), nullptr);
    // From 0 to 1 and back; a value that is not 1 is off and comes on.
    for (auto [before, after] : {std::pair{0.0, 1.0}, {1.0, 0.0}, {2.0, 1.0}, {kNaN, 1.0}}) {
      set(c.token, before);
      host.log().clear();
      const panel::MouseHit hit = mouse.press(panel, c.x, c.y);
      mouse.release();
      EXPECT_EQ(hit.help_id, c.help);
      EXPECT_EQ(hit.cursor, CURSOR_HAND);
      EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>{{c.event, 0}}));
      EXPECT_EQ(get(c.token), after) << "from " << before;
      host.clock().tick();
      EXPECT_EQ(icons[c.icon]->host_index == 0, (after == 1.0) != c.inverted);
    }
  }
  EXPECT_TRUE(mouse.calls().empty());
  // Where HI SENS and BACK CRS share the column x 234, BACK CRS comes first in the list.
  host.log().clear();
  mouse.press(panel, 234, 40);
  mouse.release();
  EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>{{65728, 0}}));
}

// The knob's four rectangles, clicked through the host's mouse: the function
// each calls, what the module sends, and the pull disengaging the autopilot
// in the world.
TEST_F(AutopilotTest, KnobRectanglesTurnAndPullTheKnob) {
  panel::Mouse mouse(host);
  struct Click { const char* name; int x, y; int32_t cursor; double image; Trace sent; double autopilot_after; };
  const Click clicks[] = {
      {"left flank", 146, 115, CURSOR_LEFT_ARROW, 0, {event(kHold, 1)}, 1.0},
      {"upper half", 179, 92, CURSOR_HAND, 1, {event(kRoll, 0), event(kHold, 1)}, 1.0},
      {"right flank", 216, 115, CURSOR_RIGHT_ARROW, 2, {event(kHold, 1)}, 1.0},
      {"lower half", 179, 132, CURSOR_GRAB, 1, {lookup(kAutopilot), event(kDisengage, 1)}, 0.0},
      {"lower half, autopilot off", 179, 132, CURSOR_GRAB, 1, {lookup(kAutopilot)}, 0.0},
  };
  set(kAutopilot, 1.0);
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.name);
    trace.clear();
    const panel::MouseHit hit = mouse.press(panel, c.x, c.y);
    mouse.release();
    EXPECT_EQ(hit.cursor, c.cursor);
    EXPECT_EQ(hit.help_id, 0u);
    ASSERT_FALSE(mouse.calls().empty());
    EXPECT_EQ(mouse.calls().back().result, 0);
    EXPECT_EQ(trace, c.sent);
    EXPECT_EQ(get(kAutopilot), c.autopilot_after);
    host.clock().tick();
    EXPECT_EQ(knob->host_index, c.image);
  }
  // The attitude-hold request is known to the host and changes no token the panel shows.
  EXPECT_NE(panel::sim::find_event(kHold), nullptr);
  set(kAutopilot, 1.0);
  host.services().send_event(host.module(), kHold, 1);
  EXPECT_EQ(get(kAutopilot), 1.0);
  // Between the four, no rectangle answers.
  mouse.clear_calls();
  trace.clear();
  mouse.press(panel, 161, 115);
  mouse.release();
  EXPECT_TRUE(mouse.calls().empty());
  EXPECT_TRUE(trace.empty());
}

// --- The roll knob controller ------------------------------------------------------

TEST_F(AutopilotTest, AtLoadTheKnobIsCentredAndUpdatesOnlyLook) {
  EXPECT_EQ(knob_image(), 1.0);
  host.clock().tick();
  EXPECT_EQ(knob->host_index, 1);
  for (double autopilot : {1.0, 0.0}) {
    for (double bank : {0.0, 25.0, -25.0, kNaN}) EXPECT_EQ(update(bank, autopilot), kIdle);
  }
}

TEST_F(AutopilotTest, OnlyThePreUpdateServiceRunsTheController) {
  act(Left);
  for (int32_t service : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1, 0x106, INT32_MIN}) {
    trace.clear();
    panel->callback(panel, service, 0xffffffffu);
    EXPECT_TRUE(trace.empty()) << "service " << service;
  }
  EXPECT_EQ(update(0.0), sends(6144));
}

// The frames of the capture at L, through the host's frames: one pre-update
// per frame, the command chosen from this frame's bank sent with the next.
TEST_F(AutopilotTest, CaptureAtLeftFrameByFrame) {
  set(kAutopilot, 1.0);
  act(Left);
  struct Frame { double bank; int32_t sent; };
  const Frame frames[] = {{0, 6144}, {12, 6144}, {21, 6144}, {23, 512}, {21.5, 0}, {19.8, 512}, {20, 1024},
                          {20, 1024}, {22, 1024}, {22.5, 512}, {-5, 0}, {kNaN, 1024}};
  for (const Frame& f : frames) {
    set(kBank, f.bank);
    trace.clear();
    host.clock().tick();
    EXPECT_EQ(trace, sends(f.sent)) << "bank " << f.bank;
    EXPECT_EQ(knob->host_index, 0);
  }
}

// The same at R, where the band holds with -256.
TEST_F(AutopilotTest, CaptureAtRightFrameByFrame) {
  act(Right);
  struct Frame { double bank; int32_t sent; };
  const Frame frames[] = {{0, -6144}, {-12, -6144}, {-21, -6144}, {-23, -256}, {-21.5, 0}, {-19.8, -256},
                          {-20, -1024}, {-22, -1024}, {-22.5, -256}, {5, 0}, {-kInf, -1024}, {kInf, 0}};
  for (const Frame& f : frames) EXPECT_EQ(update(f.bank), sends(f.sent)) << "bank " << f.bank;
}

TEST_F(AutopilotTest, CommandGoesOutSignExtended) {
  act(Right);
  host.log().clear();
  update(0.0);
  update(-21.0);
  update(-21.0);
  ASSERT_EQ(host.log().events().size(), 3u);
  for (const panel::KeyEvent& e : host.log().events()) EXPECT_EQ(e.event, kRoll);
  EXPECT_EQ(static_cast<uint32_t>(host.log().events()[0].value), 0xffffe800u);
  EXPECT_EQ(static_cast<uint32_t>(host.log().events()[2].value), 0xffffff00u);
}

struct BandCase { const char* what; Action knob; std::vector<double> banks; std::vector<int32_t> sent; };

TEST_F(AutopilotTest, BandEdges) {
  const BandCase cases[] = {
      {"exactly 20 after the latch keeps the command", Left, {21, 20, 20}, {6144, 512, 512}},
      {"exactly 22 gives 512", Left, {21, 23, 22, 0}, {6144, 512, 0, 512}},
      {"exactly -20 after the latch keeps the command", Right, {-21, -20, -20}, {-6144, -256, -256}},
      {"exactly -22 gives -256", Right, {-21, -23, -22, 0}, {-6144, -256, 0, -256}},
      {"a jump past 22 latches and selects 0 at once", Left, {10, 30, 30}, {6144, 6144, 0}},
      {"a jump past -22 latches and selects 0 at once", Right, {-10, -30, -30}, {-6144, -6144, 0}},
      {"falling back below 20 gives 1024, never less", Left, {21, 0, -90, -kInf}, {6144, 512, 1024, 1024}},
      {"rising back above -20 gives -1024", Right, {-21, 0, 90, kInf}, {-6144, -256, -1024, -1024}},
      {"before the latch the knob's command goes out whatever the bank", Left, {20, -50, 19.99, kNaN},
       {6144, 6144, 6144, 6144}},
      {"before the latch at R likewise", Right, {-20, 50, kInf, -19.99}, {-6144, -6144, -6144, -6144}},
      {"just past 20 latches", Left, {std::nextafter(20.0, 21.0), 0}, {6144, 512}},
      {"NaN after the latch changes nothing", Left, {21, kNaN, -kNaN, 5}, {6144, 512, 512, 512}},
      {"a bank past 20 the wrong way never latches at R", Right, {25, 25, 0}, {-6144, -6144, -6144}},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.what);
    act(c.knob);
    for (size_t i = 0; i < c.banks.size(); ++i) {
      EXPECT_EQ(update(c.banks[i]), sends(c.sent[i])) << "update " << i + 1 << " bank " << c.banks[i];
    }
  }
}

TEST_F(AutopilotTest, AutopilotMustBeExactlyOne) {
  act(Left);
  for (double off : {0.0, 0.5, 2.0, -1.0, std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), kNaN, kInf}) {
    EXPECT_EQ(update(25.0, off), kIdle) << off;
  }
  // Nothing changed while off: the full command goes out and, the latch
  // still clear, a bank short of 20 keeps it.
  EXPECT_EQ(update(0.0, 1.0), sends(6144));
  EXPECT_EQ(update(0.0, 1.0), sends(6144));
}

// The hold event at the click; no command until the autopilot is exactly 1.
TEST_F(AutopilotTest, LeftWithTheAutopilotOffWaitsForIt) {
  set(kAutopilot, 0.0);
  EXPECT_EQ(act(Left), Trace{event(kHold, 1)});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(update(0.0, 0.0), kIdle);
  EXPECT_EQ(update(0.0, 1.0), sends(6144));
}

// A state of the knob, reached through the module's own functions.
struct KnobState { int mode; bool latch; };

TEST_F(AutopilotTest, KnobActionsFromEveryState) {
  // Start states: centred; L or R fresh; L or R latched in the band.
  const KnobState starts[] = {{1, false}, {0, false}, {2, false}, {0, true}, {2, true}};
  for (const KnobState& s : starts) {
    for (double autopilot : {1.0, 0.0}) {
      for (Action a : {Left, Centre, Pull, Right}) {
        SCOPED_TRACE(testing::Message() << "mode " << s.mode << " latch " << s.latch << " autopilot " << autopilot
                                        << ", " << kActionNames[a]);
        // The start state: a knob action, then for a latch one update past 20.
        act(s.mode == 2 ? Right : Left);
        if (s.latch) update(s.mode == 2 ? -21.0 : 21.0);
        if (s.mode == 1) act(Centre);
        ASSERT_EQ(knob_image(), s.mode);

        set(kAutopilot, autopilot);
        Trace want;
        if (a == Left || a == Right) want = {event(kHold, 1)};
        if (a == Centre) want = {event(kRoll, 0), event(kHold, 1)};
        if (a == Pull) want = autopilot == 1.0 ? Trace{lookup(kAutopilot), event(kDisengage, 1)}
                                               : Trace{lookup(kAutopilot)};
        EXPECT_EQ(act(a), want);

        // The position the action leaves, its command and a clear latch: at L
        // or R the stored command goes out (a NaN bank changes nothing), then
        // a bank short of 20 keeps it, which it would not with the latch set.
        const int mode = a == Left ? 0 : a == Right ? 2 : 1;
        EXPECT_EQ(knob_image(), mode);
        if (mode == 1) {
          EXPECT_EQ(update(25.0), kIdle);
          EXPECT_EQ(update(-25.0), kIdle);
        } else {
          const int32_t command = mode == 0 ? 6144 : -6144;
          EXPECT_EQ(update(kNaN), sends(command));
          EXPECT_EQ(update(mode == 0 ? 19.0 : -19.0), sends(command));
          EXPECT_EQ(update(0.0), sends(command));
        }
      }
    }
  }
}

TEST_F(AutopilotTest, TurningStraightFromLeftToRightCapturesAfresh) {
  act(Left);
  EXPECT_EQ(update(21.0), sends(6144));
  EXPECT_EQ(update(21.0), sends(512));
  act(Right);
  EXPECT_EQ(update(21.0), sends(-6144));
  EXPECT_EQ(update(-19.0), sends(-6144));  // not latched yet: -19 leaves the full command
  EXPECT_EQ(update(-21.0), sends(-6144));
  EXPECT_EQ(update(-21.0), sends(-256));
  act(Left);
  EXPECT_EQ(update(-21.0), sends(6144));
  EXPECT_EQ(update(19.0), sends(6144));
}

TEST_F(AutopilotTest, KillAndReinstallKeepTheState) {
  act(Left);
  update(21.0);  // latched, 512 stored
  host.gauges().remove(panel);
  EXPECT_TRUE(host.gauges().installed().empty());
  ASSERT_TRUE(host.gauges().install(panel));
  host.clock().tick();
  EXPECT_EQ(knob->host_index, 0);
  EXPECT_EQ(update(0.0), sends(512));
  EXPECT_EQ(update(19.0), sends(1024));  // the latch survived too
  host.gauges().remove(panel);
  host.gauges().remove(panel);
  ASSERT_TRUE(host.gauges().install(panel));
  ASSERT_TRUE(host.gauges().install(panel));
  EXPECT_EQ(update(19.0), sends(1024));
  EXPECT_EQ(knob_image(), 0.0);

  // Unloading the module ends its state; loaded again it starts centred.
  host.module().unload();
  std::string error;
  ASSERT_TRUE(host.module().load(module_path(), &error)) << error;
  panel = gauge("RadioAP2");
  ASSERT_TRUE(host.gauges().install(panel));
  knob = reinterpret_cast<ELEMENT_ICON*>(panel->element_list[0]->children[0]);
  EXPECT_EQ(knob_image(), 1.0);
  EXPECT_EQ(update(21.0), kIdle);
}

// The controller against its steps, on a long seeded run of knob actions
// and updates with every kind of bank and autopilot value.
TEST_F(AutopilotTest, ControllerMatchesItsStepsOnARandomRun) {
  struct Reference {
    int8_t mode = 1;
    int16_t command = 0;
    uint8_t latch = 0;
  } r;
  std::mt19937 rng(20261224);
  const double banks[] = {0.0, -0.0, 20.0, -20.0, 22.0, -22.0, std::nextafter(20.0, 0.0), std::nextafter(20.0, 99.0),
                          std::nextafter(-20.0, 0.0), std::nextafter(-20.0, -99.0), std::nextafter(22.0, 99.0),
                          std::nextafter(-22.0, -99.0), kNaN, -kNaN, kInf, -kInf, 1e308, -1e308};
  const double autopilots[] = {1.0, 1.0, 1.0, 0.0, 0.5, 2.0, kNaN, -1.0};
  std::uniform_real_distribution<double> around(-30.0, 30.0);
  for (int step = 0; step < 20000; ++step) {
    const unsigned pick = rng() % 100;
    Trace want;
    Trace got;
    if (pick < 8) {
      const Action a = static_cast<Action>(rng() % 4);
      const double autopilot = autopilots[rng() % std::size(autopilots)];
      set(kAutopilot, autopilot);
      switch (a) {
        case Left:
          r.command = 6144, want.push_back(event(kHold, 1)), r.latch = 0, r.mode = 0;
          break;
        case Centre:
          want = {event(kRoll, 0), event(kHold, 1)}, r.command = 0, r.latch = 0, r.mode = 1;
          break;
        case Pull:
          want.push_back(lookup(kAutopilot));
          if (autopilot == 1.0) want.push_back(event(kDisengage, 1));
          r.command = 0, r.latch = 0, r.mode = 1;
          break;
        case Right:
          r.command = -6144, want.push_back(event(kHold, 1)), r.latch = 0, r.mode = 2;
          break;
      }
      got = act(a);
    } else {
      const double b = rng() % 3 ? around(rng) : banks[rng() % std::size(banks)];
      const double autopilot = autopilots[rng() % std::size(autopilots)];
      want = kIdle;
      const bool on = autopilot == 1.0;
      if (r.mode == 2 && on) {
        want.push_back(event(kRoll, r.command));
        if (b < -20) r.latch = 1;
        if (b < -20 && r.latch == 1) r.command = -256;
        if (b > -20 && r.latch == 1) r.command = -1024;
        if (b < -22 && r.latch == 1) r.command = 0;
      }
      if (r.mode == 0 && on) {
        want.push_back(event(kRoll, r.command));
        if (b > 20) r.latch = 1;
        if (b > 20 && r.latch == 1) r.command = 512;
        if (b < 20 && r.latch == 1) r.command = 1024;
        if (b > 22 && r.latch == 1) r.command = 0;
      }
      got = update(b, autopilot);
    }
    ASSERT_EQ(got, want) << "step " << step;
    ASSERT_EQ(knob_image(), r.mode) << "step " << step;
  }
}

}  // namespace
