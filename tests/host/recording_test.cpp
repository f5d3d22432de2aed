// The live window's recording reads back as the scenario it stands for:
// each step at its frame, clicks with their points and holds, and the
// final tokens as expectations.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "scenario/player.h"
#include "scenario/scenario.h"
#include "scenario/recording.h"
#include "test_support.h"

namespace {

TEST(RecordingTest, ReadsBackAsTheStepsRecorded) {
  namespace fs = std::filesystem;
  panel::scenario::Recording r;
  r.set(0, 76, "", 29.92);
  r.press(20, "Altimetro", 40, 280);
  r.release(47);                    // held 27 frames, 1.5 s
  r.press(47, "VSI", 150, 100);     // let go within its frame: no hold
  r.release(47);
  r.set(47, 0, "throttle", 0.8);    // keys in the frame of the click
  r.set(60, 80, "", 1.0 / 3.0);
  const std::string path = (fs::temp_directory_path() / "veldan_recording_test.toml").string();
  ASSERT_TRUE(r.write(path, "C:\\aircraft\\panel\\panel.cfg", 90, {{74, 4921.259842519685}, {80, -0.0}}));

  panel::scenario::Scenario s;
  std::string error;
  ASSERT_TRUE(panel::scenario::read_file(path, panel::scenario::host_names(), &s, &error)) << error;
  // The panel from the recording's folder, so that both move together.
  EXPECT_EQ(fs::path(s.panel).is_relative(), true) << s.panel;
  EXPECT_EQ((fs::path(path).parent_path() / s.panel).lexically_normal(), fs::path("C:\\aircraft\\panel\\panel.cfg"))
      << s.panel;
  // Numbers in the shortest digits that read back the same.
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("value = 0.8\n"), std::string::npos) << text;
  EXPECT_NE(text.find("value = 29.92\n"), std::string::npos) << text;
  ASSERT_EQ(s.steps.size(), 8u);
  using panel::scenario::Action;
  struct Expected {
    Action action;
    int frame;
  } expected[] = {{Action::Set, 0},     {Action::Click, 20}, {Action::Click, 47},  {Action::Set, 47}, {Action::Set, 60},
                  {Action::Advance, 90}, {Action::Expect, 90}, {Action::Expect, 90}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(s.steps[i].action, expected[i].action) << i;
    EXPECT_EQ(s.steps[i].frame, expected[i].frame) << i;
  }
  EXPECT_EQ(s.steps[0].token, 76u);
  EXPECT_EQ(s.steps[0].value, 29.92);
  EXPECT_EQ(s.steps[1].gauge, "Altimetro");
  EXPECT_EQ(s.steps[1].x, 40);
  EXPECT_EQ(s.steps[1].y, 280);
  EXPECT_EQ(panel::scenario::frames_for(s.steps[1].hold), 27);
  EXPECT_EQ(s.steps[2].hold, 0.0);
  EXPECT_EQ(s.steps[3].name, "throttle");
  EXPECT_EQ(s.steps[4].value, 1.0 / 3.0);  // every bit of the value kept
  EXPECT_EQ(s.steps[6].token, 74u);
  EXPECT_EQ(s.steps[6].min, 4921.259842519685);
  EXPECT_EQ(s.steps[6].max, 4921.259842519685);
  EXPECT_EQ(s.total_frames, 90);
}

// Gauge names and panel paths are the module's and the person's to choose:
// quotes, backslashes, apostrophes and characters TOML must escape all read
// back as they were written.
TEST(RecordingTest, NamesReadBackAsWritten) {
  namespace fs = std::filesystem;
  const std::string names[] = {"My \"odd\" gauge", "back\\slash\\", "it's", "'both' \"kinds\"", "tab\tand\nnewline",
                               "]\n[[step]]\nadvance = 1\n#"};
  for (const std::string& name : names) {
    panel::scenario::Recording r;
    r.press(3, name, 1, 2);
    r.release(4);
    const std::string path = (fs::temp_directory_path() / "veldan_recording_names.toml").string();
    // A panel on another drive than the recording's is named as given.
    ASSERT_TRUE(r.write(path, "Q:\\it's \"here\"\\" + name, 5, {}));
    panel::scenario::Scenario s;
    std::string error;
    ASSERT_TRUE(panel::scenario::read_file(path, panel::scenario::host_names(), &s, &error)) << name << ": " << error;
    ASSERT_EQ(s.steps.size(), 2u) << name;
    EXPECT_EQ(s.steps[0].gauge, name);
    EXPECT_EQ(s.panel, "Q:\\it's \"here\"\\" + name);
  }
}

}  // namespace
