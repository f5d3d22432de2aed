// The aircraft's main panel stands on a grid: each gauge drawn alone at the
// size the panel file gives it, and its visible part (what it paints) placed
// where the file puts it, is measured against its neighbours.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "drawn_gauge_test.h"
#include "panel/panel_drawing.h"
#include "panel/panel_file.h"

namespace {

struct Visible {
  int x0, y0, x1, y1;  // window pixels, x1 and y1 past the last painted ones
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

class PanelGridTest : public DrawnGaugeTest {
 protected:
  void SetUp() override {
    DrawnGaugeTest::SetUp();
    panel::PanelProblems problems;
    ASSERT_TRUE(panel::read_panel_file(VELDAN_PANEL_FILE, &file_, &problems)) << problems.errors[0];
    ASSERT_TRUE(panel::resolve_with_host(&file_, host, *renderer, &problems)) << problems.errors[0];
    main_ = file_.main_window();
    ASSERT_NE(main_, nullptr);
    for (const panel::PanelGauge& g : main_->gauges) {
      ASSERT_TRUE(host.gauges().install(g.gauge)) << g.name;
      host.clock().tick();
      const panel::Canvas alone = renderer->render(g.gauge, double(g.width) / g.design_width);
      Visible v{1 << 20, 1 << 20, -1, -1};
      for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
          if (alone.at(x, y).a >= 128) {
            v.x0 = std::min(v.x0, x), v.y0 = std::min(v.y0, y);
            v.x1 = std::max(v.x1, x + 1), v.y1 = std::max(v.y1, y + 1);
          }
      ASSERT_GE(v.x1, 0) << g.name << " paints nothing";
      visible_[g.name] = {g.x + v.x0, g.y + v.y0, g.x + v.x1, g.y + v.y1};
    }
  }

  Visible at(const std::string& name) {
    EXPECT_TRUE(visible_.count(name)) << name << " is not on the main panel";
    return visible_.count(name) ? visible_[name] : Visible{};
  }

  panel::PanelFile file_;
  const panel::PanelWindow* main_ = nullptr;
  std::map<std::string, Visible> visible_;
};

// The round instruments in two rows of four columns (the map takes the last
// place of the second row): every case as wide and as tall as the others,
// the rows' tops and the columns' left edges in line, and the gaps between
// neighbours the same across and down.
TEST_F(PanelGridTest, RoundInstrumentsStandOnOneGrid) {
  const std::vector<std::vector<std::string>> rows = {{"Adf", "Attitude", "Altimetro", "vor2"}, {"turn", "vor1", "VSI"}};
  const Visible first = at("Adf");
  EXPECT_GE(first.width(), 280) << "the cases are shown at their pictures' size";
  std::vector<int> gaps;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& name = rows[r][c];
      SCOPED_TRACE(name);
      const Visible v = at(name);
      EXPECT_EQ(v.width(), first.width()) << "case width";
      EXPECT_EQ(v.height(), first.height()) << "case height";
      EXPECT_EQ(v.y0, at(rows[r][0]).y0) << "not in line with its row";
      EXPECT_EQ(v.x0, at(rows[0][c]).x0) << "not in line with its column";
      if (c > 0) gaps.push_back(v.x0 - at(rows[r][c - 1]).x1);
    }
  }
  gaps.push_back(at("turn").y0 - first.y1);
  for (int gap : gaps) EXPECT_EQ(gap, gaps[0]) << "the gaps between the cases differ";
  EXPECT_GT(gaps[0], 0);
}

// The map and the autopilot line up with their rows: the map as tall as the
// second row and inside the fourth column, the autopilot ending at the
// grid's right edge with its top and bottom in line with the fuel gauge's at
// the start of the third row; the compass stands centred over the attitude
// indicator's case, above the first row.
TEST_F(PanelGridTest, MapAutopilotAndCompassLineUpWithTheGrid) {
  const Visible row2 = at("vor1"), column4 = at("vor2"), map = at("FlightMap");
  EXPECT_NEAR(map.y0, row2.y0, 1);
  EXPECT_NEAR(map.y1, row2.y1, 1);
  EXPECT_GE(map.x0, column4.x0);
  EXPECT_LE(map.x1, column4.x1);
  EXPECT_NEAR(map.x0 - column4.x0, column4.x1 - map.x1, 1) << "the map is not centred in its column";

  const Visible ap = at("RadioAP2"), fuel = at("Fuel");
  EXPECT_EQ(ap.x1, column4.x1);
  EXPECT_NEAR(ap.y0, fuel.y0, 1);
  EXPECT_NEAR(ap.y1, fuel.y1, 1);
  EXPECT_EQ(fuel.x0, at("Adf").x0);
  EXPECT_EQ(fuel.y0 - row2.y1, at("turn").y0 - at("Adf").y1) << "the third row is not as far below the second";
  for (const char* small : {"Fuel_Selector", "Temperature", "Control_Surfaces"}) {
    const Visible v = at(small);
    EXPECT_NEAR(v.y0 + v.y1, fuel.y0 + fuel.y1, 2) << small << " is not centred on the third row";
  }

  const Visible compass = at("Whiskey"), attitude = at("Attitude");
  EXPECT_NEAR(compass.x0 + compass.x1, attitude.x0 + attitude.x1, 2) << "the compass is not over the attitude indicator";
  EXPECT_LT(compass.y1, attitude.y0);
}

// No gauge of the main panel is shown more than one and a half times its
// pictures' size, nor stretched out of their proportions.
TEST_F(PanelGridTest, NoGaugeIsShownAboveOneAndAHalfTimesItsSize) {
  for (const panel::PanelGauge& g : main_->gauges) {
    SCOPED_TRACE(g.name);
    const double sx = double(g.width) / g.design_width, sy = double(g.height) / g.design_height;
    EXPECT_LE(sx, 1.5);
    EXPECT_LE(sy, 1.5);
    EXPECT_NEAR(sx, sy, 0.01) << "stretched";
  }
}

}  // namespace
