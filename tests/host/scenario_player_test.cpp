// Flying a scenario through the real module: steps at their frames, clicks on
// the gauges, expectations, the CSV of the record and its plot.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "panel/panel_drawing.h"
#include "scenario/player.h"
#include "scenario/plot.h"
#include "test_support.h"

namespace {

namespace token = veldan::token;

namespace fs = std::filesystem;
using panel::scenario::Scenario;

class ScenarioPlayerTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    out = (fs::temp_directory_path() / "veldan_scenario_player").string();
    fs::remove_all(out);
    fs::create_directories(out);
  }

  panel::scenario::FlightResult fly(const std::string& text) {
    Scenario s;
    std::string error;
    EXPECT_TRUE(panel::scenario::read(text, "t.toml", panel::scenario::host_names(), &s, &error)) << error;
    panel::Renderer renderer(host);
    panel::PanelProblems problems;
    EXPECT_TRUE(panel::read_panel_file(VELDAN_PANEL_FILE, &panel_file, &problems) &&
                panel::resolve_with_host(&panel_file, host, renderer, &problems));
    return panel::scenario::fly(host, s, out, nullptr, &panel_file);
  }

  std::string out;
  panel::PanelFile panel_file;
};

TEST_F(ScenarioPlayerTest, FliesTheStepsAndWritesTheRecord) {
  const auto result = fly(R"(gauges = ["RadioAP2", "Attitude"]
[record]
tokens = [80, 103]
every = 1
csv = "t.csv"
[[plot]]
file = "t.png"
[[step]]
set = 80
value = 0
[[step]]
click = "RadioAP2"
point = [89, 109]
[[step]]
click = "RadioAP2"
point = [146, 110]
[[step]]
advance = 10
[[step]]
expect = 80
min = 20
max = 23
for = 2
[[step]]
png = "p.png"
)");
  ASSERT_TRUE(result.passed) << result.message;
  EXPECT_EQ(world.vars().get(token::autopilot_engaged), 1.0);  // the A/P rocker's event

  std::ifstream csv(out + "/t.csv");
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "time_s,BANK_80,AUTOPILOT_ENGAGED_103");
  std::vector<std::string> rows;
  while (std::getline(csv, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 12u);  // at the end of each second
  EXPECT_EQ(rows[0].rfind("1.0000,", 0), 0u);
  double t = 0, bank = 0, ap = 0;
  char comma;
  std::istringstream(rows[11]) >> t >> comma >> bank >> comma >> ap;
  EXPECT_EQ(t, 12.0);
  EXPECT_GT(bank, 20.0);
  EXPECT_LT(bank, 23.0);
  EXPECT_EQ(ap, 1.0);
  EXPECT_GT(fs::file_size(out + "/t.png"), 1000u);
  EXPECT_GT(fs::file_size(out + "/p.png"), 1000u);
}

TEST_F(ScenarioPlayerTest, AnExpectationThatFailsNamesItsStep) {
  const auto result = fly("gauges = [\"RadioAP2\"]\n[[step]]\nadvance = 1\n\n[[step]]\nexpect = 80\nmin = 5\n");
  EXPECT_FALSE(result.passed);
  EXPECT_TRUE(result.expectation_failed);
  EXPECT_EQ(result.failed_line, 5);
  EXPECT_EQ(result.message, "expected token 80 BANK at least 5; at 1.00 s it was 0");

  const auto miss = fly("gauges = [\"RadioAP2\"]\n[[step]]\nclick = \"RadioAP2\"\npoint = [1, 1]\n");
  EXPECT_FALSE(miss.passed);
  EXPECT_FALSE(miss.expectation_failed);
  EXPECT_EQ(miss.failed_line, 2);
}

// A picture is written while the flight goes on; one that cannot be
// written fails the flight at its step's line all the same.
// A picture step with a kept picture: kept anew on purpose, then the same;
// past its tolerance the flight fails at the step with the difference
// written beside the picture, and within it passes.
TEST_F(ScenarioPlayerTest, PictureStepsCompareWithTheirKeptPicture) {
  const std::string kept = out + "/kept/a.png";
  const std::string flight = "gauges = [\"Altimetro\"]\n[[step]]\nset = 74\nvalue = 1000\n[[step]]\nframes = 1\n"
                             "[[step]]\npng = \"a.png\"\ngauge = \"Altimetro\"\nkept = '" + kept + "'\n";
  auto fly_kept = [&](const std::string& text, bool update) {
    Scenario s;
    std::string error;
    EXPECT_TRUE(panel::scenario::read(text, "t.toml", panel::scenario::host_names(), &s, &error)) << error;
    return panel::scenario::fly(host, s, out, nullptr, &panel_file, {}, update);
  };
  const auto missing = fly_kept(flight, false);
  EXPECT_FALSE(missing.passed);
  EXPECT_TRUE(missing.expectation_failed);
  EXPECT_NE(missing.message.find("cannot read the kept picture"), std::string::npos) << missing.message;

  const auto updated = fly_kept(flight, true);
  ASSERT_TRUE(updated.passed) << updated.message;
  ASSERT_EQ(updated.pictures.size(), 1u);
  EXPECT_TRUE(updated.pictures[0].updated);
  EXPECT_TRUE(fs::exists(kept));

  const auto same = fly_kept(flight, false);
  ASSERT_TRUE(same.passed) << same.message;
  EXPECT_EQ(same.pictures[0].message, "the same");
  EXPECT_TRUE(same.pictures[0].difference.empty());

  std::string moved = flight;
  moved.replace(moved.find("value = 1000"), 12, "value = 2000");
  const auto differs = fly_kept(moved, false);
  EXPECT_FALSE(differs.passed);
  EXPECT_TRUE(differs.expectation_failed);
  EXPECT_EQ(differs.failed_line, 7);
  EXPECT_NE(differs.message.find("past the tolerance"), std::string::npos) << differs.message;
  ASSERT_EQ(differs.pictures.size(), 1u);
  EXPECT_EQ(differs.pictures[0].difference, out + "/a.difference.png");
  const auto allowed = fly_kept(moved + "tolerance = 255\n", false);
  EXPECT_TRUE(allowed.passed) << allowed.message;
  EXPECT_TRUE(fs::exists(out + "/a.difference.png"));
}

TEST_F(ScenarioPlayerTest, APictureThatCannotBeWrittenNamesItsStep) {
  const auto result =
      fly("gauges = [\"RadioAP2\"]\n[[step]]\nadvance = 1\n\n[[step]]\npng = \"no_such_folder/a.png\"\ngauge = \"RadioAP2\"\n"
          "[[step]]\nadvance = 1\n");
  EXPECT_FALSE(result.passed);
  EXPECT_FALSE(result.expectation_failed);
  EXPECT_EQ(result.failed_line, 5);
  EXPECT_EQ(result.message, out + "/no_such_folder/a.png: cannot write the file");
}

// A set step shows at once: an expectation at the same time sees the
// altimeter at the altitude set, then reading 911 ft more for an inch more
// of setting, and the readout's unit is the one set.
TEST_F(ScenarioPlayerTest, ASetIsVisibleToTheNextStepAtTheSameTime) {
  const auto result = fly(R"(gauges = ["Temperature", "Altimetro"]
[[step]]
set = 76
value = 29.92
[[step]]
set = "altitude"
value = 5000
[[step]]
expect = 74
min = 4999
max = 5001
[[step]]
set = 76
value = 30.92
[[step]]
expect = 74
min = 5890
max = 5930
[[step]]
set = "temperature_unit"
value = 1
[[step]]
expect = 335
equals = 1
[[step]]
png = "t.png"
gauge = "Temperature"
)");
  ASSERT_TRUE(result.passed) << result.message;
  EXPECT_EQ(world.now_us(), 0);
  // The picture drew the unit set: the face's second child, the unit sign, shows °C.
  GAUGEHDR* temperature = gauge("Temperature");
  ASSERT_NE(temperature, nullptr);
  const ELEMENT_HEADER* unit = temperature->element_list[0]->children[1];
  ASSERT_EQ(unit->element_type, ELEMENT_TYPE_ICON);
  EXPECT_EQ(reinterpret_cast<const ELEMENT_ICON*>(unit)->host_index, 1);
}

// A fail step stops what the key fails at once, a repair step starts it
// again: NAV 2 on the VOR from the sample flight's start.
TEST_F(ScenarioPlayerTest, FailAndRepairStepsActAtOnce) {
  const auto result = fly(R"(gauges = ["vor2", "FlightMap"]
[[step]]
frames = 1
[[step]]
expect = 52
min = 1
max = 2
[[step]]
fail = 15
[[step]]
expect = 52
equals = 0
[[step]]
expect = 50
equals = 0
[[step]]
repair = 15
[[step]]
expect = 52
min = 1
max = 2
)");
  ASSERT_TRUE(result.passed) << result.message;
  EXPECT_TRUE(world.failures().empty());
}

// One line per series in its own colour, inside the axes.
TEST(PlotTest, DrawsOneLinePerSeries) {
  std::vector<double> times;
  panel::scenario::Series up{"up", {}}, down{"down", {}};
  for (int i = 0; i <= 100; ++i) {
    times.push_back(i * 0.5);
    up.values.push_back(i);
    down.values.push_back(-i);
  }
  panel::Canvas canvas;
  std::string error;
  ASSERT_TRUE(panel::scenario::draw_plot("two lines", times, {up, down}, {20.0}, &canvas, &error)) << error;
  for (size_t i = 0; i < 2; ++i) {
    const panel::Rgba colour = panel::scenario::plot_colour(i);
    int pixels = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) pixels += canvas.at(x, y) == colour;
    }
    EXPECT_GT(pixels, 500) << i;
  }
  EXPECT_FALSE(panel::scenario::draw_plot("one row", {0.0}, {up}, {}, &canvas, &error));
  EXPECT_EQ(error, "nothing to plot (fewer than two rows recorded)");
}

// A needle recorded while its receiver has no signal is left out, not drawn
// at zero where it would read as centred: the glide slope needle (850) while
// token 44 is 0, from 20 s to 30 s of a 50-second record.
TEST(PlotTest, LeavesAGapWhereTheNeedleHasNoSignal) {
  ASSERT_EQ(panel::scenario::signal_token(850), 44u);
  EXPECT_EQ(panel::scenario::signal_token(80), 0u);
  std::vector<double> times, needle, signal;
  for (int i = 0; i <= 100; ++i) {
    times.push_back(i * 0.5);
    needle.push_back(0.0);
    signal.push_back(i >= 40 && i <= 60 ? 0.0 : 1.0);
  }
  const panel::scenario::Series series{"glide slope", panel::scenario::with_gaps(needle, signal)};
  panel::Canvas canvas;
  std::string error;
  ASSERT_TRUE(panel::scenario::draw_plot("gaps", times, {series}, {}, &canvas, &error)) << error;
  // Columns of the line's colour, by flight time (80 pixels in, 896 wide).
  auto drawn_at = [&](double t) {
    const int x = 80 + static_cast<int>(t / 50.0 * 896);
    for (int y = 0; y < canvas.height(); ++y)
      if (canvas.at(x, y) == panel::scenario::plot_colour(0)) return true;
    return false;
  };
  for (double t : {5.0, 15.0, 35.0, 45.0}) EXPECT_TRUE(drawn_at(t)) << t;
  for (double t : {21.0, 25.0, 29.0}) EXPECT_FALSE(drawn_at(t)) << t;
}

}  // namespace
