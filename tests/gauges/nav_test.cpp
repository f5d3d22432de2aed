// "vor1", "vor2" and "Adf" through the real DLL: their records, every value
// callback bit for bit against its steps (edge cases and seeded random
// inputs), the windows as the host shows them, failures, the knobs, and the
// bars and the bearing pointer as drawn at three display scales.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "gauge_probes.h"
#include "gauge_records.h"
#include "input/mouse.h"
#include "mouse_list.h"
#include "nav_support.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// The steps each callback is built to, written out.
double bar_limit(double v) {
  if (v > 1.0) v = 1.0;
  if (-1.0 > v) v = -1.0;
  return v;
}
double adf_bearing(double v) { return v - 90.0; }
double vor1_to_from_ref(VAR_VALUE to_from, double nav_select) {
  if (nav_select != 0.0) return 2.0;
  int32_t t;
  std::memcpy(&t, to_from.bytes, 4);
  return t == 1 ? 0.0 : t == 2 ? 1.0 : 2.0;
}
double vor1_gs_flag_ref(double gs, double nav_select) {
  if (nav_select != 0.0) return 0.0;
  return gs != 0.0 ? 1.0 : 0.0;
}
double vor2_to_from_ref(VAR_VALUE v) {
  uint16_t t;
  std::memcpy(&t, v.bytes, 2);
  return t == 1 ? 0.0 : t == 2 ? 1.0 : t == 0 ? 2.0 : -1.0;
}

VAR_VALUE raw_of(uint64_t b) {
  VAR_VALUE v;
  std::memcpy(v.bytes, &b, 8);
  return v;
}
VAR_VALUE raw_double(double d) {
  VAR_VALUE v{};
  v.d = d;
  return v;
}

// The tokens lookup_var was called with, in order, while one is alive.
class LookupRecorder {
 public:
  LookupRecorder() {
    recorder_ = this;
    original_ = panel::LoadedModule::set_service(SLOT_LOOKUP_VAR, reinterpret_cast<HOST_ENTRY>(record));
  }
  ~LookupRecorder() {
    panel::LoadedModule::set_service(SLOT_LOOKUP_VAR, original_);
    recorder_ = nullptr;
  }
  std::vector<uint32_t> tokens;

 private:
  static void HOST_CALL record(MODULE_VAR* var) {
    recorder_->tokens.push_back(var->token);
    reinterpret_cast<LOOKUP_VAR>(recorder_->original_)(var);
  }
  static inline LookupRecorder* recorder_ = nullptr;
  HOST_ENTRY original_;
};

using NavTest = NavGaugesTest;

// --- Records -----------------------------------------------------------------------

TEST_F(NavTest, HeadersAndElementChains) {
  struct Header { GAUGEHDR* g; size_t index; };
  for (const Header& h : {Header{vor1, 10}, Header{vor2, 11}, Header{adf, 12}}) {
    SCOPED_TRACE(h.g->name);
    EXPECT_EQ(host.module().gauge(h.index), h.g);
    EXPECT_EQ(h.g->version, 800u);
    EXPECT_EQ(h.g->design_width, 302u);
    EXPECT_EQ(h.g->callback, nullptr);
    EXPECT_EQ(h.g->user_data, 0u);
  }

  const FAILURE_RECORD* f1 = vor1_course->header.failures;
  const FAILURE_RECORD* f2 = vor2_course->header.failures;
  const FAILURE_RECORD* fa = adf_pointer->header.failures;
  records::expect_elements(vor1, {
      {vor1_chain[0], ELEMENT_TYPE_STATIC_IMAGE, 9984, 0, 0, 0, 0, 0x4001},
      {vor1_chain[1], ELEMENT_TYPE_SPRITE, 9993, 16, 16, 150, 150, 0x83},
      {vor1_chain[2], ELEMENT_TYPE_ICON, 9987, 136, 197, 0, 0, 0x4003},
      {vor1_chain[3], ELEMENT_TYPE_ICON, 9991, 190, 124, 0, 0, 0x4003},
      {vor1_chain[4], ELEMENT_TYPE_NEEDLE, 9985, 147, 50, -25, 5, 0x4003},
      {vor1_chain[5], ELEMENT_TYPE_NEEDLE, 9985, 55, 151, -10, 6, 0x4003},
  });
  records::expect_elements(vor2, {
      {vor2_chain[0], ELEMENT_TYPE_STATIC_IMAGE, 352, 0, 0, 0, 0, 0x4001},
      {vor2_chain[1], ELEMENT_TYPE_SPRITE, 360, 18, 16, 150, 150, 0x83},
      {vor2_chain[2], ELEMENT_TYPE_ICON, 356, 179, 139, 0, 0, 0x4003},
      {vor2_chain[3], ELEMENT_TYPE_NEEDLE, 354, 149, 50, -25, 5, 0x4003},
      {vor2_chain[4], ELEMENT_TYPE_STATIC_IMAGE, 353, 141, 55, 0, 0, 0x4001},
  });
  records::expect_elements(adf, {
      {adf_chain[0], ELEMENT_TYPE_STATIC_IMAGE, 12592, 0, 0, 0, 0, 0x4003},
      {adf_chain[1], ELEMENT_TYPE_SPRITE, 12596, 15, 14, 150, 150, 0x4083},
      {adf_chain[2], ELEMENT_TYPE_NEEDLE, 12594, 150, 150, 89, 7, 0x4002},
      {adf_chain[3], ELEMENT_TYPE_STATIC_IMAGE, 12593, 0, 0, 0, 0, 0x4003},
  });
  // One list for the windows and bars of each gauge; none on faces, cards,
  // the course index and the overlay; each chain ends with its last element.
  struct Lists { const std::vector<ELEMENT_HEADER*>& chain; std::vector<const FAILURE_RECORD*> want; };
  for (const Lists& l : {Lists{vor1_chain, {nullptr, nullptr, f1, f1, f1, f1}},
                         Lists{vor2_chain, {nullptr, nullptr, f2, f2, nullptr}},
                         Lists{adf_chain, {nullptr, nullptr, fa, nullptr}}}) {
    for (size_t i = 0; i < l.chain.size(); ++i) {
      EXPECT_EQ(l.chain[i]->failures, l.want[i]) << l.chain[i]->bitmap_id;
      EXPECT_EQ(l.chain[i]->reserved, 0u);
    }
    EXPECT_EQ(l.chain.back()->children, nullptr);
  }
  records::expect_failures(f1, {{20, FAILURE_ACTION_ZERO}, {21, FAILURE_ACTION_ZERO}, {14, FAILURE_ACTION_ZERO}});
  records::expect_failures(f2, {{20, FAILURE_ACTION_ZERO}, {15, FAILURE_ACTION_ZERO}});
  records::expect_failures(fa, {{20, FAILURE_ACTION_ZERO}, {21, FAILURE_ACTION_ZERO}, {5, FAILURE_ACTION_ZERO}});
}

TEST_F(NavTest, SourcesTablesAndCallbacks) {
  struct Card { ELEMENT_SPRITE* s; uint32_t token; };
  for (const Card& c : {Card{sprite(vor1_chain[1]), 854}, Card{sprite(vor2_chain[1]), 54},
                        Card{sprite(adf_chain[1]), 22}}) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(c.s->x_source.token, 0u);
    EXPECT_EQ(c.s->x_scale, 0.0);
    EXPECT_EQ(c.s->x_callback, nullptr);
    EXPECT_EQ(c.s->y_source.token, 0u);
    EXPECT_EQ(c.s->y_scale, 0.0);
    EXPECT_EQ(c.s->y_callback, nullptr);
    EXPECT_EQ(c.s->rotation_source.token, c.token);
    EXPECT_EQ(c.s->rotation_scale, 1.0);
    EXPECT_EQ(c.s->rotation_callback, nullptr);
    EXPECT_EQ(c.s->texture_scale_x, 0.95f);
    EXPECT_EQ(c.s->texture_scale_y, 0.95f);
  }

  struct Icon { ELEMENT_ICON* e; uint32_t token; int32_t images; };
  for (const Icon& i : {Icon{vor1_to_from, 853, 3}, Icon{vor1_gs, 852, 2}, Icon{vor2_to_from, 52, 3}}) {
    SCOPED_TRACE(i.token);
    EXPECT_EQ(i.e->source.token, i.token);
    EXPECT_EQ(i.e->picture_count, i.images);
    EXPECT_EQ(i.e->switch_type | i.e->switch_word, 0u);
    EXPECT_EQ(i.e->scale, 0.0);
    EXPECT_EQ(i.e->offset, 0.0);
    EXPECT_NE(i.e->callback, nullptr);
  }
  EXPECT_NE(vor1_to_from->callback, vor1_gs->callback);

  struct Point { int32_t x, y; double value; };
  struct Needle { ELEMENT_NEEDLE* e; uint32_t token; int32_t max_degrees; bool callback; std::vector<Point> table; };
  const Needle needles[] = {
      {vor1_course, 849, 6, true, {{232, 190, 1.0}, {147, 200, 0.0}, {57, 190, -1.0}}},
      {vor1_glide_slope, 850, 6, true, {{215, 93, -1.0}, {220, 151, 0.0}, {213, 205, 1.0}}},
      {vor2_course, 50, 6, false, {{210, 192, 127.0}, {149, 200, 0.0}, {78, 192, -128.0}}},
      {adf_pointer, 39, 0, true, {}},
  };
  for (const Needle& n : needles) {
    SCOPED_TRACE(n.token);
    EXPECT_EQ(n.e->source.token, n.token);
    EXPECT_EQ(n.e->max_degrees_per_tick, n.max_degrees);
    EXPECT_EQ(n.e->callback != nullptr, n.callback);
    EXPECT_EQ(n.e->table_count, n.table.size());
    EXPECT_EQ(n.e->table == nullptr, n.table.empty());
    for (size_t i = 0; i < n.table.size() && n.e->table; ++i) {
      EXPECT_EQ(n.e->table[i].x, n.table[i].x);
      EXPECT_EQ(n.e->table[i].y, n.table[i].y);
      EXPECT_EQ(n.e->table[i].value, n.table[i].value);
    }
  }
  // Two functions with the same rule.
  EXPECT_NE(vor1_course->callback, vor1_glide_slope->callback);
}

// The three knobs' lists: the gauge's parent, the knob's parent, its two
// halves, the two parent ends and the end.
struct Knob {
  const char* gauge;
  int32_t x;  // the knob parent's left edge
  uint32_t left_event, right_event;
  uint32_t help, knob_help;
};
constexpr Knob kKnobs[] = {
    {"vor1", 2, 65662, 65663, 0xab72, 0xab73},
    {"vor2", 2, 65664, 65665, 0xab74, 0xab75},
    {"Adf", 3, 65882, 65881, 0xab00, 0xab01},
};

TEST_F(NavTest, MouseLists) {
  for (const Knob& k : kKnobs) {
    SCOPED_TRACE(k.gauge);
    const MOUSERECT* m = host.module().find_gauge(k.gauge)->mouse_rects;
    ASSERT_NE(m, nullptr);
    const MouseRectWant list[] = {
        {.type = MOUSE_RECT_PARENT, .help = k.help},
        {.type = MOUSE_RECT_PARENT, .x = k.x, .y = 232, .w = 64, .h = 64, .help = k.knob_help},
        {.type = MOUSE_RECT_CHILD, .w = 32, .h = 64, .cursor = CURSOR_DOWN_ARROW, .flags = 0x20200000,
         .event = k.left_event},
        {.type = MOUSE_RECT_CHILD, .x = 32, .w = 32, .h = 64, .cursor = CURSOR_UP_ARROW, .flags = 0x20200000,
         .event = k.right_event},
        {.type = MOUSE_RECT_PARENT_END},
        {.type = MOUSE_RECT_PARENT_END},
        {.type = MOUSE_RECT_END},
    };
    expect_mouse_list(m, list);
  }
}

// --- Callbacks, bit for bit --------------------------------------------------------------

TEST_F(NavTest, BarsAndBearingPointerFollowTheirStepsBitForBit) {
  const struct { double in, out; } course_cases[] = {
      {0.5, 0.5}, {1.5, 1.0}, {-3.0, -1.0}, {1.0, 1.0}, {-1.0, -1.0}, {kInf, 1.0}, {-kInf, -1.0}, {-0.0, -0.0}};
  for (ELEMENT_NEEDLE* bar : {vor1_course, vor1_glide_slope}) {
    for (const auto& c : course_cases) {
      bar->source.value.d = c.in;
      EXPECT_EQ(bits(bar->callback(bar)), bits(c.out)) << c.in;
    }
    bar->source.value.d = kNaN;
    EXPECT_TRUE(std::isnan(bar->callback(bar)));
  }
  const struct { double in, out; } adf_cases[] = {
      {0, -90.0}, {90, 0.0}, {180, 90.0}, {360, 270.0}, {-45, -135.0}, {450, 360.0}};
  for (const auto& c : adf_cases) {
    adf_pointer->source.value.d = c.in;
    EXPECT_EQ(bits(adf_pointer->callback(adf_pointer)), bits(c.out)) << c.in;
  }

  for (double v : probe::probe_inputs({1.0, 0.0, 90.0, 1000.0}, 1000.0)) {
    for (ELEMENT_NEEDLE* bar : {vor1_course, vor1_glide_slope}) {
      bar->source.value.d = v;
      ASSERT_TRUE(probe::same_bits(v, bar->callback(bar), bar_limit(v)));
    }
    adf_pointer->source.value.d = v;
    ASSERT_TRUE(probe::same_bits(v, adf_pointer->callback(adf_pointer), adf_bearing(v)));
  }
}

// The window callbacks read their own variables through lookup_var (43, 831,
// 848 and 44, 848, in that order, at every call) and ignore the element.
TEST_F(NavTest, Vor1WindowsRefreshTheirVariablesInOrderAtEveryCall) {
  host.world().write(43, 2);
  host.world().write(848, 0);
  vor1_to_from->source.value.d = 1.0;  // the element's own source changes nothing
  {
    LookupRecorder lookups;
    EXPECT_EQ(vor1_to_from->callback(vor1_to_from), 1.0);
    host.world().write(43, 1);
    EXPECT_EQ(vor1_to_from->callback(vor1_to_from), 0.0);
    EXPECT_EQ(lookups.tokens, (std::vector<uint32_t>{43, 831, 848, 43, 831, 848}));
  }
  {
    LookupRecorder lookups;
    host.world().write(44, 1);
    EXPECT_EQ(vor1_gs->callback(vor1_gs), 1.0);
    host.world().write(848, 1);
    EXPECT_EQ(vor1_gs->callback(vor1_gs), 0.0);
    EXPECT_EQ(lookups.tokens, (std::vector<uint32_t>{44, 848, 44, 848}));
  }
  EXPECT_TRUE(host.log().violations().empty());
}

TEST_F(NavTest, WindowCallbacksMatchTheirStepsOnEveryInput) {
  std::mt19937_64 rng(0x544f46);
  const std::vector<double> doubles = probe::probe_inputs({0.0, 1.0}, 2.0);
  // Token 43 as the host stores it, and with every other byte set.
  std::vector<uint64_t> to_from_bits = {0, 1, 2, 3, 0xFFFFFFFF, 0xFFFFFFFF00000001, 0x0000000100000002,
                                        0x10001, 0x10002, 0x8000000000000000, bits(1.0), bits(2.0)};
  for (int i = 0; i < 3000; ++i) to_from_bits.push_back(i % 2 ? rng() : (rng() & 0xFFFFFFFF00000000) | (rng() % 4));

  for (size_t i = 0; i < to_from_bits.size(); ++i) {
    const VAR_VALUE to_from = raw_of(to_from_bits[i]);
    const double nav_select = i < 20 ? (i % 2 ? 0.0 : -0.0) : doubles[i % doubles.size()];
    const double gs = doubles[(i * 7 + 3) % doubles.size()];
    host.world().write_raw(token::nav1_to_from, to_from);
    host.world().write_raw(token::nav1_signal_strength, raw_double(doubles[(i * 13 + 5) % doubles.size()]));
    host.world().write_raw(token::nav_source, raw_double(nav_select));
    host.world().write_raw(token::nav1_glide_slope_received, raw_double(gs));
    ASSERT_EQ(bits(vor1_to_from->callback(vor1_to_from)), bits(vor1_to_from_ref(to_from, nav_select)))
        << std::hex << to_from_bits[i] << " 848 " << bits(nav_select);
    ASSERT_EQ(bits(vor1_gs->callback(vor1_gs)), bits(vor1_gs_flag_ref(gs, nav_select)))
        << std::hex << bits(gs) << " 848 " << bits(nav_select);
    vor2_to_from->source.value = to_from;
    ASSERT_EQ(bits(vor2_to_from->callback(vor2_to_from)), bits(vor2_to_from_ref(to_from))) << std::hex
                                                                                          << to_from_bits[i];
  }
}

// --- As the host shows them ------------------------------------------------------------------

TEST_F(NavTest, WindowStatesAndStripedFlags) {
  ASSERT_TRUE(host.gauges().install(vor1));
  ASSERT_TRUE(host.gauges().install(vor2));
  const VAR_VALUE raw_65537 = raw_of(0x10001);
  struct Case { double nav_select; VAR_VALUE to_from; double gs; int32_t to_from_image, gs_image; };
  const Case cases[] = {
      {0, raw_of(1), 1, 0, 1},                    // TO, GS plate
      {0, raw_of(2), 0, 1, 0},                    // FROM, striped flag
      {0, raw_of(0), 1, 2, 1},                    // no signal: the flag
      {0, raw_of(3), kNaN, 2, 1},                 // any other state: the flag
      {0, raw_of(0xFFFFFFFF), 0, 2, 0},           // -1
      {0, raw_of(0xABCDEF0000000001), 1, 0, 1},  // the upper four bytes are not read
      {0, raw_65537, 1, 2, 1},                    // 32 bits are: 65537 is not TO
      {-0.0, raw_of(1), 1, 0, 1},                 // minus zero is zero
      {1, raw_of(1), 1, 2, 0},                    // NAV select: both striped flags
      {1, raw_of(2), 0, 2, 0},
      {kNaN, raw_of(1), 1, 2, 0},
      {-kInf, raw_of(2), 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "848 " << c.nav_select << " 43 " << std::hex << c.to_from.u32);
    host.world().write_raw(token::nav_source, raw_double(c.nav_select));
    host.world().write_raw(token::nav1_to_from, c.to_from);
    host.world().write(token::nav1_glide_slope_received, c.gs);
    host.clock().tick();
    EXPECT_EQ(vor1_to_from->host_index, c.to_from_image);
    EXPECT_EQ(vor1_gs->host_index, c.gs_image);
  }

  // Token 52: only its first two bytes; an unknown state shows no image.
  struct Case2 { uint64_t raw; int32_t image; };
  const Case2 cases2[] = {{1, 0}, {2, 1}, {0, 2}, {3, -1}, {0x10001, 0}, {0xFFFFFFFFFFFF0002, 1},
                          {0x12340000, 2}, {0xFFFF, -1}};
  for (const Case2& c : cases2) {
    host.world().write_raw(token::nav2_to_from, raw_of(c.raw));
    host.world().write_raw(token::nav_source, raw_double(1.0));  // no bearing on the second indicator
    host.clock().tick();
    EXPECT_EQ(vor2_to_from->host_index, c.image) << std::hex << c.raw;
  }
  // Stored by the host as a 16-bit integer, 65537 keeps only its low half too.
  host.world().write(52, 65537);
  host.clock().tick();
  EXPECT_EQ(vor2_to_from->host_index, 0);
}

// Each failure key of a gauge's list sets its bars and pointer to zero and
// its windows to what they show for a zero source (the second indicator's
// its flag; the first's read their own variables, which only the receivers
// change: their failures are in nav_flight_test.cpp); the face and the card
// are drawn as ever; another key changes nothing.
TEST_F(NavTest, FailuresZeroWindowsBarsAndPointer) {
  for (GAUGEHDR* g : {vor1, vor2, adf}) ASSERT_TRUE(host.gauges().install(g));
  struct Case { uint32_t key; bool vor1_zero, vor2_zero, adf_zero; };
  const Case cases[] = {{20, true, true, true}, {21, true, false, true}, {14, true, false, false},
                        {15, false, true, false}, {5, false, false, true}, {7, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    host.world().set_failures({c.key});
    // The instruments' own tokens, written over what the receivers made of the failure.
    host.world().write(token::nav1_course_deviation, 0.5);
    host.world().write(token::nav1_glide_slope_deviation, -0.5);
    host.world().write(43, 2);
    host.world().write(44, 1);
    host.world().write(50, 64);
    host.world().write(52, 2);
    host.world().write(39, 45);
    host.world().write(854, 30);
    host.world().write(54, 40);
    host.world().write(22, token::nav2_course_deviation);
    host.clock().tick();
    EXPECT_EQ(vor1_course->host_value, c.vor1_zero ? 0.0 : 0.5);
    EXPECT_EQ(vor1_glide_slope->host_value, c.vor1_zero ? 0.0 : -0.5);
    EXPECT_EQ(vor1_to_from->host_index, 1);
    EXPECT_EQ(vor1_gs->host_index, 1);
    EXPECT_EQ(vor2_course->host_value, c.vor2_zero ? 0.0 : 64.0);
    EXPECT_EQ(vor2_to_from->host_index, c.vor2_zero ? 2 : 1);
    EXPECT_EQ(adf_pointer->host_value, c.adf_zero ? 0.0 : -45.0);
    EXPECT_EQ(sprite(vor1_chain[1])->host_rotation, 30.0);
    EXPECT_EQ(sprite(vor2_chain[1])->host_rotation, 40.0);
    EXPECT_EQ(sprite(adf_chain[1])->host_rotation, 50.0);
  }
}

// The second indicator's bar takes token 50 through its table unchanged.
TEST_F(NavTest, Vor2BarIsNotLimited) {
  ASSERT_TRUE(host.gauges().install(vor2));
  const NONLINEARITY* t = vor2_course->table;
  for (double v : {127.0, -128.0, 0.0, 300.0, -1000.0}) {
    host.gauges().remove(vor2);
    ASSERT_TRUE(host.gauges().install(vor2));  // the first update turns the bar at once
    host.world().write(token::nav2_course_deviation, v);
    host.clock().tick();
    EXPECT_EQ(vor2_course->host_value, v);
    const double end = v >= 127.0 ? t[0].host_angle : v <= -128.0 ? t[2].host_angle : t[1].host_angle;
    EXPECT_NEAR(vor2_course->host_angle, end, 1e-9) << v;
  }
  EXPECT_NEAR(t[1].host_angle, 90.0, 1e-9);  // straight down
}

// --- Knobs --------------------------------------------------------------------------------

// A point in displayed pixels at scale s, placed by a design edge.
int at(int edge, double s) { return static_cast<int>(std::ceil(edge * s)); }
int before(int edge, double s) { return at(edge, s) - 1; }

TEST_F(NavTest, KnobHalvesSendTheirEventsAtEveryScale) {
  for (const Knob& k : kKnobs) {
    GAUGEHDR* g = host.module().find_gauge(k.gauge);
    for (double s : {0.5, 1.0, 2.0}) {
      ASSERT_TRUE(host.gauges().install(g, static_cast<float>(s)));
      panel::Mouse mouse(host);
      struct Case { int x, y; uint32_t event; };
      const Case cases[] = {
          {at(k.x, s), at(232, s), k.left_event},
          {before(k.x + 32, s), before(296, s), k.left_event},
          {at(k.x + 32, s), at(232, s), k.right_event},
          {before(k.x + 64, s), before(296, s), k.right_event},
          {before(k.x, s), at(260, s), 0},
          {at(k.x + 64, s), at(260, s), 0},
          {at(k.x + 10, s), before(232, s), 0},
          {at(150, s), at(150, s), 0},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << k.gauge << " scale " << s << " at (" << c.x << ", " << c.y << ")");
        host.log().clear();
        mouse.press(g, c.x, c.y);
        mouse.release();
        if (c.event) {
          EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>{{c.event, 0}}));
        } else {
          EXPECT_TRUE(host.log().events().empty());
        }
        EXPECT_TRUE(mouse.calls().empty());
        const panel::MouseHit hit = panel::hit_test(g, c.x, c.y);
        EXPECT_EQ(hit.help_id, c.event ? k.knob_help : k.help);
      }
      host.gauges().remove(g);
    }
  }
}

// Held, a half repeats (on the mouse's schedule), sending its own event each time.
TEST_F(NavTest, KnobsRepeatWhileHeld) {
  for (const Knob& k : kKnobs) {
    SCOPED_TRACE(k.gauge);
    GAUGEHDR* g = host.module().find_gauge(k.gauge);
    ASSERT_TRUE(host.gauges().install(g));
    panel::Mouse mouse(host);
    host.log().clear();
    mouse.press(g, k.x + 48, 260);
    host.clock().tick(1.0);
    mouse.release();
    const size_t held = host.log().events().size();
    EXPECT_GT(held, 1u);
    EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>(held, {k.right_event, 0})));
    host.log().clear();
    mouse.press(g, k.x + 10, 260);
    host.clock().tick(1.0);
    mouse.release();
    EXPECT_EQ(host.log().events(), (std::vector<panel::KeyEvent>(held, {k.left_event, 0})));
    EXPECT_TRUE(mouse.calls().empty());
    host.gauges().remove(g);
  }
}

// --- Drawn -------------------------------------------------------------------------------------

// The angle clockwise from +x at which a point of the face lies from the position.
class NavRenderTest : public NavTest {
 protected:
  void show(GAUGEHDR* g, double s, std::initializer_list<std::pair<uint32_t, double>> values) {
    host.gauges().remove(g);
    ASSERT_TRUE(host.gauges().install(g, static_cast<float>(s)));
    for (auto [token, value] : values) host.world().write(token, value);
    host.clock().tick();  // the first update puts every needle where its value says
  }
};

// The course bars swing their lower ends toward the table's points, the
// glide slope bar its right end; between points, in proportion.
TEST_F(NavRenderTest, BarsPointWhereTheirTablesSay) {
  const double down1 = angle_to(147, 200, 147, 50), right1 = angle_to(232, 190, 147, 50),
               left1 = angle_to(57, 190, 147, 50);
  const double gs_up = angle_to(215, 93, 55, 151) - 360.0, gs_mid = angle_to(220, 151, 55, 151),
               gs_down = angle_to(213, 205, 55, 151);
  const double down2 = angle_to(149, 200, 149, 50), right2 = angle_to(210, 192, 149, 50),
               left2 = angle_to(78, 192, 149, 50);
  struct Case { GAUGEHDR* g; ELEMENT_NEEDLE* n; uint32_t token; double value, angle; };
  const Case cases[] = {
      {vor1, vor1_course, 849, 0.0, down1},
      {vor1, vor1_course, 849, 1.0, right1},
      {vor1, vor1_course, 849, -1.0, left1},
      {vor1, vor1_course, 849, 0.5, (down1 + right1) / 2},
      {vor1, vor1_course, 849, 7.0, right1},  // limited to full scale
      {vor1, vor1_glide_slope, 850, 0.0, gs_mid},
      {vor1, vor1_glide_slope, 850, -1.0, gs_up},
      {vor1, vor1_glide_slope, 850, 1.0, gs_down},
      {vor1, vor1_glide_slope, 850, -0.5, (gs_up + gs_mid) / 2},
      {vor2, vor2_course, 50, 0.0, down2},
      {vor2, vor2_course, 50, 127.0, right2},
      {vor2, vor2_course, 50, -128.0, left2},
      {vor2, vor2_course, 50, -64.0, (down2 + left2) / 2},
  };
  for (double s : {0.5, 1.0, 2.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.g->name << " token " << c.token << " = " << c.value << " scale " << s);
      // The other bar of the first indicator stands clear of the one measured.
      show(c.g, s,
           {{c.token, c.value},
            {c.token == token::nav1_course_deviation ? token::nav1_glide_slope_deviation : token::nav1_course_deviation,
             c.token == token::nav1_course_deviation ? 1.0 : -1.0}});
      const double drawn = drawn_axis(c.g, c.n, s);
      EXPECT_LT(angle_gap(drawn, c.angle), s < 1 ? 1.5 : 1.0) << "drawn at " << drawn << ", wanted " << c.angle;
    }
  }
}

// The ADF's pointer head points at the bearing, clockwise from the top.
TEST_F(NavRenderTest, BearingPointerPointsAtTheBearing) {
  for (double s : {0.5, 1.0, 2.0}) {
    for (double bearing : {0.0, 45.0, 90.0, 200.0, 315.0, 405.0}) {
      SCOPED_TRACE(testing::Message() << "bearing " << bearing << " scale " << s);
      show(adf, s, {{token::adf_relative_bearing, bearing}, {token::adf_card, 0.0}});
      const double drawn = drawn_axis(adf, adf_pointer, s);
      EXPECT_LT(angle_gap(drawn, bearing - 90.0), 1.0) << "drawn at " << drawn;
    }
  }
}

}  // namespace
