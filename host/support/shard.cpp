#include "support/shard.h"

#include <cstdio>

namespace panel {

std::pair<uint64_t, uint64_t> Shard::share(uint64_t items, uint64_t grain) const {
  if (whole() || index < 1 || index > count) return {0, items};
  if (grain < 1 || items / count < grain) grain = 1;
  // Where share k ends: k/N of the items, to the nearest grain. The items
  // of a run stay below 2^44 (a fuzz's 10^9 cases, soak's 10^8 frames), so
  // the product with at most kMostShards fits.
  const auto end_of = [&](unsigned k) {
    if (k == count) return items;
    const uint64_t at = items * k / count;
    return (at + grain / 2) / grain * grain;
  };
  return {end_of(index - 1), end_of(index)};
}

std::string Shard::text() const { return std::to_string(index) + "/" + std::to_string(count); }

bool read_shard(const std::string& text, Shard* out, std::string* why) {
  unsigned k = 0, n = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%u/%u%c", &k, &n, &rest) != 2 || text.find_first_of("+- ") != std::string::npos ||
      n == 0 || n > kMostShards || k == 0 || k > n) {
    *why = "\"" + text + "\" is not K/N, shard K of N with 1 <= K <= N <= " + std::to_string(kMostShards) +
           " (such as 2/4)";
    return false;
  }
  *out = {.index = k, .count = n};
  return true;
}

}  // namespace panel
