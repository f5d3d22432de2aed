// "Attitude" through the real DLL: its records and its pitch limit.
#include <cmath>
#include <limits>

#include "gauge_records.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;

// Follows the chain from face to card to ring, each the first child of the one before. The tests
// write pitch and bank, run a frame and read the host_ fields of these records.
class AttitudeTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    attitude = gauge("Attitude");
    ASSERT_NE(attitude, nullptr);
    face = element_cast<ELEMENT_STATIC_IMAGE>(attitude->element_list[0]);
    card = element_cast<ELEMENT_SPRITE>(face->header.children[0]);
    ring = element_cast<ELEMENT_SPRITE>(card->header.children[0]);
  }
  GAUGEHDR* attitude = nullptr;
  ELEMENT_STATIC_IMAGE* face = nullptr;
  ELEMENT_SPRITE* card = nullptr;
  ELEMENT_SPRITE* ring = nullptr;
};

TEST_F(AttitudeTest, HeaderAndMouseList) {
  EXPECT_EQ(host.module().gauge(0), attitude);
  EXPECT_EQ(attitude->design_width, 100u);
  EXPECT_EQ(attitude->callback, nullptr);
  EXPECT_EQ(attitude->user_data, 0u);
  // The list holds a parent with a help id and no child boxes, so the gauge offers help but
  // nothing to click. The loop checks that even the closing entries carry no cursor, event or
  // function.
  const MOUSERECT* m = attitude->mouse_rects;
  EXPECT_EQ(m[0].type, MOUSE_RECT_PARENT);
  EXPECT_EQ(m[0].help_id, 0xab0du);
  EXPECT_EQ(m[1].type, MOUSE_RECT_PARENT_END);
  EXPECT_EQ(m[2].type, MOUSE_RECT_END);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m[i].cursor, -1);
    EXPECT_EQ(m[i].mouse_flags, 0u);
    EXPECT_EQ(m[i].event_id, 0u);
    EXPECT_EQ(m[i].action.function, nullptr);
  }
}

TEST_F(AttitudeTest, ElementChain) {
  records::expect_elements(attitude, {
      {&face->header, ELEMENT_TYPE_STATIC_IMAGE, 4096, 0, 0, 0, 0, 0x1},
      {&card->header, ELEMENT_TYPE_SPRITE, 4352, 55, 53, 137, 134, 0x81},
      {&ring->header, ELEMENT_TYPE_SPRITE, 4608, 16, 13, 137, 134, 0x81},
  });
  // All three elements point at one failure table, the face included.
  for (ELEMENT_HEADER* e : {&card->header, &ring->header}) EXPECT_EQ(e->failures, face->header.failures);
  EXPECT_EQ(face->header.children[1], nullptr);
  EXPECT_EQ(card->header.children[1], nullptr);
  EXPECT_EQ(ring->header.children, nullptr);
  const FAILURE_RECORD* f = face->header.failures;
  // The table does name key 8, but with an action of NONE, so the failure is listed without any
  // effect on the picture. The zero record after it ends the table.
  EXPECT_EQ(f[0].key, 8u);
  EXPECT_EQ(f[0].action, FAILURE_ACTION_NONE);
  EXPECT_EQ(f[1].key | f[1].action | f[1].reserved, 0u);
}

TEST_F(AttitudeTest, SpriteSources) {
  EXPECT_EQ(card->x_source.token, 0u);
  EXPECT_EQ(card->x_scale, 0.0);
  EXPECT_EQ(card->x_callback, nullptr);
  // The card is the one element that moves with pitch, and its callback applies the limit.
  // Rotation has no callback on the card, so the bank value arrives as it is.
  EXPECT_EQ(card->y_source.token, 78u);
  // The scales are not part of the host_ values the later tests read: a pitch of 12.5 shows as
  // host_y 12.5 despite the 2.0 here, and bank keeps its sign despite the -1.0.
  EXPECT_EQ(card->y_scale, 2.0);
  EXPECT_NE(card->y_callback, nullptr);
  EXPECT_EQ(card->rotation_source.token, 80u);
  EXPECT_EQ(card->rotation_scale, -1.0);
  EXPECT_EQ(card->rotation_callback, nullptr);
  EXPECT_EQ(card->texture_scale_x, 0.55f);
  EXPECT_EQ(card->texture_scale_y, 0.55f);
  EXPECT_EQ(ring->x_source.token, 0u);
  EXPECT_EQ(ring->y_source.token, 0u);
  EXPECT_EQ(ring->x_callback, nullptr);
  EXPECT_EQ(ring->y_callback, nullptr);
  EXPECT_EQ(ring->rotation_source.token, 80u);
  EXPECT_EQ(ring->rotation_scale, -1.0);
  EXPECT_EQ(ring->texture_scale_x, 1.05f);
  EXPECT_EQ(ring->texture_scale_y, 1.05f);
}

TEST_F(AttitudeTest, PitchIsLimitedTo43EitherWay) {
  ASSERT_TRUE(host.gauges().install(attitude));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { double pitch, shown; };
  // Values within 43 either way pass through untouched, and anything beyond stops at the limit
  // with its sign kept: -90 gives -43. The case 43.000000001 catches a limit applied a little too
  // late, and the huge and infinite ones must not overflow.
  const Case cases[] = {{43, 43}, {50, 43}, {43.000000001, 43}, {-43, -43}, {-90, -43},
                        {12.5, 12.5}, {0, 0}, {-42.9, -42.9}, {1e300, 43}, {-INFINITY, -43}};
  for (const Case& c : cases) {
    host.world().write(token::pitch, c.pitch);
    host.clock().tick();
    EXPECT_EQ(card->host_y, c.shown) << "pitch " << c.pitch;
    EXPECT_EQ(card->host_x, 0.0);
  }
  // NaN is neither above nor below a limit, so it comes through as NaN.
  host.world().write(token::pitch, nan);
  host.clock().tick();
  EXPECT_TRUE(std::isnan(card->host_y));
}

// Card and ring take their rotation from the same token with the same scale,
// whatever the pitch.
TEST_F(AttitudeTest, CardAndRingTurnTogether) {
  ASSERT_TRUE(host.gauges().install(attitude));
  // Bank is neither limited nor wrapped to one turn: 1234.5 must come back as 1234.5. The pitch of
  // 60 lies past the card's limit and must still leave the rotation alone.
  for (double bank : {0.0, 30.0, -45.5, 180.0, 1234.5}) {
    for (double pitch : {0.0, 60.0, -10.0}) {
      host.world().write(token::bank, bank);
      host.world().write(token::pitch, pitch);
      host.clock().tick();
      EXPECT_EQ(card->host_rotation, bank);
      EXPECT_EQ(ring->host_rotation, card->host_rotation);
      // The ring has no x or y source, so it stays centred while the card slides with pitch.
      EXPECT_EQ(ring->host_x, 0.0);
      EXPECT_EQ(ring->host_y, 0.0);
    }
  }
  // Running frames must only move the picture, never send events or toggle windows.
  EXPECT_TRUE(host.log().events().empty());
  EXPECT_TRUE(host.log().window_toggles().empty());
}

TEST_F(AttitudeTest, FailureKey8ChangesNothing) {
  ASSERT_TRUE(host.gauges().install(attitude));
  host.world().set_failure(8, true);
  // The bare 78 is the card's y token, the same one written as token::pitch below.
  host.world().write(78, 20);
  host.clock().tick();
  EXPECT_EQ(card->host_y, 20);
  // A second, different value shows that the card keeps following pitch while the failure is on,
  // instead of holding 20.
  host.world().write(token::pitch, -20);
  host.clock().tick();
  EXPECT_EQ(card->host_y, -20);
  EXPECT_FALSE(card->header.host_state & HOST_ELEMENT_HIDDEN);
}

}  // namespace
