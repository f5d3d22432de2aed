// fly and the live window fly a scenario through the same stepper: played
// by fly's loop and by the window's timer path (the live flight without its
// windows, one frame a tick), every step leaves the same tokens and the
// same pictures, and a step that cannot be played, or an expectation that
// does not hold, is told alike by both.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "panel/panel_drawing.h"
#include "scenario/player.h"
#include "sim/tokens.h"
#include "window/live_flight.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using panel::scenario::FlightResult;
using panel::scenario::Scenario;
using panel::scenario::Step;

// The world at the end of a step: its line, the flight time and every token
// of the host's table.
struct Snapshot {
  int line = 0;
  double seconds = 0;
  std::vector<double> tokens;
};

Snapshot snapshot(const panel::sim::World& world, const Step& step) {
  Snapshot s{step.line, world.now(), {}};
  for (const panel::sim::Token& t : panel::sim::tokens()) s.tokens.push_back(world.vars().get(t.id));
  return s;
}

// A host of its own with the module loaded (its gauges start afresh) and
// the aircraft's panel resolved against it: one flight.
struct Host {
  Host() {
    std::string error;
    panel::PanelProblems problems;
    loaded = host.module().load(module_path(), &error) && panel::read_panel_file(VELDAN_PANEL_FILE, &panel, &problems) &&
             panel::resolve_with_host(&panel, host, renderer, &problems);
  }
  ~Host() { host.module().unload(); }

  panel::sim::World world;
  panel::PanelHost host{world};
  panel::Renderer renderer{host};
  panel::PanelFile panel;
  bool loaded = false;
};

Scenario read(const std::string& text, const panel::scenario::Names& names = panel::scenario::host_names()) {
  Scenario s;
  std::string error;
  EXPECT_TRUE(panel::scenario::read(text, "t.toml", names, &s, &error)) << error;
  return s;
}

std::string fresh_folder(const char* name) {
  const fs::path dir = fs::temp_directory_path() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What fly made of a scenario.
struct ByFly {
  FlightResult result;
  std::vector<Snapshot> steps;
};

ByFly by_fly(const Scenario& s, const std::string& out) {
  Host h;
  EXPECT_TRUE(h.loaded);
  ByFly flown;
  flown.result = panel::scenario::fly(h.host, s, out, nullptr, &h.panel,
                                      [&](const Step& step) { flown.steps.push_back(snapshot(h.world, step)); });
  return flown;
}

// What the live window's timer made of it: a frame a tick until the
// scenario has played every step, or the flight has stopped.
struct ByTimer {
  int status = 0;
  bool running = true;
  std::string told;  // the console's error lines
  std::vector<Snapshot> steps;
};

ByTimer by_timer(const Scenario& s, const std::string& out) {
  Host h;
  EXPECT_TRUE(h.loaded);
  ByTimer flown;
  const std::string told = (fs::temp_directory_path() / "veldan_one_flight_told.txt").string();
  std::FILE* err = std::fopen(told.c_str(), "wb");
  std::FILE* quiet = std::fopen((told + ".out").c_str(), "w");  // the progress lines, not compared
  {
    panel::Mouse mouse(h.host);
    panel::window::LiveFlight live(
        h.host, h.renderer, mouse, h.panel, s,
        {.scenario_path = "t.toml",
         .out_dir = out,
         .out = quiet,
         .err = err,
         .after_step = [&](const Step& step) { flown.steps.push_back(snapshot(h.world, step)); }});
    if (live.install()) {
      while (live.running() && !live.scenario_done() && live.frames() <= s.total_frames) live.frame();
      live.finish();
    }
    flown.status = live.status();
    flown.running = live.running();
  }
  std::fclose(err);
  std::fclose(quiet);
  flown.told = contents(told);
  return flown;
}

// Tokens alike, a NaN (no signal) alike to a NaN.
bool same(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  }
  return true;
}

// Every kind of step: tokens and quantities set, clicks pressed and held
// (the autopilot engaged on a bank), time passing, a failure and its
// repair, expectations now and over time, pictures of a gauge and of the
// whole panel.
TEST(OneFlightTest, FlyAndTheWindowsTimerLeaveTheSameTokensAfterEachStep) {
  const Scenario s = read(R"([[step]]
set = 76
value = 29.92
[[step]]
set = "throttle"
value = 0.8
[[step]]
set = 80
value = 0
[[step]]
click = "RadioAP2"
point = [89, 109]
[[step]]
click = "RadioAP2"
point = [146, 110]
hold = 0.5
[[step]]
advance = 2
[[step]]
fail = 15
[[step]]
png = "failed.png"
gauge = "vor2"
[[step]]
repair = 15
[[step]]
expect = 103
equals = 1
[[step]]
expect = 80
min = -60
max = 60
for = 1
[[step]]
at = 5
png = "panel.png"
[[step]]
frames = 3
)");
  const std::string fly_out = fresh_folder("veldan_one_flight_fly");
  const std::string timer_out = fresh_folder("veldan_one_flight_timer");
  const ByFly fly = by_fly(s, fly_out);
  ASSERT_TRUE(fly.result.passed) << fly.result.message;
  const ByTimer timer = by_timer(s, timer_out);
  EXPECT_EQ(timer.status, 0) << timer.told;
  EXPECT_EQ(timer.told, "");

  ASSERT_EQ(fly.steps.size(), s.steps.size());
  ASSERT_EQ(timer.steps.size(), s.steps.size());
  for (size_t i = 0; i < s.steps.size(); ++i) {
    EXPECT_EQ(timer.steps[i].line, fly.steps[i].line);
    EXPECT_EQ(timer.steps[i].seconds, fly.steps[i].seconds) << "line " << fly.steps[i].line;
    EXPECT_TRUE(same(timer.steps[i].tokens, fly.steps[i].tokens)) << "after the step of line " << fly.steps[i].line;
  }
  EXPECT_NEAR(fly.steps.back().seconds, 5.0 + 3 / 18.0, 1e-4);  // every step played, the last at its time
  for (const char* picture : {"failed.png", "panel.png"}) {
    const std::string flown = contents(fly_out + "/" + picture);
    EXPECT_GT(flown.size(), 1000u) << picture;
    EXPECT_TRUE(flown == contents(timer_out + "/" + picture)) << picture;
  }
}

// A step that cannot be played ends the flight in both with the same line
// and message (the window closes, its status 2); an expectation that does
// not hold is told alike, and leaves the window open with status 1.
TEST(OneFlightTest, AStepThatFailsIsToldAlikeByBoth) {
  // A quantity the reader is told of and the world refuses.
  static const panel::sim::Quantity flaps{"flaps", "0 up to 1 down", 0.0, 1.0, false};
  panel::scenario::Names names = panel::scenario::host_names();
  names.quantity = [](std::string_view name) { return name == "flaps" ? &flaps : panel::sim::find_quantity(name); };
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string message;
  } cases[] = {
      {"a refused set", "[[step]]\nadvance = 1\n[[step]]\nset = \"flaps\"\nvalue = 1\n", 3, "cannot set flaps"},
      {"a click that hits nothing", "[[step]]\nclick = \"RadioAP2\"\npoint = [1, 1]\n", 1,
       "no mouse rectangle of \"RadioAP2\" answers at (1, 1)"},
      {"a click on a gauge not installed", "gauges = [\"RadioAP2\"]\n[[step]]\nclick = \"VSI\"\npoint = [150, 100]\n", 2,
       "no gauge \"VSI\" is installed"},
      {"a picture of a gauge not installed", "gauges = [\"VSI\"]\n[[step]]\npng = \"a.png\"\ngauge = \"RadioAP2\"\n", 2,
       "no gauge \"RadioAP2\" is installed"},
      {"an expectation that does not hold", "[[step]]\nadvance = 1\n[[step]]\nexpect = 80\nmin = 5\n", 3,
       "expected token 80 BANK at least 5; at 1.00 s it was 0"},
  };
  const std::string out = fresh_folder("veldan_one_flight_failing");
  for (const Case& c : cases) {
    const Scenario s = read(c.text, names);
    const ByFly fly = by_fly(s, out);
    EXPECT_FALSE(fly.result.passed) << c.what;
    EXPECT_EQ(fly.result.failed_line, c.line) << c.what;
    EXPECT_EQ(fly.result.message, c.message) << c.what;
    const ByTimer timer = by_timer(s, out);
    EXPECT_EQ(timer.told, "view: t.toml:" + std::to_string(c.line) + ": " + c.message + "\n") << c.what;
    EXPECT_EQ(timer.status, fly.result.expectation_failed ? 1 : 2) << c.what;
    EXPECT_EQ(timer.running, fly.result.expectation_failed) << c.what;
    EXPECT_EQ(timer.steps.size(), fly.steps.size()) << c.what;
  }
}

}  // namespace

namespace {

// The milliseconds a line gives right after its first words, or -1 where it
// does not start with them.
double ms_after(const std::string& line, const std::string& words) {
  return line.rfind(words, 0) == 0 ? std::strtod(line.c_str() + words.size(), nullptr) : -1.0;
}

// --quit-after ends the live flight at that much simulated time, on
// whichever frame it falls (not only on the frames that judge slow calls).
TEST(OneFlightTest, TheLiveFlightEndsAtItsQuitAfterTime) {
  for (const double quit_after : {0.5, 1.0, 2.25}) {
    Host h;
    ASSERT_TRUE(h.loaded);
    std::FILE* quiet = std::fopen((fs::temp_directory_path() / "veldan_quit_after.txt").string().c_str(), "w");
    panel::Mouse mouse(h.host);
    panel::window::LiveFlight live(h.host, h.renderer, mouse, h.panel, read("[[step]]\nadvance = 10\n"),
                                   {.quit_after = quit_after, .out = quiet, .err = quiet});
    ASSERT_TRUE(live.install());
    int frames = 0;
    while (live.running() && frames < 1000) {
      live.frame();
      ++frames;
    }
    std::fclose(quiet);
    EXPECT_EQ(frames, panel::scenario::frames_for(quit_after)) << "quit after " << quit_after << " s";
  }
}

// A callback that takes 40 ms of the 55.6 ms frame is named in the status
// line's text while it stays slow, and once on the console; the first
// second is not judged. Its time is at least the 40 ms it sleeps (more on a
// busy machine).
TEST(OneFlightTest, ACallbackTakingMoreThanATenthOfTheFrameIsNamed) {
  panel::sim::World world;
  panel::PanelHost host{world};
  panel::Renderer renderer{host};
  std::string error;
  ASSERT_TRUE(host.module().load(beside_test("fixtures\\fixture_slow_callback.dll"), &error)) << error;
  const panel::PanelFile panel;
  const std::string told = (fs::temp_directory_path() / "veldan_slow_call_told.txt").string();
  std::FILE* out = std::fopen(told.c_str(), "wb");
  std::string first_second, later;
  {
    panel::Mouse mouse(host);
    panel::window::LiveFlight live(host, renderer, mouse, panel, read("gauges = [\"Attitude\"]\n[[step]]\nadvance = 10\n"),
                                   {.out = out, .err = out});
    ASSERT_TRUE(live.install());
    for (int k = 0; k < 18; ++k) live.frame();
    first_second = live.slow_call();
    for (int k = 0; k < 18; ++k) live.frame();
    later = live.slow_call();
  }
  std::fclose(out);
  host.module().unload();
  EXPECT_EQ(first_second, "");
  EXPECT_GE(ms_after(later, "SLOW \"Attitude\" needle 101 at (4, 4): its value callback "), 39.0) << later;
  EXPECT_NE(later.find(" ms, over 5.6 ms"), std::string::npos) << later;
  const std::string lines = contents(told);
  EXPECT_GE(ms_after(lines, "view: slow call: \"Attitude\" needle 101 at (4, 4): its value callback took "), 39.0) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
}

}  // namespace
