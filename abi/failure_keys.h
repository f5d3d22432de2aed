// The host's failures that the gauges' failure lists name, one row each:
// the key, our name for it and what fails. Which gauges react, and how, is
// the gauges' own failure lists (the host lists them from the module).
// Every failure key is written here once. Plain constexpr data, for the
// module and the host alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veldan {

namespace failure {
inline constexpr uint32_t static_system = 3;
inline constexpr uint32_t adf_receiver = 5;
inline constexpr uint32_t altimeter = 7;
inline constexpr uint32_t attitude_indicator = 8;
inline constexpr uint32_t fuel_gauge = 10;
inline constexpr uint32_t compass = 12;
inline constexpr uint32_t nav1_receiver = 14;
inline constexpr uint32_t nav2_receiver = 15;
inline constexpr uint32_t turn_coordinator = 18;
inline constexpr uint32_t vertical_speed_indicator = 19;
inline constexpr uint32_t electrical_bus = 20;
inline constexpr uint32_t avionics_bus = 21;
}  // namespace failure

struct FailureKey {
  uint32_t key;
  const char* name;
  const char* what_fails;
};

// One row per key, in key order.
inline constexpr FailureKey kFailureKeys[] = {
    {failure::static_system, "STATIC_SYSTEM", "the static system (a blocked static port)"},
    {failure::adf_receiver, "ADF_RECEIVER", "the ADF receiver: no signal, its bearing pointer parked at 90"},
    {failure::altimeter, "ALTIMETER", "the altimeter's mechanism"},
    {failure::attitude_indicator, "ATTITUDE_INDICATOR",
     "the attitude indicator: its failure list names the key and changes nothing"},
    {failure::fuel_gauge, "FUEL_GAUGE", "the fuel quantity gauge's sender"},
    {failure::compass, "COMPASS", "the magnetic compass"},
    {failure::nav1_receiver, "NAV1_RECEIVER", "the NAV 1 receiver: no signal, its flags shown, its bars centred"},
    {failure::nav2_receiver, "NAV2_RECEIVER", "the NAV 2 receiver: no signal, its flag shown, its bar centred"},
    {failure::turn_coordinator, "TURN_COORDINATOR", "the turn coordinator's gyro: its OFF flag shown"},
    {failure::vertical_speed_indicator, "VERTICAL_SPEED_INDICATOR", "the vertical speed indicator's mechanism"},
    {failure::electrical_bus, "ELECTRICAL_BUS",
     "the electrical bus: no power for the radios (no signal on NAV 1, NAV 2 and the ADF) nor for the turn "
     "coordinator (its OFF flag shown)"},
    {failure::avionics_bus, "AVIONICS_BUS", "the avionics bus of NAV 1 and the ADF: no signal on either"},
};

// The row of a key, or null for one the table does not list.
constexpr const FailureKey* find_failure(uint32_t key) {
  for (const FailureKey& f : kFailureKeys) {
    if (f.key == key) return &f;
  }
  return nullptr;
}
// The row of the key of that name, or null.
constexpr const FailureKey* find_failure(std::string_view name) {
  for (const FailureKey& f : kFailureKeys) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

namespace detail {
constexpr bool failures_in_order_and_named_once() {
  for (size_t i = 0; i < std::size(kFailureKeys); ++i) {
    if (i > 0 && kFailureKeys[i - 1].key >= kFailureKeys[i].key) return false;
    if (find_failure(kFailureKeys[i].name) != &kFailureKeys[i]) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::failures_in_order_and_named_once(), "the failure keys are kept in order, each key and name once");

}  // namespace veldan
