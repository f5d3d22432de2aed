// "Temperature" through the real DLL: its records, the text and value of the
// temperature callback bit for bit (its limits, the unit choice, a value that
// is not a number), the unit sign, the failure that hides both, and the three
// characters drawn inside their box.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "gauge_probes.h"
#include "gauge_records.h"
#include "mouse_list.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;

using probe::same_bits;

constexpr uint32_t kTemperature = 350, kUnit = 335;

struct Shown {
  std::string text;
  double value;
};

// The text and value by the gauge's own steps: Celsius from the source, in
// Fahrenheit when the unit is 0, limited to -99 .. 999, three characters;
// a temperature that is not a number reads "---".
Shown temperature_reference(double source, double unit) {
  double t = source * 256.0;
  if (unit == 0.0) {
    t = t * 9.0;
    t = t / 5.0;
    t = t + 32.0;
  }
  if (t > 999.0) {
    t = 999.0;
  } else if (t < -99.0) {
    t = -99.0;
  }
  if (std::isnan(t)) return {"---", t};
  char text[16];
  std::snprintf(text, sizeof text, "%3d", static_cast<int>(t));
  return {text, t};
}

class TemperatureTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    temperature = gauge("Temperature");
    ASSERT_NE(temperature, nullptr);
    face = reinterpret_cast<ELEMENT_STATIC_IMAGE*>(temperature->element_list[0]);
    ASSERT_NE(face->header.children, nullptr);
    text = reinterpret_cast<ELEMENT_STRING*>(face->header.children[0]);
    unit = reinterpret_cast<ELEMENT_ICON*>(face->header.children[1]);
  }

  void show(double source, double unit_value) {
    world.write(kTemperature, source);
    world.write(kUnit, unit_value);
    host.clock().tick();
  }

  GAUGEHDR* temperature = nullptr;
  ELEMENT_STATIC_IMAGE* face = nullptr;
  ELEMENT_STRING* text = nullptr;
  ELEMENT_ICON* unit = nullptr;
};

TEST_F(TemperatureTest, Records) {
  EXPECT_EQ(host.module().gauge(4), temperature);
  EXPECT_EQ(temperature->design_width, 100u);
  EXPECT_EQ(temperature->callback, nullptr);
  records::expect_elements(temperature, {{&face->header, ELEMENT_TYPE_STATIC_IMAGE, 8704, 0, 0, 0, 0, 0x1},
                                         {&text->header, ELEMENT_TYPE_STRING, -1, 28, 9, 0, 0, 0x7},
                                         {&unit->header, ELEMENT_TYPE_ICON, 8960, 99, 9, 0, 0, 0x0}});
  EXPECT_EQ(face->header.children[2], nullptr);
  EXPECT_EQ(text->header.children, nullptr);
  EXPECT_EQ(unit->header.children, nullptr);
  const FAILURE_RECORD* failures = text->header.failures;
  EXPECT_EQ(face->header.failures, nullptr);
  EXPECT_EQ(unit->header.failures, failures);
  records::expect_failures(failures, {{20, FAILURE_ACTION_NOT_DRAWN}});

  EXPECT_EQ(text->sources[0].token, kTemperature);
  EXPECT_EQ(text->sources[1].token, kUnit);
  EXPECT_EQ(text->sources[2].token, 0u);
  EXPECT_EQ(text->box_width, 60);
  EXPECT_EQ(text->box_height, 29);
  EXPECT_EQ(text->foreground, 0x0000FFu);
  EXPECT_EQ(text->background, 0x000000u);
  EXPECT_EQ(text->highlight, 0x5C5C5Cu);
  const char face_name[32] = "Courier New";
  EXPECT_EQ(std::memcmp(text->font_face, face_name, sizeof face_name), 0);
  EXPECT_EQ(text->font_weight, 400);
  EXPECT_EQ(text->char_set, 1u);
  EXPECT_EQ(text->format_flags, 0x25u);
  EXPECT_EQ(text->char_count, 3u);
  EXPECT_NE(text->callback, nullptr);

  EXPECT_EQ(unit->source.token, kUnit);
  EXPECT_EQ(unit->switch_type, 0u);
  EXPECT_EQ(unit->switch_word, 0u);
  EXPECT_EQ(unit->picture_count, 2);
  EXPECT_NE(unit->callback, nullptr);
  const MouseRectWant mouse_list[] = {
      {MOUSE_RECT_PARENT, 0, 0, 0, 0, -1, 0xaa1a},
      {MOUSE_RECT_PARENT_END},
      {MOUSE_RECT_END},
  };
  expect_mouse_list(temperature->mouse_rects, mouse_list);
}

// The readout's own examples, its limits and what lies beyond them.
TEST_F(TemperatureTest, TextAndValueForExamplesAndLimits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { double source, unit; const char* text; double value; };
  const Case cases[] = {
      {0.0625, 1, " 16", 16.0},
      {0.0625, 0, " 60", 60.8},
      {-0.02, 1, " -5", -5.12},
      {-1.0, 0, "-99", -99.0},
      {999.0 / 256, 1, "999", 999.0},    // the limits pass as they are
      {-99.0 / 256, 1, "-99", -99.0},
      {999.4 / 256, 1, "999", 999.0},
      {-99.7 / 256, 1, "-99", -99.0},
      {1e300, 0, "999", 999.0},
      {INFINITY, 1, "999", 999.0},
      {-INFINITY, 0, "-99", -99.0},
      {-0.5 / 256, 1, "  0", -0.5},      // truncated toward zero, no minus sign
      {-0.0, 1, "  0", -0.0},
      {-17.5 / 256, 0, "  0", 0.5},      // -17.5 C is 0.5 F
      {0.0, -0.0, " 32", 32.0},          // -0 is 0: Fahrenheit
      {0.0, 0.5, "  0", 0.0},            // anything else is Celsius
      {0.0, -1, "  0", 0.0},
      {0.0, nan, "  0", 0.0},
      {nan, 1, "---", nan},
      {nan, 0, "---", nan},
  };
  ASSERT_TRUE(host.gauges().install(temperature));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << ", unit " << c.unit);
    show(c.source, c.unit);
    EXPECT_STREQ(text->text, c.text);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(text->host_value));
    } else {
      EXPECT_DOUBLE_EQ(text->host_value, c.value);
    }
    const Shown want = temperature_reference(c.source, c.unit);
    EXPECT_EQ(want.text, c.text);
    EXPECT_TRUE(same_bits(c.source, text->host_value, want.value));
  }
}

// A temperature that is not a number passes both limits; its text is "---"
// and the value comes back as it came, payload and sign included (not the
// eleven characters of -2147483648 in a buffer of four bytes).
TEST_F(TemperatureTest, NotANumberReadsDashes) {
  ASSERT_TRUE(host.gauges().install(temperature));
  for (double v : probe::probe_inputs({}, 1.0)) {
    if (!std::isnan(v)) continue;
    for (double u : {0.0, 1.0}) {
      show(v, u);
      EXPECT_STREQ(text->text, "---");
      EXPECT_TRUE(same_bits(v, text->host_value, v));
    }
  }
  EXPECT_TRUE(host.log().element_violations().empty());
}

// Bit for bit against the steps on seeded random sources and units, every
// text exactly three characters.
TEST_F(TemperatureTest, TextCallbackBitForBit) {
  ASSERT_TRUE(host.gauges().install(temperature));
  const std::vector<double> sources = probe::probe_inputs({999.0 / 256, 99.0 / 256, 0.5 / 256, 1.0 / 256}, 5.0);
  const std::vector<double> units = probe::probe_inputs({1.0}, 2.0);
  size_t k = 0;
  for (double source : sources) {
    for (int j = 0; j < 3; ++j) {
      const double u = j == 0 ? 0.0 : units[k++ % units.size()];
      text->sources[0].value.d = source;
      text->sources[1].value.d = u;
      const double value = text->callback(text);
      const Shown want = temperature_reference(source, u);
      SCOPED_TRACE(testing::Message() << std::hexfloat << "source " << source << ", unit " << u);
      ASSERT_TRUE(same_bits(source, value, want.value));
      ASSERT_EQ(std::string(text->text), want.text);
      ASSERT_EQ(std::strlen(text->text), 3u);
    }
  }
}

// 0 (or -0) shows degrees Fahrenheit; every other value, not a number
// included, degrees Celsius.
TEST_F(TemperatureTest, UnitSign) {
  ASSERT_TRUE(host.gauges().install(temperature));
  struct Case { double unit; double image; };
  const Case cases[] = {{0.0, 0}, {-0.0, 0}, {1.0, 1}, {0.5, 1}, {-1.0, 1}, {1e-300, 1},
                        {INFINITY, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const Case& c : cases) {
    show(0.1, c.unit);
    EXPECT_EQ(unit->host_index, static_cast<int32_t>(c.image)) << c.unit;
    unit->source.value.d = c.unit;
    EXPECT_TRUE(same_bits(c.unit, unit->callback(unit), c.image));
  }
  for (double u : probe::probe_inputs({0.0, 1.0}, 1.0)) {
    unit->source.value.d = u;
    ASSERT_TRUE(same_bits(u, unit->callback(unit), u == 0.0 ? 0.0 : 1.0));
  }
}

// The world's temperature unit setting drives token 335: Fahrenheit by
// default, Celsius once set, and back; the text and the sign agree, and the
// flight model's outside air (15 degrees C at sea level) is what they read.
TEST_F(TemperatureTest, TheWorldsUnitSettingOnBothSettings) {
  ASSERT_TRUE(host.gauges().install(temperature));
  world.write(token::altimeter_setting, 29.92);
  ASSERT_TRUE(world.set_quantity("sea_level_pressure", 29.92126));
  ASSERT_TRUE(world.set_quantity("ground", 0));
  ASSERT_TRUE(world.set_quantity("altitude", 0));
  struct Case { double setting; const char* text; int32_t sign; };
  for (const Case& c : {Case{-1, " 59", 0}, Case{1, " 15", 1}, Case{0, " 59", 0}}) {
    SCOPED_TRACE(c.setting);
    if (c.setting >= 0) {
      ASSERT_TRUE(world.set_quantity("temperature_unit", c.setting));
    }
    host.clock().tick(panel::Clock::kFrameSeconds);
    EXPECT_EQ(world.vars().get(kUnit), c.sign);
    EXPECT_STREQ(text->text, c.text);
    EXPECT_EQ(unit->host_index, c.sign);
  }
}

// Failure key 20 hides the text and the sign; the face with its empty
// window stays.
TEST_F(TemperatureTest, FailureKey20HidesTextAndSign) {
  ASSERT_TRUE(host.gauges().install(temperature));
  panel::Renderer renderer(host);
  const auto drawn = [&](ELEMENT_STRING* e) { return !probe::element_pixels(renderer, temperature, &e->header, 1.0).box().empty(); };
  show(0.0625, 1);
  EXPECT_TRUE(drawn(text));
  world.set_failure(20, true);
  show(0.0625, 1);
  EXPECT_TRUE(text->header.host_state & HOST_ELEMENT_HIDDEN);
  EXPECT_TRUE(unit->header.host_state & HOST_ELEMENT_HIDDEN);
  EXPECT_FALSE(face->header.host_state & HOST_ELEMENT_HIDDEN);
  EXPECT_FALSE(drawn(text));
  EXPECT_TRUE(probe::element_pixels(renderer, temperature, &unit->header, 1.0).box().empty());
  EXPECT_FALSE(probe::element_pixels(renderer, temperature, &face->header, 1.0).box().empty());
}

// At 0.5, 1 and 2 the three characters are drawn red, inside the box, and
// centred in it; the font keeps every character the same width, so the
// last digit of "  0" stands where the last 9 of "999" does.
TEST_F(TemperatureTest, TextDrawnInItsBox) {
  struct Case { double source; const char* text; };
  const Case cases[] = {{999.0 / 256, "999"}, {-99.0 / 256, "-99"}, {0.0, "  0"}, {0.0625, " 16"},
                        {std::numeric_limits<double>::quiet_NaN(), "---"}};
  for (double s : {0.5, 1.0, 2.0}) {
    ASSERT_TRUE(host.gauges().install(temperature, static_cast<float>(s)));
    int right_of_999 = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "scale " << s << ", text \"" << c.text << "\"");
      show(c.source, 1);
      ASSERT_STREQ(text->text, c.text);
      panel::Renderer renderer(host);
      const probe::ElementPixels pixels = probe::element_pixels(renderer, temperature, &text->header, s);
      const probe::ElementPixels::Box box = pixels.box();
      ASSERT_FALSE(box.empty());
      EXPECT_GE(box.left, std::floor(28 * s));
      EXPECT_GE(box.top, std::floor(9 * s));
      EXPECT_LE(box.right, std::ceil(88 * s));
      EXPECT_LE(box.bottom, std::ceil(38 * s));
      for (int py = box.top; py < box.bottom; ++py) {
        for (int px = box.left; px < box.right; ++px) {
          const panel::Rgba c = pixels.with.at(px, py);
          if (pixels.change(px, py) >= 60) {
            ASSERT_TRUE(c.r > c.g && c.r > c.b) << "(" << px << ", " << py << ")";
          }
        }
      }
      if (std::strcmp(c.text, "999") == 0) {
        right_of_999 = box.right;
        EXPECT_NEAR((box.left + box.right) / 2.0, 58 * s, 2 * s) << "not centred";
        EXPECT_NEAR((box.top + box.bottom) / 2.0, 23.5 * s, 3 * s) << "not centred";
      }
      if (std::strcmp(c.text, "  0") == 0) {
        EXPECT_NEAR(box.right, right_of_999, 1 + s);
      }
    }
    host.gauges().remove(temperature);
  }
}

// The figures' edges are smooth: round the strokes of "999" stand nearly as
// many pixels of a shade between the text's red and the black ground as of
// the red itself (the system's own drawing under Wine leaves half as many).
TEST_F(TemperatureTest, TextEdgesAreSmooth) {
  ASSERT_TRUE(host.gauges().install(temperature, 1.0f));
  show(999.0 / 256, 1);
  panel::Renderer renderer(host);
  const probe::ElementPixels pixels = probe::element_pixels(renderer, temperature, &text->header, 1.0);
  const probe::ElementPixels::Box box = pixels.box();
  ASSERT_FALSE(box.empty());
  int full = 0, part = 0;
  for (int py = box.top; py < box.bottom; ++py)
    for (int px = box.left; px < box.right; ++px) {
      const int r = pixels.with.at(px, py).r;
      full += r >= 230;
      part += r > 40 && r < 200;
    }
  EXPECT_GT(full, 40);
  EXPECT_GT(part, full * 3 / 4) << "hard edges: " << part << " part-red pixels against " << full << " red ones";
  host.gauges().remove(temperature);
}

}  // namespace
