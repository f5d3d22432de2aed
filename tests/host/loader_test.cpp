// Loading a module: every way it fails is told in words, with the system's
// code after them, and loses nothing (the host can load the real module next).
#include <windows.h>

#include <cstdio>
#include <string>

#include "test_support.h"

namespace {

std::string system_dir(const char* file) {
  char dir[MAX_PATH];
  const UINT n = GetSystemDirectoryA(dir, MAX_PATH);
  return std::string(dir, n) + "\\" + file;
}

// A file of the test's own beside the test program, with these bytes.
std::string scratch_file(const char* name, const std::string& bytes) {
  const std::string path = beside_test(name);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

TEST(LoaderTest, EachFailureIsToldInWordsWithTheSystemCode) {
  struct Case {
    std::string path;
    const char* words;
  };
  const Case cases[] = {
      {beside_test("no_such_module.dll"), "file not found (system error 2)"},
      {beside_test(""), "a folder, not a DLL"},
      {scratch_file("not_a_dll.dll", "this is text, not a program\n"), "not a 32-bit Windows DLL: not a PE file (it does not begin with \"MZ\")"},
      {system_dir("version.dll"), "no export named ImportTable"},
  };
  for (const Case& c : cases) {
    panel::sim::World world;
    panel::PanelHost host(world);
    std::string error;
    EXPECT_FALSE(host.module().load(c.path, &error)) << c.path;
    EXPECT_EQ(error, c.words) << c.path;
    EXPECT_EQ(host.module().handle(), nullptr);
    EXPECT_TRUE(host.module().load(module_path(), &error)) << error;
  }
}

}  // namespace
