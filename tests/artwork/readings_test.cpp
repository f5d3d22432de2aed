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
#include "nav/vor1_geometry.h"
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
