// One machine's share of a run spread over several (--shard K/N of validate's
// fuzz and gps-records trials, and of soak's flights): the run's items, in
// order, cut into N shares as equal as they can be, the K-th of them alone.
// The N shares of a run hold each of its items once between them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace panel {

inline constexpr unsigned kMostShards = 1000000;

struct Shard {
  unsigned index = 1;  // K, 1 to count
  unsigned count = 1;  // N; 1: the whole run

  bool whole() const { return count <= 1; }
  // The items [first, end) of a run of `items` that are this shard's. Where
  // each share holds at least `grain` items, the shares break only at
  // multiples of it (the nearest), so that a run whose items go in groups
  // of grain shares out whole groups.
  std::pair<uint64_t, uint64_t> share(uint64_t items, uint64_t grain = 1) const;
  // "2/4", as --shard takes it.
  std::string text() const;
};

// A shard as --shard K/N gives it; false, with why in *why, for text that is
// not one (1 <= K <= N <= kMostShards).
bool read_shard(const std::string& text, Shard* out, std::string* why);

}  // namespace panel
