/*
 * Finds the known name fewest edits away from a given one, by filling an edit distance table for
 * each candidate and dropping those too far off for their length.
 */
#include "support/near_miss.h"

#include <algorithm>

namespace panel {

namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The edits (a letter changed, added, removed, or two neighbours swapped)
// from a to b, case aside.
size_t edits(std::string_view a, std::string_view b) {
  // d[i][j] holds the edits between the first i letters of a and the first j of b, so row and
  // column 0 are pure removals and additions.
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      const size_t change = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two swapped neighbours cost one edit: "ab" to "ba" gives 1, where two changed letters
      // would give 2.
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

}  // namespace

std::string closest_name(std::string_view name, const std::vector<std::string>& known) {
  std::string best;
  size_t best_edits = 0;
  for (const std::string& k : known) {
    if (k == name) continue;
    const size_t e = edits(name, k);
    // The division rounds down: a longer name of 7 letters allows 1 edit, of 8 allows 2, and the
    // floor of 1 serves names under 4.
    const size_t allowed = std::max<size_t>(1, std::max(name.size(), k.size()) / 4);
    // On a tie the name earlier in known stays.
    if (e <= allowed && (best.empty() || e < best_edits)) best = k, best_edits = e;
  }
  return best;
}

std::string did_you_mean(std::string_view name, const std::vector<std::string>& known) {
  const std::string best = closest_name(name, known);
  return best.empty() ? std::string() : " (did you mean \"" + best + "\"?)";
}

}  // namespace panel
