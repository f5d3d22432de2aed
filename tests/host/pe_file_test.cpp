// The module file read before loading: its problems in words, its exports and
// where ImportTable lies, from files that break one thing each.
#include <fstream>
#include <iterator>

#include "probe/pe_file.h"
#include "test_support.h"

namespace {

std::string fixture(const char* name) { return beside_test("fixtures\\") + name; }

// A file that cannot be opened gives an empty vector, which the size check in the test that uses
// it catches.
std::vector<char> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A folder of its own for files the test makes.
class PeFileTest : public ::testing::Test {
 protected:
  // The process number in the folder's name keeps test processes running at once apart;
  // GetTempPathA ends its path with a backslash, so none is added.
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "pe_file_test_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir_.c_str(), nullptr);
  }
  // RemoveDirectoryA removes an empty folder only, so the files noted by make go first.
  void TearDown() override {
    for (const std::string& f : made_) DeleteFileA(f.c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  std::string make(const char* name, const std::vector<char>& bytes) {
    const std::string path = dir_ + "\\" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    made_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> made_;
};

TEST_F(PeFileTest, SoundModuleReadsWithItsExportsAndAWritableImportTable) {
  const panel::PeFile f = panel::read_pe_file(fixture("fixture_sound.dll"));
  ASSERT_TRUE(f.ok()) << f.problem;
  EXPECT_EQ(f.export_name, "VELDAN_GAUGE.dll");
  ASSERT_EQ(f.exports.size(), 2u);
  const panel::PeExport* table = f.find_export("ImportTable");
  const panel::PeExport* linkage = f.find_export("Linkage");
  ASSERT_TRUE(table && linkage);
  EXPECT_EQ(table->ordinal, 1u);
  EXPECT_EQ(linkage->ordinal, 2u);
  EXPECT_FALSE(table->executable);
  EXPECT_TRUE(table->writable);
  // An empty string is how this check says that nothing is wrong.
  EXPECT_EQ(panel::import_table_problem(f), "");
  // Filled with ones, so that the zeros found below must have come from the read; three words are
  // or-ed together, so one bit set in any of them fails.
  uint32_t words[4] = {1, 1, 1, 1};
  ASSERT_TRUE(f.read(table->rva, words, sizeof words));
  EXPECT_EQ(words[0], 0xFu);
  EXPECT_EQ(words[1] | words[2] | words[3], 0u);
}

TEST_F(PeFileTest, FileProblemsAreNamedInWords) {
  const std::vector<char> sound = read_all(fixture("fixture_sound.dll"));
  // The cuts below take up to 1024 bytes from the start, so a missing or tiny fixture must stop
  // here.
  ASSERT_GT(sound.size(), 1024u);
  std::vector<char> x64 = sound;
  // The PE format keeps the offset of its signature at 0x3C. The signature is 4 bytes, so the
  // machine number stands at nt + 4: 0x8664, low byte first, marks x64.
  const uint32_t nt = *reinterpret_cast<const uint32_t*>(&sound[0x3C]);
  x64[nt + 4] = char(0x64), x64[nt + 5] = char(0x86);
  // 4 bytes of signature and 20 of file header make 24, so the cut at nt + 30 falls 6 bytes into
  // the optional header.
  std::vector<char> cut_headers(sound.begin(), sound.begin() + nt + 30);
  // The headers survive this cut, but a section's data runs past the end.
  std::vector<char> cut_sections(sound.begin(), sound.begin() + 1024);
  struct Case { std::string path; const char* words; };
  const Case cases[] = {
      {dir_ + "\\no_such_module.dll", "file not found"},
      {dir_, "a folder, not a DLL"},
      {make("empty.dll", {}), "the file is empty"},
      {make("text.dll", {'h', 'e', 'l', 'l', 'o', '\n'}), "not a PE file"},
      {make("headers.dll", cut_headers), "truncated: the file ends inside its optional header"},
      {make("sections.dll", cut_sections), "truncated: section"},
      {make("x64.dll", x64), "not a 32-bit Windows DLL: a 64-bit (x64) module"},
      {beside_test("panelhost.exe"), "not a DLL: a Windows program (EXE)"},
  };
  for (const Case& c : cases) {
    const panel::PeFile f = panel::read_pe_file(c.path);
    EXPECT_EQ(f.kind, panel::PeProblem::Unreadable) << c.path;
    EXPECT_NE(f.problem.find(c.words), std::string::npos) << c.path << ": " << f.problem;
  }
}

TEST_F(PeFileTest, DependenciesAreLookedForBesideTheModuleFirst) {
  const panel::PeFile missing = panel::read_pe_file(fixture("fixture_missing_dependency.dll"));
  // A missing dependency has a kind of its own, apart from Unreadable, and the problem names the
  // DLL.
  EXPECT_EQ(missing.kind, panel::PeProblem::MissingDependency);
  EXPECT_NE(missing.problem.find("fixture_absent.dll"), std::string::npos) << missing.problem;
  const panel::PeFile beside = panel::read_pe_file(fixture("beside\\fixture_dependency_beside.dll"));
  EXPECT_TRUE(beside.ok()) << beside.problem;
}

// The cross compiler's runtime libraries among a module's foreign or missing
// imports are named once, with how to do without them; other DLLs are not.
TEST(RuntimeLibraryHint, NamesTheCompilersRuntimeLibrariesOnceWithTheStaticLink) {
  EXPECT_EQ(panel::runtime_library_hint({"fixture_helper.dll", "USER32.dll"}), "");
  // The name is matched in any case and told in lower case; the note in brackets is dropped, so
  // the library that needs it is not listed as well.
  EXPECT_EQ(panel::runtime_library_hint({"LIBGCC_S_DW2-1.dll (needed by libstdc++-6.dll)"}),
            "; libgcc_s_dw2-1.dll is the cross compiler's runtime library: link it into the module (-static-libgcc "
            "-static-libstdc++ -static) and the module needs no DLL beside it");
  // Names keep the order of first appearance, a repeat is dropped and other.dll passed over. rfind
  // with position 0 finds a match at the very start or none, so the result 0 means the hint begins
  // with these words.
  EXPECT_EQ(panel::runtime_library_hint({"libstdc++-6.dll", "other.dll", "libgcc_s_dw2-1.dll", "libstdc++-6.dll",
                                         "libwinpthread-1.dll"})
                .rfind("; libstdc++-6.dll, libgcc_s_dw2-1.dll and libwinpthread-1.dll are the cross compiler's runtime "
                       "libraries: link them into the module (-static-libgcc",
                       0),
            0u);
}

TEST_F(PeFileTest, ImportTableOutsideWritableDataIsNamed) {
  EXPECT_NE(panel::import_table_problem(panel::read_pe_file(fixture("fixture_import_table_read_only.dll")))
                .find("read-only data (section .rdata)"),
            std::string::npos);
  EXPECT_NE(panel::import_table_problem(panel::read_pe_file(fixture("fixture_import_table_code.dll"))).find("lies in code"),
            std::string::npos);
  EXPECT_EQ(panel::import_table_problem(panel::read_pe_file(fixture("fixture_no_linkage.dll"))), "");
}

}  // namespace
