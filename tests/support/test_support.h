// Shared by the tests: where the module is, and a panel host with it loaded.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "core/panel_host.h"

// A file next to the running test program (everything lands in build/bin).
inline std::string beside_test(const char* file) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n);
  return dir.substr(0, dir.find_last_of("\\/") + 1) + file;
}

inline std::string module_path() { return beside_test("VELDAN_GAUGE.dll"); }

// A panel host with the real module loaded.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host.module().load(module_path(), &error)) << error;
  }
  void TearDown() override { host.module().unload(); }

  GAUGEHDR* gauge(const char* name) {
    GAUGEHDR* g = host.module().find_gauge(name);
    EXPECT_NE(g, nullptr) << name;
    return g;
  }

  panel::sim::World world;
  panel::PanelHost host{world};
};
