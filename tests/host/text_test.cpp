// String elements in the host: the text buffer of exactly the record's
// characters and the end byte, a callback that writes past it or crashes
// reported by element, and the font face the text is drawn in.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/text_buffer.h"
#include "render/text.h"
#include "test_support.h"

namespace {

void GAUGE_CALL no_routine() {}
void GAUGE_CALL no_routine_value(uint32_t) {}

// What the test's string callbacks write, by element.
const char* g_writes = "";

double GAUGE_CALL write_text(ELEMENT_STRING* e) {
  std::strcpy(e->text, g_writes);
  return 7.0;
}

double GAUGE_CALL crash(ELEMENT_STRING*) {
  *static_cast<volatile int*>(nullptr) = 1;
  return 0.0;
}

double GAUGE_CALL needle_value(ELEMENT_NEEDLE*) { return 42.0; }

// A gauge of the test's own: a string of three characters and a needle
// drawn after it, installed beside the real module.
class TextBufferTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    gauge.version = GAUGE_HEADER_VERSION;
    gauge.name = "Text";
    gauge.element_list = top_list;
    gauge.query = gauge.initialize = gauge.update = gauge.draw = gauge.kill = no_routine;
    gauge.install = gauge.generate = no_routine_value;
    text.header = {.element_type = ELEMENT_TYPE_STRING, .bitmap_id = -1, .position_x = 4, .position_y = 5,
                   .gauge = &gauge, .children = after_text};
    text.box_width = 40;
    text.box_height = 20;
    text.char_count = 3;
    text.callback = write_text;
    needle.header = {.element_type = ELEMENT_TYPE_NEEDLE, .bitmap_id = 1, .gauge = &gauge};
    needle.callback = needle_value;
  }

  GAUGEHDR gauge{};
  ELEMENT_STRING text{};
  ELEMENT_NEEDLE needle{};
  ELEMENT_HEADER* after_text[2] = {&needle.header, nullptr};
  ELEMENT_HEADER* top_list[1] = {&text.header};
};

TEST_F(TextBufferTest, HoldsTheCharactersAndTheEndByte) {
  ASSERT_TRUE(host.gauges().install(&gauge));
  ASSERT_NE(text.text, nullptr);
  EXPECT_EQ(text.text[0], '\0');
  g_writes = "abc";
  host.clock().tick();
  EXPECT_STREQ(text.text, "abc");
  EXPECT_EQ(text.host_value, 7.0);
  EXPECT_TRUE(host.log().element_violations().empty());
  host.gauges().remove(&gauge);
  EXPECT_EQ(text.text, nullptr);
}

// One byte past the buffer (the end byte of four characters) or a hundred:
// the characters within stand, the update goes on to the elements after it,
// and the host says which element did it and how far it wrote, once.
TEST_F(TextBufferTest, WritingPastItIsReportedByElement) {
  for (const char* writes : {"abcd", "0123456789012345678901234567890123456789012345678901234567890123456789"}) {
    SCOPED_TRACE(writes);
    host.log().clear();
    ASSERT_TRUE(host.gauges().install(&gauge));
    g_writes = writes;
    host.clock().tick();
    host.clock().tick();
    EXPECT_EQ(std::string(text.text), std::string(writes, 3));
    EXPECT_EQ(needle.host_value, 42.0);
    ASSERT_EQ(host.log().element_violations().size(), 1u);
    EXPECT_EQ(host.log().element_violations()[0],
              "\"Text\" element 1 (string at (4, 5)): its callback wrote past the 4 bytes of its text buffer "
              "(3 characters and the end byte): " + std::to_string(std::strlen(writes) + 1) + " bytes");
    host.gauges().remove(&gauge);
  }
  // A callback that keeps within it again is not reported.
  host.log().clear();
  ASSERT_TRUE(host.gauges().install(&gauge));
  g_writes = "ok";
  host.clock().tick();
  EXPECT_STREQ(text.text, "ok");
  EXPECT_TRUE(host.log().element_violations().empty());
}

TEST_F(TextBufferTest, ACrashIsReportedByElement) {
  text.callback = crash;
  ASSERT_TRUE(host.gauges().install(&gauge));
  host.clock().tick();
  ASSERT_EQ(host.log().element_violations().size(), 1u);
  EXPECT_EQ(host.log().element_violations()[0].rfind("\"Text\" element 1 (string at (4, 5)): its callback crashed: exception "
                                              "0xC0000005",
                                              0),
            0u)
      << host.log().element_violations()[0];
  EXPECT_EQ(needle.host_value, 42.0);
}

// A record may ask for no characters, or more than the host gives any.
TEST(TextBuffer, Capacity) {
  ELEMENT_STRING e{};
  for (uint32_t chars : {0u, 1u, 3u, 255u, 256u, 0xFFFFFFFFu}) {
    e.char_count = chars;
    const size_t capacity = panel::text_capacity(&e);
    EXPECT_EQ(capacity, std::min<size_t>(chars, panel::kMaxTextChars) + 1) << chars;
    panel::TextBuffer buffer(capacity);
    ASSERT_NE(buffer.data(), nullptr);
    EXPECT_EQ(buffer.capacity(), capacity);
    EXPECT_TRUE(buffer.is_past_end(reinterpret_cast<uintptr_t>(buffer.data() + capacity)));
    EXPECT_FALSE(buffer.is_past_end(reinterpret_cast<uintptr_t>(buffer.data() + capacity - 1)));
  }
}

// "Courier New" is drawn in a face the machine has: itself, or Liberation
// Mono of the same metrics; a face with no substitute is asked for as named.
TEST(TextFont, MissingFaceMappedToAMetricCompatibleOne) {
  const std::string courier = panel::text_font_face("Courier New");
  EXPECT_TRUE(panel::font_face_installed(courier)) << courier;
  EXPECT_EQ(courier, panel::font_face_installed("Courier New") ? "Courier New" : "Liberation Mono");
  EXPECT_EQ(panel::text_font_face("No Such Face Anywhere"), "No Such Face Anywhere");
}

}  // namespace
