// What the host checks after each call into a module, on the fixture
// modules that each break one rule: the fault is named by the call that did
// it, and the host is left as it was, so that the calls after it work.
#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

std::string fixture(const std::string& name) { return beside_test("fixtures\\") + name; }

class FixtureHost : public ::testing::Test {
 protected:
  void load(const std::string& name) {
    std::string error;
    ASSERT_TRUE(host.module().load(fixture(name), &error)) << error;
  }
  void TearDown() override { host.module().unload(); }

  bool called(uint32_t slot, const ELEMENT_HEADER* element) const {
    const auto& calls = host.log().service_calls();
    return std::any_of(calls.begin(), calls.end(),
                       [&](const panel::ServiceCall& c) { return c.slot == slot && c.element == element; });
  }

  panel::sim::World world;
  panel::PanelHost host{world};
};

// The install routine puts a table of the module's own in place of the
// host's: the host's is back after that call, once told, and the update,
// draw and kill routines of the frames after it reach the host again.
TEST_F(FixtureHost, ARewrittenServicePointerIsPutBackAndTheNextCallsReachTheHost) {
  load("fixture_service_table.dll");
  GAUGEHDR* g = host.module().find_gauge("Attitude");
  ASSERT_NE(g, nullptr);
  ASSERT_TRUE(host.gauges().install(g, 1.0f));
  EXPECT_EQ(host.module().import_table()->services, panel::LoadedModule::service_table());
  host.log().clear_service_calls();
  host.clock().tick();
  host.clock().tick();
  const ELEMENT_HEADER* top = g->element_list[0];
  EXPECT_TRUE(called(SLOT_ELEMENT_LIST_UPDATE, top));
  EXPECT_TRUE(called(SLOT_ELEMENT_LIST_PLOT, top));
  host.gauges().remove(g);
  EXPECT_TRUE(called(SLOT_ELEMENT_LIST_KILL, top));
  ASSERT_EQ(host.log().module_faults().size(), 1u);
  EXPECT_EQ(host.log().module_faults()[0].rfind(
                "the install routine of \"Attitude\" rewrote ImportTable's service table pointer", 0),
            0u)
      << host.log().module_faults()[0];
}

// A module's init routine runs once, when the host starts it (not on
// loading, nor again on a second start), and its shutdown routine when a
// started module is unloaded; a module never started is unloaded without it.
TEST_F(FixtureHost, TheInitRoutineRunsOnceAtStartAndTheShutdownRoutineAtUnload) {
  using Events = std::vector<panel::KeyEvent>;
  load("fixture_entry_events.dll");
  EXPECT_EQ(host.log().events(), Events{});
  EXPECT_TRUE(host.module().start());
  EXPECT_TRUE(host.module().start());
  EXPECT_EQ(host.log().events(), (Events{{65883, 1}}));
  host.module().unload();
  EXPECT_EQ(host.log().events(), (Events{{65883, 1}, {65883, 2}}));

  load("fixture_entry_events.dll");
  host.log().clear_events();
  host.module().unload();
  EXPECT_EQ(host.log().events(), Events{});
}

// An init routine that faults refuses the start, named as the call that
// faulted.
TEST_F(FixtureHost, AnInitRoutineThatFaultsRefusesTheStart) {
  load("fixture_init_crash.dll");
  EXPECT_FALSE(host.module().start());
  ASSERT_EQ(host.log().module_faults().size(), 1u);
  EXPECT_EQ(host.log().module_faults()[0].rfind("the module's init routine crashed: exception 0xC0000005", 0), 0u)
      << host.log().module_faults()[0];
}

}  // namespace
