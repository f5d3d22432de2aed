// The support library: files written whole or refused with the reason, the
// program's folder, a child's last words.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/child_output.h"
#include "support/files.h"
#include "support/paths.h"

namespace {

namespace fs = std::filesystem;

TEST(SupportFiles, WrittenWholeOrRefusedWithTheReason) {
  const fs::path dir = fs::temp_directory_path() / "panelhost-support-test";
  fs::remove_all(dir);
  std::string reason;
  ASSERT_TRUE(panel::support::make_folders((dir / "a" / "b").string(), &reason)) << reason;
  const std::string file = (dir / "a" / "b" / "x.txt").string();
  ASSERT_TRUE(panel::support::write_file(file, std::string_view("one\0two", 7), &reason)) << reason;
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("one\0two", 7));
  in.close();
  // A file where a folder is wanted, a folder where a file is wanted, a folder that is not there.
  EXPECT_FALSE(panel::support::make_folders(file, &reason));
  EXPECT_EQ(reason, "a file of that name is in the way");
  reason.clear();
  EXPECT_FALSE(panel::support::write_file((dir / "a").string(), "x", &reason));
  EXPECT_FALSE(reason.empty());
  reason.clear();
  EXPECT_FALSE(panel::support::write_file((dir / "none" / "x.txt").string(), "x", &reason));
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
  fs::remove_all(dir);
}

TEST(SupportPaths, TheProgramsFolderHoldsTheProgram) {
  const std::string program = panel::support::program_path();
  const std::string folder = panel::support::program_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.back() == '\\' || folder.back() == '/');
  EXPECT_EQ(program.rfind(folder, 0), 0u);
  EXPECT_TRUE(fs::is_regular_file(program));
}

// What a child said: the lines that say something, joined, the system's
// notes left out, the last 300 characters kept.
TEST(SupportChildOutput, LastWordsKeepWhatTheChildSaid) {
  using panel::support::last_words;
  EXPECT_EQ(last_words(""), "");
  EXPECT_EQ(last_words("0024:fixme:ver:GetCurrentPackageId stub\r\n\n"), "");
  EXPECT_EQ(last_words("terminate called after throwing an instance of 'E'\r\n  what():\tboom\n"
                       "0024:err:seh:NtRaiseException unhandled\n"),
            "terminate called after throwing an instance of 'E'   what(): boom");
  const std::string long_line(1000, 'x');
  EXPECT_EQ(last_words("start\n" + long_line + "\nend\n"), std::string(296, 'x') + " end");
  EXPECT_EQ(last_words("start\n" + long_line).size(), panel::support::kChildWordsLimit);
}

}  // namespace
