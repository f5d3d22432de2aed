#include "sim/failures.h"

namespace panel::sim {

namespace {

constexpr FailureEffect kEffects[] = {
    {failure::kAdfReceiver, "ADF_RECEIVER", "the ADF receiver: no signal, its bearing pointer parked at 90",
     kAdfReceiver},
    {failure::kNav1Receiver, "NAV1_RECEIVER", "the NAV 1 receiver: no signal, its flags shown, its bars centred",
     kNav1Receiver},
    {failure::kNav2Receiver, "NAV2_RECEIVER", "the NAV 2 receiver: no signal, its flag shown, its bar centred",
     kNav2Receiver},
    {failure::kTurnCoordinator, "TURN_COORDINATOR", "the turn coordinator's gyro: its OFF flag shown",
     kTurnCoordinator},
    {failure::kElectricalBus, "ELECTRICAL_BUS",
     "the electrical bus: no power for the radios (no signal on NAV 1, NAV 2 and the ADF) nor for the turn "
     "coordinator (its OFF flag shown)",
     kNav1Receiver | kNav2Receiver | kAdfReceiver | kTurnCoordinator},
    {failure::kAvionicsBus, "AVIONICS_BUS", "the avionics bus of NAV 1 and the ADF: no signal on either",
     kNav1Receiver | kAdfReceiver},
};

}  // namespace

std::span<const FailureEffect> failure_effects() { return kEffects; }

bool working(const std::set<uint32_t>& active, Equipment equipment) {
  for (const FailureEffect& e : kEffects) {
    if ((e.stops & equipment) && active.count(e.key)) return false;
  }
  return true;
}

}  // namespace panel::sim
