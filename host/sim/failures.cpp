/*
 * Looks up active failure keys in one constant table of equipment bits to tell what still works.
 */
#include "sim/failures.h"

namespace panel::sim {

namespace {

constexpr FailureEffect kEffects[] = {
    {failure::adf_receiver, kAdfReceiver},
    {failure::nav1_receiver, kNav1Receiver},
    {failure::nav2_receiver, kNav2Receiver},
    {failure::turn_coordinator, kTurnCoordinator},
    {failure::electrical_bus, kNav1Receiver | kNav2Receiver | kAdfReceiver | kTurnCoordinator},
    {failure::avionics_bus, kNav1Receiver | kAdfReceiver},
};

}  // namespace

std::span<const FailureEffect> failure_effects() { return kEffects; }

bool working(const std::set<uint32_t>& active, Equipment equipment) {
  for (const FailureEffect& e : kEffects) {
    // One active row suffices: kNav1Receiver stops under nav1_receiver, electrical_bus or
    // avionics_bus; active keys without a row change nothing.
    if ((e.stops & equipment) && active.count(e.key)) return false;
  }
  return true;
}

}  // namespace panel::sim
