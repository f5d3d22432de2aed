// A steady-state frame of the whole panel allocates nothing: once the
// module's logs have reached their bounds, the host's containers are reused
// and no call into the module builds its name.
#include "probe/allocations.h"
#include "sim/gps.h"
#include "test_support.h"

namespace {

TEST_F(ModuleTest, SteadyStateFrameAllocatesNothing) {
  panel::sim::load_sample_flight(host.world().gps());  // the flight map draws its plan
  for (GAUGEHDR* g : host.module().gauges()) ASSERT_TRUE(host.gauges().install(g));
  ASSERT_FALSE(host.gauges().installed().empty());
  // Long enough for the flight map's GDI log to fill to its bound once.
  for (int k = 0; k < 3000; ++k) host.clock().tick(1.0 / 18);
  const uint64_t before = panel::heap_allocations();
  for (int k = 0; k < 50; ++k) host.clock().tick(1.0 / 18);
  EXPECT_EQ(panel::heap_allocations() - before, 0u);
  EXPECT_FALSE(host.log().faulted());
}

}  // namespace
