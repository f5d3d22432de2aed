// The support library: files written whole or refused with the reason, the
// program's folder, a child's last words, a machine's share of a run.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/child_output.h"
#include "support/file_watch.h"
#include "support/files.h"
#include "support/paths.h"
#include "support/shard.h"
#include "validate/fuzz.h"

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

// The N shares of a run follow one another from its first item to its
// last, none empty where there are items enough; shares of at least one
// grain break at multiples of it (the fuzz's blocks, which a shard's
// processes run as the whole run does). Bad K/N text is refused with the
// reason.
TEST(SupportShard, TheSharesOfARunHoldEachItemOnce) {
  struct Case {
    uint64_t items;
    unsigned shards;
    uint64_t grain;
  };
  for (const Case c : {Case{40, 3, 1}, Case{40, 40, 1}, Case{7, 10, 1}, Case{600, 2, 25000},
                       Case{1000000, 3, 25000}, Case{1000000000, 1000000, 25000}, Case{60000, 2, 25000}}) {
    SCOPED_TRACE(std::to_string(c.items) + " in " + std::to_string(c.shards));
    uint64_t next = 0;
    for (unsigned k = 1; k <= c.shards; ++k) {
      const auto [first, end] = panel::Shard{.index = k, .count = c.shards}.share(c.items, c.grain);
      ASSERT_EQ(first, next) << k;
      ASSERT_LE(first, end) << k;
      if (c.items >= c.shards) {
        EXPECT_LT(first, end) << k;
      }
      if (c.items / c.shards >= c.grain && k < c.shards) {
        EXPECT_EQ(end % c.grain, 0u) << k;
      }
      next = end;
    }
    EXPECT_EQ(next, c.items);
  }
  // The fuzz's shares of a million break between its blocks of 25,000.
  const panel::Shard second{.index = 2, .count = 3};
  EXPECT_EQ(panel::shard_cases(1000000, second), std::make_pair(uint64_t{325000}, uint64_t{675000}));
  // Its processes run the whole run's blocks, a share cut where it starts or ends within one.
  using Blocks = std::vector<std::pair<uint64_t, uint64_t>>;
  EXPECT_EQ(panel::fuzz_blocks(325000, 675000).size(), 14u);
  EXPECT_EQ(panel::fuzz_blocks(30000, 80000), (Blocks{{30000, 50000}, {50000, 75000}, {75000, 80000}}));
  panel::Shard shard;
  std::string why;
  ASSERT_TRUE(panel::read_shard("2/4", &shard, &why));
  EXPECT_EQ(shard.text(), "2/4");
  for (const char* bad : {"0/4", "5/4", "2", "2/0", "-1/4", "1/4x", "1/1000001", ""}) {
    EXPECT_FALSE(panel::read_shard(bad, &shard, &why)) << bad;
  }
  EXPECT_EQ(why, "\"\" is not K/N, shard K of N with 1 <= K <= N <= 1000000 (such as 2/4)");
}

// A change is told once it has held still for the settle time, once for
// each change; a file that is gone is no change until it is back.
TEST(SupportFileWatch, AChangeIsToldOnceItHasSettled) {
  const fs::path file = fs::temp_directory_path() / "panelhost-watched.dll";
  auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
  write("first");
  panel::support::FileWatch watch(file.string(), 0.3);
  EXPECT_FALSE(watch.changed(0.0));
  write("second, longer");
  EXPECT_FALSE(watch.changed(1.0));  // seen moving
  EXPECT_FALSE(watch.changed(1.2));  // not yet settled
  EXPECT_TRUE(watch.changed(1.4));
  EXPECT_FALSE(watch.changed(2.0));  // told once
  fs::remove(file);
  EXPECT_FALSE(watch.changed(3.0));
  EXPECT_FALSE(watch.changed(4.0));  // gone: no change to load
  write("third");
  EXPECT_FALSE(watch.changed(5.0));
  EXPECT_TRUE(watch.changed(5.5));
  fs::remove(file);
}

}  // namespace
