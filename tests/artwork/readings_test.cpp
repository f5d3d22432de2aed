// The instruments read right at every value the host can give: drawn through
// the panel host from the real module, at design scale, with the moving
// picture under test painted in one colour of its own (its shape kept), so
// that where it lies and what it covers can be told from the face beneath.
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "flight/turn_coordinator_geometry.h"
#include "flight/altimeter_geometry.h"
#include "nav/nav_geometry.h"
#include "nav/vor1_geometry.h"
#include "nav/vor2_geometry.h"
#include "render/gauge_sheet.h"
#include "sim/flight_model.h"
#include "systems/control_surfaces_geometry.h"
#include "systems/fuel_selector_geometry.h"
#include "drawn_gauge_test.h"

namespace {

namespace token = veldan::token;

using panel::Canvas;
using panel::Picture;
using panel::Rgba;

constexpr Rgba kMagenta{255, 0, 255, 255};

int brightness(Rgba c) { return std::max({int(c.r), int(c.g), int(c.b)}); }
// A printed mark: white or light grey, well above the dark faces.
bool mark(Rgba c) { return c.a > 0 && brightness(c) >= 150; }
// A pixel the painted picture covers, all but its edges.
bool covered(Rgba c) { return c.r >= 225 && c.g <= 50 && c.b >= 225; }

struct Pixel {
  int x, y;
};

class ReadingsTest : public DrawnGaugeTest {
 protected:
  // Paints bitmap `id` magenta wherever it is drawn, until restored.
  void paint(int id) {
    const Picture* p = renderer->bitmaps().get(id);
    ASSERT_NE(p, nullptr) << id;
    original_[id] = *p;
    Picture painted = *p;
    for (Rgba& c : painted.pixels)
      if (c.a > 0) c = kMagenta;
    renderer->bitmaps().put(id, std::move(painted));
  }

  void restore(int id) { renderer->bitmaps().put(id, original_.at(id)); }

  // A bitmap as the module has it.
  Picture face(int id) {
    const Picture* p = renderer->bitmaps().get(id);
    EXPECT_NE(p, nullptr) << id;
    return p ? *p : Picture{};
  }

  // Draws the gauge after frames enough for a needle to come round (at
  // most 6 degrees each).
  Canvas draw(const char* name, std::initializer_list<std::pair<uint32_t, double>> vars) {
    return DrawnGaugeTest::draw(name, vars, 40);
  }

  static std::vector<Pixel> covered_pixels(const Canvas& c) {
    std::vector<Pixel> out;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x)
        if (covered(c.at(x, y))) out.push_back({x, y});
    return out;
  }

  std::map<int, Picture> original_;
};

namespace turn = veldan::geometry::turn;

// The ball lies in the glass at rest and at either end of the slip's range,
// and there it meets the tube's end: the glass stops within a few pixels of
// the ball's side.
TEST_F(ReadingsTest, TurnBallStaysInsideTheTubeOverTheSlipsRange) {
  const Picture dial = face(337);
  auto glass = [&](int x, int y) { return dial.at(x, y).a > 0 && brightness(dial.at(x, y)) >= 60; };
  paint(338);
  for (double slip : {-turn::kSlipRange, 0.0, turn::kSlipRange}) {
    SCOPED_TRACE(slip);
    const std::vector<Pixel> ball = covered_pixels(draw("turn", {{token::slip_ball, slip}}));
    ASSERT_GT(ball.size(), 500u);
    int outside = 0, left = 1000, right = -1, row = 0;
    for (Pixel p : ball) {
      if (!glass(p.x, p.y) && outside++ == 0) ADD_FAILURE() << "ball off the glass at " << p.x << "," << p.y;
      if (p.x < left) left = p.x, row = p.y;
      if (p.x > right) right = p.x;
    }
    EXPECT_EQ(outside, 0) << "ball pixels off the glass";
    if (slip < 0) {
      EXPECT_FALSE(glass(left - 4, row)) << "the tube runs on past the ball at " << left;
    } else if (slip > 0) {
      EXPECT_FALSE(glass(right + 4, row)) << "the tube runs on past the ball at " << right;
    }
  }
}

// Wings level and at the standard rate either way: the wings cover no mark
// and none of the flag window, and the mark the tip is read against starts
// right beyond it.
TEST_F(ReadingsTest, TurnWingsLieOverNoMarkAndEndWhereTheirMarksBegin) {
  const Picture dial = face(337);
  const Picture flag = face(340);
  paint(341);
  for (double rate : {-turn::kStandardRate, 0.0, turn::kStandardRate}) {
    SCOPED_TRACE(rate);
    const std::vector<Pixel> wings =
        covered_pixels(draw("turn", {{token::turn_rate, rate}, {token::turn_coordinator_flag, 1.0}}));
    ASSERT_GT(wings.size(), 300u);
    int hidden = 0, over_flag = 0;
    for (Pixel p : wings) {
      hidden += mark(dial.at(p.x, p.y));
      const int fx = p.x - turn::kFlagWindow.x, fy = p.y - turn::kFlagWindow.y;
      over_flag += fx >= 0 && fy >= 0 && fx < flag.width && fy < flag.height && flag.at(fx, fy).a > 0;
    }
    EXPECT_EQ(hidden, 0) << "mark pixels under the wings";
    EXPECT_EQ(over_flag, 0) << "the wings cross the OFF flag's window";
  }
  // At the standard rate right, the right tip (down to the right) has its
  // mark within three pixels beyond it, along the wing: the tip is the wing's
  // pixel farthest out along that line.
  const std::vector<Pixel> wings = covered_pixels(draw("turn", {{token::turn_rate, turn::kStandardRate}}));
  const double along = std::atan2(turn::kSymbolTable[3].y - turn::kSymbolPosition.y,
                                  double(turn::kSymbolTable[3].x - turn::kSymbolPosition.x));
  const double ux = std::cos(along), uy = std::sin(along);
  auto reach = [&](Pixel p) { return (p.x + 0.5 - turn::kSymbolPosition.x) * ux + (p.y + 0.5 - turn::kSymbolPosition.y) * uy; };
  Pixel tip = wings.front();
  for (Pixel p : wings)
    if (std::abs((p.x + 0.5 - turn::kSymbolPosition.x) * uy - (p.y + 0.5 - turn::kSymbolPosition.y) * ux) < 1.5 &&
        reach(p) > reach(tip))
      tip = p;
  bool mark_beyond = false;
  for (int d = 1; d <= 3; ++d)
    mark_beyond = mark_beyond || mark(dial.at(int(std::floor(tip.x + 0.5 + d * ux)), int(std::floor(tip.y + 0.5 + d * uy))));
  EXPECT_TRUE(mark_beyond) << "no mark just beyond the tip at " << tip.x << "," << tip.y;
}

namespace cs = veldan::geometry::control_surfaces;
using panel::sim::FlightModel;

// Each pointer at the flight model's full travel either way lies whole
// inside its slot and inside the picture.
TEST_F(ReadingsTest, ControlPointersStayInTheirTracksAtFullTravel) {
  struct Case {
    const char* what;
    int bitmap;
    uint32_t token;
    const cs::Slider& slider;
    double travel;
  };
  const Case cases[] = {
      {"trim", 5120, 783, cs::kTrim, FlightModel::kTrimTravel},
      {"aileron", 5376, 784, cs::kAileron, FlightModel::kAileronTravel},
      {"elevator", 5632, 782, cs::kElevator, FlightModel::kElevatorTravel},
      {"rudder", 5888, 786, cs::kRudder, FlightModel::kRudderTravel},
  };
  const Picture dial = face(4864);
  // The inside of a slot: its dark ground and the marks printed in it.
  auto in_slot = [&](Pixel p) {
    const Rgba c = dial.at(p.x, p.y);
    return c.a > 0 && (brightness(c) <= 24 || brightness(c) >= 150);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LE(c.travel, c.slider.travel) << "the flight model moves the control past the instrument's stops";
    paint(c.bitmap);
    const size_t at_rest = covered_pixels(draw("Control_Surfaces", {{c.token, 0.0}})).size();
    ASSERT_GT(at_rest, 15u);
    for (double v : {-c.travel, c.travel}) {
      const std::vector<Pixel> pointer = covered_pixels(draw("Control_Surfaces", {{c.token, v}}));
      int outside = 0;
      for (Pixel p : pointer) outside += !in_slot(p);
      EXPECT_EQ(outside, 0) << "pointer pixels off the slot at " << v;
      EXPECT_GE(pointer.size() + 2, at_rest) << "the pointer is cut at " << v;
    }
    draw("Control_Surfaces", {{c.token, 0.0}});
    restore(c.bitmap);
  }
}

namespace fs = veldan::geometry::fuel_selector;

// Each position's handle points at its own legend: the red pixel farthest
// from the hub lies nearer that legend than any other, and the four tips
// stand well apart.
TEST_F(ReadingsTest, FuelSelectorHandlePointsAtTheSelectedLegend) {
  struct Case {
    int state, image;  // token 307, and the image (legend) it shows
  };
  std::vector<std::pair<double, double>> tips;
  for (Case c : {Case{0, 0}, Case{1, 2}, Case{2, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.state);
    const Canvas canvas = draw("Fuel_Selector", {{token::fuel_selector, double(c.state)}});
    double best = -1, tx = 0, ty = 0;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) {
        const Rgba p = canvas.at(x, y);
        if (!(p.r > 150 && p.g < 90 && p.b < 90)) continue;
        const double d = std::hypot(x + 0.5 - fs::kCentreX, y + 0.5 - fs::kCentreY);
        if (d > best) best = d, tx = x + 0.5, ty = y + 0.5;
      }
    ASSERT_GT(best, 5.0) << "no pointed end";
    int nearest = 0;
    for (int i = 1; i < 4; ++i)
      if (std::hypot(tx - fs::kLegends[i].x, ty - fs::kLegends[i].y) <
          std::hypot(tx - fs::kLegends[nearest].x, ty - fs::kLegends[nearest].y))
        nearest = i;
    EXPECT_EQ(nearest, c.image) << "tip at " << tx << "," << ty;
    tips.emplace_back(tx, ty);
  }
  for (size_t i = 0; i < tips.size(); ++i)
    for (size_t j = i + 1; j < tips.size(); ++j)
      EXPECT_GT(std::hypot(tips[i].first - tips[j].first, tips[i].second - tips[j].second), 6.0) << i << " " << j;
}

namespace v1 = veldan::geometry::vor1;

// Both deviations at zero: each bar lies along the middle of the row of dots
// it stands on (the course bar on the vertical row, the glide slope bar on
// the horizontal one) within a pixel, and neither window's picture lies
// under the centred course bar.
TEST_F(ReadingsTest, Vor1BarsLieOnTheirDotRowsAtZeroAndClearOfTheWindows) {
  const Picture dial = face(9984);
  // The middle of a row of dots, across it: x of the vertical row, y of the
  // horizontal one, over mark pixels clear of the centre circle.
  auto row_middle = [&](bool vertical) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < dial.height; ++y)
      for (int x = 0; x < dial.width; ++x) {
        const double along = vertical ? y - v1::kCentreY : x - v1::kCentreX;
        const double across = vertical ? x - v1::kCentreX : y - v1::kCentreY;
        if (std::abs(across) > 6 || std::abs(along) < 12 || std::abs(along) > 70 || !mark(dial.at(x, y))) continue;
        sum += (vertical ? x : y) + 0.5;
        ++n;
      }
    EXPECT_GT(n, 20) << (vertical ? "vertical" : "horizontal") << " row";
    return n ? sum / n : NAN;
  };
  paint(9985);
  const Canvas c = draw("vor1", {{token::nav1_course_deviation, 0.0},
                                 {token::nav1_glide_slope_deviation, 0.0},
                                 {token::nav1_to_from, 1.0},
                                 {token::nav1_glide_slope_received, 1.0},
                                 {token::nav_source, 0.0}});
  // The course bar's middle above the centre, the glide slope bar's left of it.
  double cx = 0, cy = 0;
  int nx = 0, ny = 0;
  for (Pixel p : covered_pixels(c)) {
    if (p.y > 85 && p.y < v1::kCentreY - 15) cx += p.x + 0.5, ++nx;
    if (p.x > 75 && p.x < v1::kCentreX - 15) cy += p.y + 0.5, ++ny;
  }
  ASSERT_GT(nx, 50);
  ASSERT_GT(ny, 50);
  EXPECT_NEAR(cx / nx, row_middle(true), 1.0) << "course bar against the vertical row";
  EXPECT_NEAR(cy / ny, row_middle(false), 1.0) << "glide slope bar against the horizontal row";

  const std::vector<Pixel> bar = covered_pixels(c);
  for (int image : {9987, 9988, 9989}) {
    const Picture window = face(image);
    int under = 0;
    for (Pixel p : bar) {
      const int x = p.x - v1::kToFromWindow.x, y = p.y - v1::kToFromWindow.y;
      if (x >= 0 && y >= 0 && x < window.width && y < window.height) under += window.at(x, y).a > 0;
    }
    EXPECT_EQ(under, 0) << "window " << image << " under the centred bar";
  }
}

}  // namespace

namespace {

// The gauge sheet shows every picture that moves at more than one place,
// and no pose twice: the attitude indicator's three poses (bank and pitch),
// the fuel selector's four (each position) and the temperature's two (each
// unit) all differ; the map, where nothing moves, is drawn once.
TEST_F(ReadingsTest, SheetDrawsPicturesThatMoveAtEachPose) {
  const std::pair<const char*, int> gauges[] = {{"Attitude", 3}, {"Fuel_Selector", 4}, {"Temperature", 2}, {"FlightMap", 1}};
  for (const auto& [name, expected] : gauges) {
    SCOPED_TRACE(name);
    GAUGEHDR* g = host.module().find_gauge(name);
    ASSERT_TRUE(host.gauges().install(g));
    host.clock().tick();
    const int poses = panel::pose_count(g);
    EXPECT_EQ(poses, expected);
    std::vector<Canvas> drawn;
    for (int k = 0; k < poses; ++k) {
      panel::pose_gauge(g, k);
      drawn.push_back(renderer->render(g, 1.0));
    }
    for (size_t i = 0; i < drawn.size(); ++i)
      for (size_t j = i + 1; j < drawn.size(); ++j) {
        int differ = 0;
        for (int y = 0; y < drawn[i].height(); ++y)
          for (int x = 0; x < drawn[i].width(); ++x) differ += !(drawn[i].at(x, y) == drawn[j].at(x, y));
        EXPECT_GT(differ, 20) << "poses " << i << " and " << j << " look alike";
      }
  }
}

}  // namespace

namespace {

namespace v2 = veldan::geometry::vor2;
namespace alt = veldan::geometry::altimeter;
namespace nav = veldan::geometry::nav;

// Mark pixels of a picture inside a box of the gauge it stands in at `at`.
int marks_in(const Picture& p, Pixel at, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(y0, at.y); y <= std::min(y1, at.y + p.height - 1); ++y)
    for (int x = std::max(x0, at.x); x <= std::min(x1, at.x + p.width - 1); ++x) n += mark(p.at(x - at.x, y - at.y));
  return n;
}

// The ADF's bearing pointer reaches the card's graduation: at every tenth
// degree its tip (the painted pixel farthest from the centre) lies within
// two pixels of a card mark, and the card's marks begin no further out than
// the tip.
TEST_F(ReadingsTest, AdfPointerTipReachesTheCardsGraduation) {
  const Pixel centre{150, 150};
  for (double bearing : {0.0, 30.0, 90.0, 160.0, 250.0, 320.0}) {
    SCOPED_TRACE(bearing);
    paint(12594);
    const std::vector<Pixel> pointer =
        covered_pixels(draw("Adf", {{token::adf_card, 0.0}, {token::adf_relative_bearing, bearing}}));
    ASSERT_GT(pointer.size(), 200u);
    restore(12594);
    Pixel tip = pointer.front();
    auto reach = [&](Pixel p) { return std::hypot(p.x + 0.5 - centre.x, p.y + 0.5 - centre.y); };
    for (Pixel p : pointer)
      if (reach(p) > reach(tip)) tip = p;
    // The gauge without its pointer: the card and the glass beneath the tip.
    renderer->bitmaps().put(12594, Picture{179, 15, std::vector<Rgba>(179 * 15, Rgba{0, 0, 0, 0})});
    const Canvas card = draw("Adf", {{token::adf_card, 0.0}, {token::adf_relative_bearing, bearing}});
    restore(12594);
    bool reached = false;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) reached = reached || mark(card.at(tip.x + dx, tip.y + dy));
    EXPECT_TRUE(reached) << "no card mark at the tip " << tip.x << "," << tip.y << ", " << reach(tip) << " from the centre";
  }
}

// NAV 2 reads as NAV 1: the face and the card's window hold one ring, where
// the bar crosses the row of dots through the centre at zero, and nothing
// else is printed inside the card's figures but that row; the bar at full
// scale either way lies over the row's outermost dot.
TEST_F(ReadingsTest, Vor2ReadsOnOneRowThroughTheCentreWithOneZeroRing) {
  const Picture dial = face(352);
  const Pixel window = {nav::kVor2CardWindow.x, nav::kVor2CardWindow.y};
  const Picture glass = face(361);
  const int row = nav::kFaceCentre.y;
  // Off the row, inside radius 70 of the centre: nothing printed.
  int off_row = 0;
  double ring_x = 0;
  int ring_n = 0;
  for (int y = 0; y < dial.height; ++y)
    for (int x = 0; x < dial.width; ++x) {
      const double r = std::hypot(x + 0.5 - nav::kFaceCentre.x, y + 0.5 - row);
      if (r > 70) continue;
      const int gx = x - window.x, gy = y - window.y;
      const bool printed = mark(dial.at(x, y)) ||
                           (gx >= 0 && gy >= 0 && gx < glass.width && gy < glass.height && mark(glass.at(gx, gy)));
      if (!printed) continue;
      if (std::abs(y + 0.5 - row) > 7) ++off_row;
      if (std::abs(x + 0.5 - v2::kCoursePosition.x) <= 7 && std::abs(y + 0.5 - row) <= 7) ring_x += x + 0.5, ++ring_n;
    }
  EXPECT_EQ(off_row, 0) << "marks off the row of dots";
  ASSERT_GT(ring_n, 20) << "no ring at the row's middle";
  ring_x /= ring_n;

  paint(354);
  struct Case {
    double value;
    int dot;  // which end's outermost dot, -1 left, 0 the ring, 1 right
  };
  for (Case c : {Case{0.0, 0}, Case{127.0, 1}, Case{-128.0, -1}}) {
    SCOPED_TRACE(c.value);
    const Canvas canvas = draw("vor2", {{token::nav2_course_deviation, c.value}, {token::nav2_to_from, 0.0}});
    double bar_x = 0;
    int n = 0;
    for (Pixel p : covered_pixels(canvas))
      if (std::abs(p.y + 0.5 - row) <= 1) bar_x += p.x + 0.5, ++n;
    ASSERT_GT(n, 2) << "the bar does not cross the row";
    bar_x /= n;
    double target = ring_x;
    if (c.dot != 0) {
      // The outermost dot on that side: the farthest mark run along the row.
      int x = int(ring_x);
      for (int k = 1; k < 80; ++k) {
        const int at = int(ring_x) + c.dot * k;
        if (at >= 0 && at < dial.width && mark(dial.at(at, row))) x = at;
      }
      double sum = 0;
      int m = 0;
      for (int at = x - 4; at <= x + 4; ++at)
        if (mark(dial.at(at, row))) sum += at + 0.5, ++m;
      target = sum / m;
    }
    EXPECT_NEAR(bar_x, target, 1.5) << "the bar at " << c.value << " against its mark";
  }
}

// No mark of a face lies under the windows drawn over it: the altimeter's
// pressure window with its frame, the turn coordinator's OFF flag, and the
// course indicators' TO-FROM and glide slope windows in every image.
TEST_F(ReadingsTest, NoMarkLiesUnderAWindow) {
  struct Case {
    const char* what;
    int face;
    int window;  // the picture over the face
    Pixel at;    // where it stands on the face
    int grow;    // pixels round its drawn part that must be clear too
  };
  const Case cases[] = {
      {"pressure window", 304, 310, {alt::kPressureWindow.x, alt::kPressureWindow.y}, 0},
      {"OFF flag", 337, 340, {turn::kFlagWindow.x, turn::kFlagWindow.y}, 0},
      {"NAV 1 TO", 9984, 9987, {v1::kToFromWindow.x, v1::kToFromWindow.y}, 0},
      {"NAV 1 FROM", 9984, 9988, {v1::kToFromWindow.x, v1::kToFromWindow.y}, 0},
      {"NAV 1 flag", 9984, 9989, {v1::kToFromWindow.x, v1::kToFromWindow.y}, 0},
      {"NAV 1 GS flag", 9984, 9991, {v1::kGlideSlopeWindow.x, v1::kGlideSlopeWindow.y}, 0},
      {"NAV 1 GS plate", 9984, 9992, {v1::kGlideSlopeWindow.x, v1::kGlideSlopeWindow.y}, 0},
      {"NAV 2 TO", 352, 356, {v2::kToFromWindow.x, v2::kToFromWindow.y}, 0},
      {"NAV 2 FROM", 352, 357, {v2::kToFromWindow.x, v2::kToFromWindow.y}, 0},
      {"NAV 2 flag", 352, 358, {v2::kToFromWindow.x, v2::kToFromWindow.y}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Picture dial = face(c.face), window = face(c.window);
    int under = 0;
    for (int y = 0; y < window.height; ++y)
      for (int x = 0; x < window.width; ++x) {
        if (window.at(x, y).a == 0) continue;
        under += marks_in(dial, {0, 0}, c.at.x + x - c.grow, c.at.y + y - c.grow, c.at.x + x + c.grow, c.at.y + y + c.grow) > 0;
      }
    EXPECT_EQ(under, 0) << "window pixels over a mark";
  }
  // The pressure window's frame on the face, drawn round its opening: no
  // graduation mark (what lies more than 100 pixels out from the pointers'
  // centre) within three pixels of it.
  const Picture dial = face(304);
  int at_frame = 0;
  for (int y = alt::kPressureWindow.y + 4; y <= alt::kPressureWindow.y + 48; ++y)
    for (int x = alt::kPressureWindow.x - 4; x <= alt::kPressureWindow.x + 40; ++x)
      at_frame += mark(dial.at(x, y)) && std::hypot(x + 0.5 - alt::kPointerPosition.x, y + 0.5 - alt::kPointerPosition.y) > 100;
  EXPECT_EQ(at_frame, 0) << "graduation marks at the pressure window's frame";
}

}  // namespace
