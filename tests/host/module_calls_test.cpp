// What the host checks after each call into a module, on the fixture
// modules that each break one rule: the fault is named by the call that did
// it, and the host is left as it was, so that the calls after it work.
#include <algorithm>
#include <string>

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

}  // namespace
