// The command line, in process: every bad value gives one line naming the
// option and exit status 2, before any module is loaded.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "validate/check.h"
#include "test_support.h"

namespace {

struct Ran {
  int status;
  std::string out, err;
};

Ran panelhost(std::vector<std::string> args) {
  args.insert(args.begin(), "panelhost");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = panel::cli::run(static_cast<int>(argv.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  Ran r{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  return r;
}

TEST(CliTest, BadCommandLinesGiveOneLineNamingTheOptionAndStatus2) {
  const std::string m = module_path();
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"render", m, "Altimetro", "out.png", "--scale", "-1"}, "panelhost render: --scale: \"-1\" is not a number above 0"},
      {{"render", m, "Altimetro", "out.png", "--scale", "0"}, "--scale: \"0\" is not a number above 0"},
      {{"render", m, "Altimetro", "out.png", "--scale", "1e6"}, "--scale: \"1e6\" is not a number above 0 and at most 32"},
      {{"render", m, "Altimetro", "out.png", "--scale", "two"}, "--scale: \"two\" is not a number"},
      {{"frame", m, "Attitude", "--frames", "abc"}, "--frames: \"abc\" is not a whole number from 1"},
      {{"frame", m, "Attitude", "--frames", "0"}, "--frames: \"0\" is not a whole number from 1"},
      {{"frame", m, "Attitude", "--frames", "2.5"}, "--frames: \"2.5\" is not a whole number"},
      {{"frame", m, "Attitude", "--var", "74=abc"}, "--var: the value \"abc\" in \"74=abc\" is not a number"},
      {{"frame", m, "Attitude", "--var", "altitude=1"}, "--var: \"altitude\" in \"altitude=1\" is not a token"},
      {{"frame", m, "Attitude", "--var", "74"}, "--var: \"74\" is not TOKEN=VALUE"},
      {{"frame", m, "Attitude", "--failure", "-3"}, "--failure: \"-3\" is not an unsigned 32-bit number"},
      {{"frame", m, "Attitude", "--scale", "2"}, "panelhost frame: The following arguments were not expected"},
      {{"frame", m}, "panelhost frame: GAUGE is required"},
      {{"click", m, "Altimetro", "4x", "5"}, "X: \"4x\" is not a whole number"},
      {{"click", m, "Altimetro", "4", "5", "--hold", "-1"}, "--hold: \"-1\" is not a number from 0 to 3600"},
      {{"tooltip", m, "FlightMap", "1", "2", "--gps-size", "big"}, "--gps-size: \"big\" is not an unsigned 32-bit number"},
      {{"validate", m, "--check", "nope"}, "--check: no check \"nope\""},
      {{"validate"}, "panelhost validate: MODULE is required"},
      {{"hover"}, "panelhost: no command \"hover\""},
      {{"fly"}, "panelhost fly: SCENARIO is required"},
      {{}, "panelhost: A subcommand is required"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    const Ran r = panelhost(c.args);
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << line << "\n" << r.err;
    EXPECT_EQ(r.out, "") << line;
  }
}

TEST(CliTest, LoaderErrorsAndUnknownGaugesAreStatus2InWords) {
  Ran r = panelhost({"render", "X.dll", "Altimetro", "out.png"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "panelhost: X.dll: file not found (system error 2)\n");
  r = panelhost({"frame", module_path(), "Nope"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the module has no gauge \"Nope\" (it has: Attitude,"), std::string::npos) << r.err;
}

TEST(CliTest, HelpOnEveryCommandAndTheChecksListed) {
  Ran r = panelhost({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* command : {"validate", "frame", "render", "render-all", "click", "tooltip", "fly", "tables"}) {
    EXPECT_NE(r.out.find(command), std::string::npos) << command;
    const Ran help = panelhost({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find("Usage: panelhost " + std::string(command)), std::string::npos) << help.out;
  }
  EXPECT_NE(r.out.find("76  KOHLSMAN_SETTING"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("65883  KOHLSMAN_INC"), std::string::npos) << r.out;

  r = panelhost({"validate", "--list"});
  EXPECT_EQ(r.status, 0);
  for (const panel::Check& c : panel::checks()) EXPECT_NE(r.out.find(c.id), std::string::npos) << c.id;
}

// Token names stand for their numbers; values reach the world as its table stores them.
TEST(CliTest, FrameTakesTokensByNumberOrName) {
  const Ran r = panelhost({"frame", module_path(), "Attitude", "--var", "ATTITUDE_PITCH=10", "--var", "80=30"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("sprite        4352  x 0 y 10 rotation 30"), std::string::npos) << r.out;
}

}  // namespace
