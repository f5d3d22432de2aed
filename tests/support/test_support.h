// Shared by the tests: where the module is, and a panel host with it loaded.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "core/panel_host.h"
#include "support/paths.h"

// A file next to the running test program (everything lands in build/bin).
inline std::string beside_test(const char* file) { return panel::support::program_folder() + file; }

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
