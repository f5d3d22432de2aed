// The bench on a module of another author's: its files go where --out
// says and nowhere else, and what is particular to a module it is not given
// (a panel file, a scenario, a gauge that reads the GPS records) is neither
// run nor printed; its reports hold each figure against its floor.
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/bench.h"
#include "cli/command.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(BenchTest, AnotherModulesBenchWritesOnlyWhereOutSays) {
  const fs::path dir = fs::temp_directory_path() / "panelhost-bench-test";
  fs::remove_all(dir);
  const std::string out = (dir / "figures").string();
  const std::string module = beside_test("fixtures/MYGAUGE.dll");
  std::vector<const char*> argv = {"panelhost", "bench", module.c_str(), "--quick", "--out", out.c_str()};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = panel::cli::run(static_cast<int>(argv.size()), argv.data());
  const std::string printed = testing::internal::GetCapturedStdout(), said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0) << said;
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) files.insert(fs::relative(e.path(), dir).generic_string());
  EXPECT_EQ(files, (std::set<std::string>{"figures", "figures/bench.png", "figures/bench.txt"}));
  // The paths as given, the figures of what it was not given left out in silence.
  EXPECT_NE(printed.find("\n" + out + "/bench.txt\n" + out + "/bench.png\n"), std::string::npos) << printed;
  for (const char* absent : {"map frame", "panel frame", "real time", "validate"}) {
    EXPECT_EQ(printed.find(absent), std::string::npos) << absent << "\n" << printed;
  }
  EXPECT_EQ(said, "");
  EXPECT_NE(printed.find("frame of MyClock"), std::string::npos) << printed;
  fs::remove_all(dir);
}

// Runs bench --quick on a fixture module into a scratch folder; its output.
std::string bench_of(const std::string& fixture) {
  const fs::path dir = fs::temp_directory_path() / ("panelhost-bench-" + fixture);
  const std::string module = beside_test(("fixtures/" + fixture + ".dll").c_str()), out = dir.string();
  std::vector<const char*> argv = {"panelhost", "bench", module.c_str(), "--quick", "--out", out.c_str()};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = panel::cli::run(static_cast<int>(argv.size()), argv.data());
  const std::string printed = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0) << printed;
  fs::remove_all(dir);
  return printed;
}

// The line of a figure in the text report, or empty.
std::string line_of(const std::string& text, const std::string& figure) {
  const size_t at = text.find("\n" + figure + " ");
  return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// A callback that sleeps 40 ms a call: timed apart from the others and named
// as slow, the bench within its time; the host's targets for figures that
// hold the module's time (the renderer's on its pictures) not applied to it.
TEST(BenchTest, ASlowCallbackIsNamedAndTheHostsTargetsAreNotItsOwn) {
  const std::string printed = bench_of("fixture_slow_callback");
  const std::string slow = line_of(printed, "call: \"Attitude\" needle 101 at (4, 4): its value callback");
  EXPECT_NE(slow.find("SLOW, more than a tenth of the 1/18 s frame"), std::string::npos) << printed;
  EXPECT_EQ(line_of(printed, "call: the draw routine of \"Attitude\"").find("SLOW"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\nslow call: \"Attitude\" needle 101 at (4, 4): its value callback took "), std::string::npos)
      << printed;
  for (const char* figure : {"renderer at scale 1", "renderer at scale 2", "frame of Attitude"}) {
    const std::string line = line_of(printed, figure);
    EXPECT_NE(line, "") << figure << "\n" << printed;
    EXPECT_EQ(line.find("NOT MET"), std::string::npos) << line;
  }
}

// The module's own heap blocks, counted through the page heap: 2 KiB of the
// process heap a frame in each of two gauges.
TEST(BenchTest, TheModulesOwnAllocationsAreCounted) {
  const std::string printed = bench_of("fixture_memory_leak");
  EXPECT_NE(line_of(printed, "the module's heap blocks a frame").find(" 2.00 "), std::string::npos) << printed;
  EXPECT_NE(line_of(printed, "the module's heap bytes held").find("4096 bytes more a frame"), std::string::npos)
      << printed;
}

// A target met and one missed, a figure whose floor is none, a name that
// needs escaping in JSON.
TEST(BenchTest, ReportsHoldEachFigureToItsTarget) {
  const std::vector<panel::bench::Figure> figures = {
      {.name = "fast", .value = 2, .unit = "us", .floor = 1, .floor_name = "one", .target = 5},
      {.name = "slow \"one\"", .value = 30, .unit = "ns/pixel", .floor = 1, .floor_name = "copy", .limit = 20},
      {.name = "allocations", .value = 0, .floor = 0, .floor_name = "none"},
  };
  const std::string text = panel::bench::text_report("a machine", figures);
  EXPECT_NE(text.find("panelhost bench on a machine"), std::string::npos);
  EXPECT_NE(text.find("<= 5.00 met"), std::string::npos) << text;
  EXPECT_NE(text.find("<= 20.0 ns/pixel NOT MET"), std::string::npos) << text;
  EXPECT_NE(text.find("0 met"), std::string::npos) << text;
  const std::string json = panel::bench::json_report("a machine", figures);
  EXPECT_NE(json.find("\"name\": \"slow \\\"one\\\"\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"ratio\": 2, \"target_ratio\": 5, \"target_value\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"ratio\": null"), std::string::npos) << json;
}

}  // namespace
