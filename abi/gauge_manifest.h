// The gauges the module provides, at their fixed gauge table indexes: the
// name a panel asks for, the design width of its header and whether the
// header names a gauge callback. The module's gauge table and headers are
// built against it, and the validator and the tests check a loaded module
// against it. Plain constexpr data, for the module and the host alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "event_table.h"
#include "gauge_abi.h"

namespace veldan {

namespace gauge {
inline constexpr uint32_t attitude = 0;
inline constexpr uint32_t control_surfaces = 1;
inline constexpr uint32_t fuel = 2;
inline constexpr uint32_t fuel_selector = 3;
inline constexpr uint32_t temperature = 4;
inline constexpr uint32_t compass = 5;
inline constexpr uint32_t flight_map = 6;
inline constexpr uint32_t altimeter = 7;
inline constexpr uint32_t vertical_speed = 8;
inline constexpr uint32_t turn_coordinator = 9;
inline constexpr uint32_t nav1 = 10;
inline constexpr uint32_t nav2 = 11;
inline constexpr uint32_t adf = 12;
inline constexpr uint32_t autopilot = 13;
}  // namespace gauge

struct ManifestGauge {
  uint32_t index;
  const char* name;
  uint32_t design_width;
  bool has_callback;
};

// One row per gauge, in gauge table order.
inline constexpr ManifestGauge kGaugeManifest[] = {
    {gauge::attitude, "Attitude", 100, false},
    {gauge::control_surfaces, "Control_Surfaces", 100, false},
    {gauge::fuel, "Fuel", 100, false},
    {gauge::fuel_selector, "Fuel_Selector", 50, false},
    {gauge::temperature, "Temperature", 100, false},
    {gauge::compass, "Whiskey", 100, false},
    {gauge::flight_map, "FlightMap", 276, true},
    {gauge::altimeter, "Altimetro", 302, false},
    {gauge::vertical_speed, "VSI", 302, false},
    {gauge::turn_coordinator, "turn", 302, false},
    {gauge::nav1, "vor1", 302, false},
    {gauge::nav2, "vor2", 302, false},
    {gauge::adf, "Adf", 302, false},
    {gauge::autopilot, "RadioAP2", 368, true},
};
inline constexpr size_t kGaugeCount = std::size(kGaugeManifest);

// The row of the gauge of that name, or null.
constexpr const ManifestGauge* find_gauge(std::string_view name) {
  for (const ManifestGauge& g : kGaugeManifest) {
    if (name == g.name) return &g;
  }
  return nullptr;
}

// The roll knob controller of the autopilot gauge, as a host can watch it
// from outside: the knob is the gauge's icon of three images (0 turned to
// L, 1 centred, 2 turned to R), and each roll command it sends with its
// event is one of its side's (centred: 0 alone), any other than 0 only
// while the autopilot is on. The gauge's code sends these very numbers.
namespace roll_knob {
inline constexpr int32_t left_turn_in = 6144;   // turned to L: the first command
inline constexpr int32_t left_back = 1024;      // short of the band: back toward it
inline constexpr int32_t left_in_band = 512;    // in the band: held there
inline constexpr int32_t right_turn_in = -6144;
inline constexpr int32_t right_back = -1024;
inline constexpr int32_t right_in_band = -256;
inline constexpr int32_t none = 0;              // past the band, centred, pulled
}  // namespace roll_knob

struct ManifestRollKnob {
  uint32_t gauge;          // the gauge table index of the gauge it belongs to
  uint32_t command_event;  // the event its commands go with
  int32_t left[4];         // the commands it may send at L
  int32_t right[4];        // and at R
};
inline constexpr ManifestRollKnob kRollKnob = {
    .gauge = gauge::autopilot,
    .command_event = event::autopilot_roll_command,
    .left = {roll_knob::left_turn_in, roll_knob::left_back, roll_knob::left_in_band, roll_knob::none},
    .right = {roll_knob::right_turn_in, roll_knob::right_back, roll_knob::right_in_band, roll_knob::none},
};

namespace detail {
constexpr bool manifest_indexed_and_named_once() {
  for (size_t i = 0; i < kGaugeCount; ++i) {
    if (kGaugeManifest[i].index != i || find_gauge(kGaugeManifest[i].name) != &kGaugeManifest[i]) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::manifest_indexed_and_named_once(), "each gauge stands at its index, each name once");

}  // namespace veldan

// This module's linkage: its module id, and a gauge table of the manifest's
// gauges at their indexes followed by the null end. (The record's layout is
// the contract's, gauge_abi.h; the count and the id are this module's.)
inline constexpr uint32_t MODULE_ID = 0x13;
inline constexpr uint32_t GAUGE_COUNT = static_cast<uint32_t>(veldan::kGaugeCount);

struct GAUGE_TABLE {
  GAUGEHDR* entry[GAUGE_COUNT + 1];
};

#pragma pack(push, 4)
struct LINKAGE {
  LINKAGE_FIELDS
  GAUGE_TABLE gauges;  // in the record itself, not a pointer
};
#pragma pack(pop)
static_assert(offsetof(LINKAGE, gauges) == sizeof(LINKAGE_HEAD));
static_assert(sizeof(LINKAGE) == sizeof(LINKAGE_HEAD) + sizeof(GAUGEHDR*) * (GAUGE_COUNT + 1));
