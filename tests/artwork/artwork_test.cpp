// The pictures against the gauges' geometry: the calibration points, pivots,
// mouse boxes and windows that the gauge records name are measured in these
// pixels, so a drawing in the wrong place shows here.
#include <cmath>
#include <vector>

#include "flight/altimeter_geometry.h"
#include "flight/attitude_geometry.h"
#include "flight/turn_coordinator_geometry.h"
#include "flight/vsi_geometry.h"
#include "module_resources.h"
#include "nav/nav_geometry.h"
#include "systems/fuel_geometry.h"
#include "systems/fuel_selector_geometry.h"

namespace {

using Point = veldan::geometry::Point;
namespace geo = veldan::geometry;

// A printed mark: white, red, yellow or orange, well above the dark faces.
bool mark(Rgb8 c) { return c.brightest() >= 150; }

Point polar(double cx, double cy, double r, double clock_deg) {
  const double a = clock_deg * 3.14159265358979 / 180;
  return {int(std::floor(cx + r * std::sin(a))), int(std::floor(cy - r * std::cos(a)))};
}

TEST(Artwork, NeedlesRunAlongPlusXFromTheHubAtTheirPivot) {
  struct Needle {
    int id;
    Point pivot;
  };
  for (Needle n : {Needle{305, geo::altimeter::kTenThousandsHub}, Needle{306, geo::altimeter::kThousandsHub},
                   Needle{307, geo::altimeter::kHundredsHub}, Needle{257, geo::vsi::kPointerHub},
                   Needle{341, geo::turn::kSymbolPivot}, Needle{8192, geo::fuel::kNeedleHub},
                   Needle{12594, {89, 7}}}) {
    SCOPED_TRACE(n.id);
    const Picture p = load_picture(n.id);
    for (auto [dx, dy] : {std::pair{0, 0}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}})
      EXPECT_FALSE(p.at(n.pivot.x + dx, n.pivot.y + dy).clear()) << "hub at " << dx << "," << dy;
    const int along = n.pivot.x + (p.width - 1 - n.pivot.x) * 9 / 10;
    EXPECT_FALSE(p.at(along, n.pivot.y).clear()) << "blade at x " << along;
    EXPECT_TRUE(p.at(0, 0).clear());
    EXPECT_TRUE(p.at(p.width - 1, 0).clear());
  }
}

TEST(Artwork, CompassStripTicksEveryFiveDegreesFromNorthAt37And613) {
  const Picture strip = load_picture(9472);
  const int row = strip.height - 2;
  for (int x : {37, 613}) EXPECT_TRUE(mark(strip.at(x, row))) << x;
  for (int x = 37 - 32; x <= 613 + 32; x += 8) {
    EXPECT_TRUE(mark(strip.at(x, row))) << "tick at " << x;
    EXPECT_LT(strip.at(x + 4, row).brightest(), 100) << "between ticks at " << x + 4;
  }
  for (int y = 0; y < strip.height; ++y)
    for (int x = 0; x < strip.width; ++x) ASSERT_FALSE(strip.at(x, y).clear()) << x << "," << y;

  // The window: all opening but for the lubber line over column 37 from row
  // 15 down, below the letters, which continues the housing's.
  const Picture window = load_picture(9473);
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      if (x >= 36 && x <= 38 && y >= 15) {
        ASSERT_TRUE(mark(window.at(x, y))) << x << "," << y;
      } else {
        ASSERT_EQ(window.at(x, y), (Rgb8{1, 1, 1})) << x << "," << y;
      }
    }
  }
  const Picture housing = load_picture(9216);
  EXPECT_TRUE(mark(housing.at(22 + 37, 60)));
  EXPECT_TRUE(mark(housing.at(22 + 37, 37)));  // above the window
  EXPECT_FALSE(housing.at(30, 55).clear());
  EXPECT_LT(housing.at(30, 55).brightest(), 40);
}

TEST(Artwork, KnobsSitUnderTheirMouseBoxes) {
  struct Knob {
    int face;
    Point box;  // top-left of the 64 x 64 box
  };
  for (Knob k : {Knob{304, {6, 241}}, Knob{9984, {2, 232}}, Knob{352, {2, 232}},
                 Knob{12592, {3, 232}}}) {
    SCOPED_TRACE(k.face);
    const Picture p = load_picture(k.face);
    const int cx = k.box.x + 32, cy = k.box.y + 32;
    // Centre and the sides facing away from the dial, where only the knob is drawn.
    for (auto [dx, dy] : {std::pair{0, 0}, {-24, 0}, {0, 24}, {-17, 17}})
      EXPECT_FALSE(p.at(cx + dx, cy + dy).clear()) << dx << "," << dy;
  }
}

TEST(Artwork, PressureScaleRunsClockwiseFrom28_1AtThreeOClockInsideTheWindow) {
  const Picture scale = load_picture(309);
  const double cx = 130.5, cy = 131;
  // 28.1, 29.0, 30.0 and 31.5: one degree per 0.01 from three o'clock.
  for (int arc : {0, 90, 190, 340}) {
    const Point p = polar(cx, cy, 116, 90 + arc);
    EXPECT_TRUE(mark(scale.at(p.x, p.y))) << "graduation " << arc;
  }
  // Past 31.5 the ring is blank.
  const Point gap = polar(cx, cy, 116, 90 + 350);
  EXPECT_FALSE(mark(scale.at(gap.x, gap.y)));
  EXPECT_FALSE(scale.at(gap.x, gap.y).clear());
  EXPECT_TRUE(scale.at(int(cx), int(cy)).clear());

  // The window: its opening on pure black, over a dark window of the dial,
  // with the dial's reading index just left of it on the scale's centre line.
  const Picture window = load_picture(310);
  EXPECT_EQ(window.at(18, 26), (Rgb8{1, 1, 1}));
  EXPECT_TRUE(window.at(0, 0).clear());
  EXPECT_TRUE(window.at(0, 52).clear());
  const Picture face = load_picture(304);
  const Rgb8 behind = face.at(229 + 18, 130 + 26);
  EXPECT_FALSE(behind.clear());
  EXPECT_LT(behind.brightest(), 40);
  EXPECT_TRUE(mark(face.at(226, 155)));
  EXPECT_TRUE(mark(face.at(226, 156)));

  // The 28.1 graduation, shrunk by the texture scale 1.1 about the texture
  // centre (154, 156), lands inside the window placed at (229, 130).
  int shown = 0;
  for (int x = int(cx); x < scale.width; ++x) {
    if (!mark(scale.at(x, int(cy)))) continue;
    const int gx = int(std::floor(154 + (x + 0.5 - cx) / 1.1));
    ++shown;
    EXPECT_EQ(window.at(gx - 229, 156 - 130), (Rgb8{1, 1, 1})) << "scale column " << x;
  }
  EXPECT_GT(shown, 8);
}

// A window (the companion of a sprite or moving image) is read pixel by
// pixel: pure black is outside, exactly (1, 1, 1) the opening where the
// moving picture shows, anything else a fixed mark drawn over it. So a mark
// must be clearly a mark, never a dark shade that would hide the picture.
bool window_mark(Rgb8 c) { return c.brightest() >= 80; }
constexpr Rgb8 kOpening{1, 1, 1};

// Round windows: the opening is the circle that the element's place puts on
// the round area of its gauge, and the marks lie where the gauge's face or
// case prints the same marks.
TEST(Artwork, RoundWindowsOpenOnTheirAreaWithTheFacesMarksOverIt) {
  struct Window {
    int id;
    int face;            // the picture beneath, at (0, 0) of the gauge
    Point origin;        // the element's position
    Point centre;        // of the round area, in gauge pixels
    double radius;
    std::vector<Point> marks;  // window pixels on a fixed mark
    std::vector<Point> open;   // window pixels where the moving picture shows
  };
  const std::vector<Window> windows = {
      // Horizon card: aircraft dot, wing, stand; sky and ground either side.
      {4353, 4096, geo::attitude::kCardWindow, geo::attitude::kDialCentre, 80, {{82, 81}, {122, 81}, {82, 121}}, {{82, 51}, {122, 111}, {42, 51}}},
      // Bank ring: the same symbol, the index triangle; the ring's marks.
      {4609, 4096, geo::attitude::kRingWindow, geo::attitude::kDialCentre, 120, {{121, 121}, {161, 121}, {121, 5}}, {{121, 24}, {221, 121}, {50, 50}}},
      // Nav 1: the course index and its reciprocal, the glide slope's
      // full-scale dot above the centre; dial area.
      {9994, 9984, geo::nav::kVor1CardWindow, geo::nav::kFaceCentre, 127.5, {{131, 43}, {131, 225}, {131, 100}}, {{74, 74}, {200, 220}}},
      // Nav 2: the reciprocal index (the course index is a picture of its
      // own), the centre circle.
      {361, 352, geo::nav::kVor2CardWindow, geo::nav::kFaceCentre, 127.5, {{131, 225}, {137, 134}}, {{72, 74}, {192, 74}}},
      // ADF: the marks on the glass at 45 and 90 degrees, none at the bottom.
      {12597, 12592, geo::nav::kAdfCardWindow, geo::nav::kFaceCentre, 127.5, {{220, 51}, {255, 136}}, {{135, 254}, {135, 136}}},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.id);
    const Picture p = load_picture(w.id);
    const Picture face = load_picture(w.face);
    const double cx = w.centre.x - w.origin.x, cy = w.centre.y - w.origin.y;
    int misplaced = 0, marks = 0, opening = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const Rgb8 c = p.at(x, y);
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        ASSERT_TRUE(c.clear() || c == kOpening || window_mark(c)) << x << "," << y << " is " << c;
        if (d < w.radius - 1.5) {
          ASSERT_FALSE(c.clear()) << "hole in the opening at " << x << "," << y;
        }
        if (d > w.radius + 1.5) {
          ASSERT_NE(c, kOpening) << "opening outside the area at " << x << "," << y;
        }
        if (c == kOpening) ++opening;
        if (!window_mark(c)) continue;
        ++marks;
        // A mark's inner pixels lie on the same mark of the face beneath.
        bool inner = x > 0 && y > 0 && x + 1 < p.width && y + 1 < p.height;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          inner = inner && window_mark(p.at(x + dx, y + dy));
        if (inner && !window_mark(face.at(x + w.origin.x, y + w.origin.y))) ++misplaced;
      }
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_GT(marks, 0);
    EXPECT_GT(opening, 4 * marks) << "the marks cover most of the window";
    for (Point m : w.marks) EXPECT_TRUE(window_mark(p.at(m.x, m.y))) << "mark at " << m.x << "," << m.y;
    for (Point o : w.open) EXPECT_EQ(p.at(o.x, o.y), kOpening) << "at " << o.x << "," << o.y;
  }
}

TEST(Artwork, PureBlackOnlyAroundShapes) {
  for (int id : {304, 256, 337, 9984, 352, 12592, 6144, 4096, 9216, 12593, 8192, 338}) {
    const Picture p = load_picture(id);
    EXPECT_TRUE(p.at(0, 0).clear()) << id;
  }
  // Pictures that fill their whole rectangle.
  for (int id : {384, 9728, 4352}) {
    const Picture p = load_picture(id);
    for (std::uint8_t i : p.index) ASSERT_FALSE(p.palette[i].clear()) << id;
  }
  // The course bar: clear above its near-black outline row, bright on the
  // two rows either side of its pivot row's edge (rows 4 and 5).
  const Picture bar = load_picture(9985);
  for (int x = 0; x < bar.width; ++x) {
    EXPECT_TRUE(bar.at(x, 0).clear() && bar.at(x, 1).clear());
    EXPECT_EQ(bar.at(x, 2), (Rgb8{1, 1, 1}));
    EXPECT_GT(bar.at(x, 4).brightest(), 180);
    EXPECT_GT(bar.at(x, 5).brightest(), 180);
    EXPECT_EQ(bar.at(x, 3), bar.at(x, 6));
  }
}

TEST(Artwork, SwitchedImagesPointWhereTheirStateSays) {
  // Fuel selector: the handle (red, with a white line along it) reaches
  // toward OFF (down), L (upper left), B (up) and R (upper right), and not
  // the other way.
  namespace fs = veldan::geometry::fuel_selector;
  for (int image = 0; image < 4; ++image) {
    const Picture p = load_picture(8448 + image);
    const double clock = std::atan2(fs::kLegends[image].x - fs::kCentreX, fs::kCentreY - fs::kLegends[image].y) * 180 /
                         3.14159265358979;
    const Point tip = polar(fs::kCentreX, fs::kCentreY, 6, clock), back = polar(fs::kCentreX, fs::kCentreY, 6, clock + 180);
    const Rgb8 c = p.at(tip.x, tip.y), b = p.at(back.x, back.y);
    EXPECT_GT(c.r, 150) << 8448 + image << " " << c;
    EXPECT_LT(b.r, 150) << 8448 + image << " " << b;
  }
  // Roll knob: turned to L, upright, turned to R.
  for (auto [id, clock] : {std::pair{401, -40}, {402, 0}, {403, 40}}) {
    const Picture p = load_picture(id);
    const Point tip = polar(48, 48, 30, clock);
    EXPECT_GT(p.at(tip.x, tip.y).brightest(), 200) << id;
  }
}

TEST(Artwork, TextAndSignFieldsLieInsideTheTemperatureWindow) {
  const Picture face = load_picture(8704);
  for (Point pt : {Point{28, 9}, Point{87, 37}, Point{99, 9}, Point{123, 33}}) {
    const Rgb8 c = face.at(pt.x, pt.y);
    EXPECT_FALSE(c.clear());
    EXPECT_LT(c.brightest(), 40) << pt.x << "," << pt.y;
  }
}

TEST(Artwork, ControlSurfaceScalesAreCentredOnThePointersRestPlaces) {
  const Picture face = load_picture(4864);
  // Centre division of each scale, next to where its pointer stands at 0.
  for (Point pt : {Point{32, 48}, Point{99, 14}, Point{94, 50}, Point{98, 81}})
    EXPECT_TRUE(mark(face.at(pt.x, pt.y))) << pt.x << "," << pt.y;
}

}  // namespace

namespace {

// The fuel selector's legends stand whole inside its 39 x 44 picture at the
// small gauges' cap height of 7 pixels, lit or not: FUEL over the dial, OFF
// under it.
TEST(Artwork, FuelSelectorLegendsStandWholeAtSevenPixels) {
  struct Box {
    const char* legend;
    int y0, y1;
  };
  for (int id = 8448; id <= 8451; ++id) {
    const Picture p = load_picture(id);
    auto ink = [&](int x, int y) {
      const Rgb8 c = p.at(x, y);
      return std::min({c.r, c.g, c.b}) >= 110;
    };
    for (Box b : {Box{"FUEL", 0, 9}, Box{"OFF", 35, 43}}) {
      int first = -1, last = -1;
      for (int y = b.y0; y <= b.y1; ++y)
        for (int x = 8; x <= 31; ++x)
          if (ink(x, y)) {
            if (first < 0) first = y;
            last = y;
          }
      EXPECT_GE(last - first + 1, 7) << id << " " << b.legend;
    }
    for (int x = 0; x < p.width; ++x) {
      EXPECT_FALSE(ink(x, 0)) << id << ": a legend runs off the top at x " << x;
      EXPECT_FALSE(ink(x, p.height - 1)) << id << ": a legend runs off the bottom at x " << x;
    }
  }
}

}  // namespace

namespace {

// Whether a pixel is a light legend's ink.
bool light_ink(Rgb8 c) { return std::min({c.r, c.g, c.b}) >= 150; }

// How many rows a legend's ink spans inside a box round it alone, from its
// first inked row to its last.
int ink_rows(const Picture& p, int x0, int y0, int x1, int y1) {
  int first = -1, last = -1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (light_ink(p.at(x, y))) {
        if (first < 0) first = y;
        last = y;
      }
  return last - first + 1;
}

// The large gauges' secondary legends stand at least 8 pixels tall at
// scale 1, and so do the altimeter's pressure figures as the dial shows them
// (its scale is drawn 1.1 times larger than shown).
TEST(Artwork, LargeGaugeSecondaryLegendsStandAtLeastEightPixelsTall) {
  struct Legend {
    int id;
    const char* text;
    int x0, y0, x1, y1;  // a box round the legend alone
    int rows;            // the least rows of ink
  };
  const Legend legends[] = {
      {304, "IN. HG", 190, 168, 226, 182, 8},         {304, "1000 FEET", 125, 180, 173, 192, 8},
      {6144, "US GALLONS", 100, 210, 182, 226, 8},    {337, "NO PITCH", 120, 243, 182, 255, 8},
      {256, "100 FEET PER MINUTE", 100, 186, 226, 198, 8}, {4096, "PULL TO CAGE", 166, 280, 242, 294, 8},
      {309, "28.1 on the pressure scale", 205, 123, 235, 139, 9},
  };
  for (const Legend& l : legends)
    EXPECT_GE(ink_rows(load_picture(l.id), l.x0, l.y0, l.x1, l.y1), l.rows) << l.id << " " << l.text;
}

// Light legends on the small gauges and panels stand at least 7 pixels tall
// at scale 1, and the autopilot's button legends keep apart from their
// neighbours'.
TEST(Artwork, SmallGaugeLegendsStandAtLeastSevenPixelsTall) {
  struct Legend {
    int id;
    const char* text;
    int x0, y0, x1, y1;  // a box round the legend alone
  };
  const Legend legends[] = {
      {4096, "PULL TO CAGE", 168, 279, 240, 296}, {9216, "COMPASS", 30, 84, 88, 97},
      {4864, "T of TRIM", 3, 18, 14, 32},         {384, "HDG", 100, 12, 130, 22},
      {384, "SEL", 100, 23, 130, 33},             {384, "BACK", 236, 12, 265, 22},
  };
  for (const Legend& l : legends)
    EXPECT_GE(ink_rows(load_picture(l.id), l.x0, l.y0, l.x1, l.y1), 7) << l.id << " " << l.text;
  const Picture panel = load_picture(384);
  const int centres[] = {115, 149, 183, 217, 250};
  for (int i = 0; i + 1 < 5; ++i) {
    const int x = (centres[i] + centres[i + 1]) / 2;
    for (int y = 12; y <= 33; ++y) EXPECT_FALSE(light_ink(panel.at(x, y))) << "legends meet at " << x << "," << y;
  }
}

}  // namespace
