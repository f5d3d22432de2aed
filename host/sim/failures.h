// The failures the world models where they happen, by failure key: a failed
// receiver receives nothing (its instrument shows its flag, its needles
// centre, the ADF's pointer parks), and with the electrical bus failed every
// electrically driven instrument loses its power (the receivers, and the
// turn coordinator's gyro, whose OFF flag shows). Besides this, every
// element whose failure list names an active key freezes, zeroes or hides
// as its list says; a key the world does not model acts only there.
#pragma once

#include <cstdint>
#include <set>
#include <span>

#include "failure_keys.h"

namespace panel {
namespace failure = veldan::failure;
}  // namespace panel

namespace panel::sim {

// What a failure stops, as bits.
enum Equipment : uint32_t {
  kNav1Receiver = 1u << 0,
  kNav2Receiver = 1u << 1,
  kAdfReceiver = 1u << 2,
  kTurnCoordinator = 1u << 3,
};

// A failure key the world models (its name and what fails are in the
// vocabulary, failure_keys.h) and what it stops.
struct FailureEffect {
  uint32_t key;
  uint32_t stops;  // Equipment bits
};

// Every failure the world models, in key order.
std::span<const FailureEffect> failure_effects();
// Whether a piece of equipment works under the active failures.
bool working(const std::set<uint32_t>& active, Equipment equipment);

}  // namespace panel::sim
