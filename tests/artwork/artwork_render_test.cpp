// The module's pictures as the panel host draws them: what a pilot reads off
// an instrument at known values, at design scale, so that a canvas pixel is a
// gauge pixel.
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include "flight/attitude_geometry.h"
#include "drawn_gauge_test.h"

namespace {

namespace token = veldan::token;

using panel::Canvas;
using panel::Picture;
using panel::Rgba;

bool sky(Rgba c) { return c.b > 150 && c.r < 120; }
bool ground(Rgba c) { return c.r < 10 && c.g < 10 && c.b < 10; }
bool white(Rgba c) { return c.r > 200 && c.g > 200 && c.b > 200; }
int brightness(Rgba c) { return std::max({int(c.r), int(c.g), int(c.b)}); }

using ArtworkRenderTest = DrawnGaugeTest;

// The attitude indicator's dial turns about (137, 134) of the case.
constexpr int kCx = veldan::geometry::attitude::kDialCentre.x, kCy = veldan::geometry::attitude::kDialCentre.y;

// The row, in gauge pixels, where the horizon line crosses column x: the
// middle of the light band between the sky above and the first ground below.
double horizon_at(const Canvas& c, int x) {
  bool seen_sky = false;
  int top = -1;
  for (int y = kCy - 72; y < kCy + 72; ++y) {
    const Rgba p = c.at(x, y);
    if (sky(p)) {
      seen_sky = true;
      top = -1;
    } else if (seen_sky && ground(p)) {
      return top < 0 ? y : (top + y) / 2.0;
    } else if (seen_sky && top < 0) {
      top = y;
    }
  }
  return NAN;
}

TEST_F(ArtworkRenderTest, HorizonCrossesTheDialTwoPixelsLowerPerUnitOfPitch) {
  // Columns clear of the aircraft symbol, its stand and the ground lines that
  // meet at the horizon's centre.
  struct Case { double pitch; int column_offset; };
  for (const Case& c : {Case{0, 70}, Case{10, 40}, Case{20, 40}, Case{-20, 40}}) {
    const Canvas canvas = draw("Attitude", {{token::pitch, c.pitch}, {token::bank, 0}});
    for (int side : {-1, 1}) {
      EXPECT_NEAR(horizon_at(canvas, kCx + side * c.column_offset), kCy + 2 * c.pitch, 1.0)
          << "pitch " << c.pitch << " column " << kCx + side * c.column_offset;
    }
  }
  // The ladder above it: the long lines of 10 and 20 units 20 and 40 pixels
  // over the horizon, sky between them (20 pixels out the short lines end).
  for (double pitch : {0.0, -10.0}) {
    const Canvas canvas = draw("Attitude", {{token::pitch, pitch}, {token::bank, 0}});
    const int horizon = int(kCy + 2 * pitch), x = kCx + 20;
    EXPECT_TRUE(white(canvas.at(x, horizon - 20))) << "10 at pitch " << pitch;
    EXPECT_TRUE(white(canvas.at(x, horizon - 40))) << "20 at pitch " << pitch;
    EXPECT_TRUE(sky(canvas.at(x, horizon - 30))) << "between at pitch " << pitch;
    EXPECT_TRUE(sky(canvas.at(x, horizon - 10))) << "short 5 at pitch " << pitch;
  }
}

TEST_F(ArtworkRenderTest, FixedSymbolAndIndexLieOverCardAndRing) {
  for (double pitch : {20.0, -20.0}) {  // the dial's centre in the sky, then on the ground
    const Canvas c = draw("Attitude", {{token::pitch, pitch}, {token::bank, 0}});
    EXPECT_TRUE(white(c.at(kCx, kCy))) << "centre dot at pitch " << pitch;
    EXPECT_TRUE(white(c.at(kCx + 40, kCy))) << "right wing at pitch " << pitch;
    EXPECT_TRUE(white(c.at(kCx - 40, kCy))) << "left wing at pitch " << pitch;
    const int stand = brightness(c.at(kCx, kCy + 40));
    EXPECT_TRUE(stand > 60 && stand < 150) << "stand at pitch " << pitch;
    EXPECT_TRUE(white(c.at(kCx, 19))) << "index at pitch " << pitch;
    EXPECT_TRUE(pitch > 0 ? sky(c.at(kCx + 40, kCy - 10)) : ground(c.at(kCx + 40, kCy - 10)));
  }
}

TEST_F(ArtworkRenderTest, RingTurnsWithTheCardItsZeroMarkUnderTheIndexAtWingsLevel) {
  auto zero_mark_at = [](const Canvas& c, double clock_deg) {
    const double a = clock_deg * 3.14159265358979 / 180;
    return white(c.at(int(kCx + 91 * std::sin(a)), int(kCy - 91 * std::cos(a))));
  };
  const Canvas level = draw("Attitude", {{token::pitch, 0}, {token::bank, 0}});
  EXPECT_TRUE(zero_mark_at(level, 0));
  EXPECT_FALSE(zero_mark_at(level, 20));
  const Canvas banked = draw("Attitude", {{token::pitch, 0}, {token::bank, 20}});
  EXPECT_TRUE(zero_mark_at(banked, 20));
  EXPECT_FALSE(zero_mark_at(banked, 0));
  // The horizon turned the same way: 40 pixels either side of the centre it
  // lies 40 tan 20 deg lower on the right and higher on the left.
  const double drop = 40 * std::tan(20 * 3.14159265358979 / 180);
  EXPECT_NEAR(horizon_at(banked, kCx + 40), kCy + drop, 1.5);
  EXPECT_NEAR(horizon_at(banked, kCx - 40), kCy - drop, 1.5);
}

// With the case drawn in a colour of its own, none of it may show where the
// card and the ring are seen, however far the card moves or turns.
TEST_F(ArtworkRenderTest, CardAndRingCoverTheDialAtEveryAttitude) {
  constexpr Rgba kMagenta{255, 0, 255, 255};
  renderer->bitmaps().put(4096, Picture{300, 309, std::vector<Rgba>(300 * 309, kMagenta)});
  for (double pitch : {-43.0, 0.0, 43.0}) {
    for (double bank : {0.0, 45.0, 90.0, 180.0}) {
      const Canvas c = draw("Attitude", {{token::pitch, pitch}, {token::bank, bank}});
      int shown = 0;
      // The ring's disc down to the plate that closes the dial at row 219.
      for (int y = kCy - 118; y < 217; ++y) {
        for (int x = kCx - 118; x <= kCx + 118; ++x) {
          if (std::hypot(x + 0.5 - kCx, y + 0.5 - kCy) < 118 && c.at(x, y).g < 40 && c.at(x, y).r > 200) ++shown;
        }
      }
      EXPECT_EQ(shown, 0) << "case pixels seen at pitch " << pitch << " bank " << bank;
    }
  }
}

// The altimeter's pressure scale seen through its window: the major
// graduation within 8 rows of the index, in the column 102 pixels right of
// the scale's centre (154, 156), which only the major graduations reach.
double graduation_row(const Canvas& c) {
  double sum = 0, weight = 0;
  for (int y = 148; y <= 164; ++y) {
    const int b = brightness(c.at(256, y));
    if (b < 150) continue;
    sum += (y + 0.5) * b;
    weight += b;
  }
  return weight > 0 ? sum / weight : NAN;
}

TEST_F(ArtworkRenderTest, PressureWindowShowsTheSettingAtItsIndex) {
  ASSERT_NE(host.module().find_gauge("Altimetro"), nullptr) << "the module has no \"Altimetro\"";
  // The index points along row 156. At 28.1 its own graduation lies there; at
  // 29.92 the 29.9 graduation stands 2 degrees above, 98 tan 2 deg higher.
  struct Case { double setting; double row; };
  for (const Case& c : {Case{28.1, 156.0}, Case{29.92, 156 - 102.5 * std::tan(2 * 3.14159265358979 / 180)},
                        Case{30.0, 156.0}}) {
    const Canvas canvas = draw("Altimetro", {{token::indicated_altitude, 0}, {token::altimeter_setting, c.setting}});
    EXPECT_NEAR(graduation_row(canvas), c.row, 0.8) << "setting " << c.setting;
    EXPECT_TRUE(white(canvas.at(226, 155))) << "index";
  }
}

// The compass card strip behind its window: at each cardinal heading the
// label stands at the lubber line (column 37 of the window at (22, 41)), its
// strokes either side of the line, and the 10-degree ticks 16 pixels away.
TEST_F(ArtworkRenderTest, CompassLabelStandsAtTheLubberLine) {
  ASSERT_NE(host.module().find_gauge("Whiskey"), nullptr) << "the module has no \"Whiskey\"";
  constexpr int kLubber = 22 + 37, kTop = 41;
  auto lit_in = [](const Canvas& c, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        if (brightness(c.at(x, y)) > 150) return true;
      }
    }
    return false;
  };
  for (double heading : {0.0, 90.0, 180.0, 270.0, 360.0}) {
    const Canvas c = draw("Whiskey", {{token::compass_heading, heading}});
    EXPECT_TRUE(white(c.at(kLubber, kTop + 15))) << heading;
    EXPECT_TRUE(lit_in(c, kLubber - 5, kLubber - 2, kTop + 3, kTop + 16)) << "label at " << heading;
    EXPECT_TRUE(lit_in(c, kLubber + 2, kLubber + 5, kTop + 3, kTop + 16)) << "label at " << heading;
    EXPECT_FALSE(lit_in(c, kLubber - 26, kLubber - 22, kTop + 3, kTop + 16)) << "between labels at " << heading;
    EXPECT_FALSE(lit_in(c, kLubber + 22, kLubber + 26, kTop + 3, kTop + 16)) << "between labels at " << heading;
    for (int side : {-1, 1}) EXPECT_TRUE(lit_in(c, kLubber + side * 16, kLubber + side * 16, kTop + 23, kTop + 28));
  }
}

}  // namespace
