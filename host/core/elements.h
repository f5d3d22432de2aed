// Walking a gauge's element tree. The kinds, their names and record sizes
// and the checked cast come from element_kinds.h.
#pragma once

#include <set>
#include <string>

#include "core/limits.h"
#include "element_kinds.h"
#include "gauge_abi.h"

namespace panel {

// Whether [p, p + n) is memory this process may read, or write.
bool readable_memory(const void* p, size_t n);
bool writable_memory(const void* p, size_t n);
// Whether a NUL-terminated text of at most max_length characters can be read there.
bool readable_string(const char* text, size_t max_length);
// Whether a pointer leads to an element record the host can use: writable
// memory holding a header of a known kind and the whole record of that kind.
bool usable_element(const ELEMENT_HEADER* e);
// What the two ask the system is remembered; the host forgets it when a
// module is loaded or unloaded.
void forget_memory_regions();

// The gauge an element names as its own, where its header can be read and
// the gauge header it names can too; else null.
const GAUGEHDR* element_gauge(const ELEMENT_HEADER* e);
// The gauge's name in quotes: "Attitude" ("?" for a gauge whose header or
// name cannot be read).
std::string gauge_name(const GAUGEHDR* gauge);
// The element in words: "Attitude" needle 101 at (4, 4).
std::string element_name(const ELEMENT_HEADER* element);

// Visits an element and, after it, its children in list order: each
// element once (a list that names an element again, or an element that
// lists itself, is not followed there), no deeper than kMaxElementDepth, no
// more than kMaxElements in all and kMaxChildren in one list, and only
// records the host can use (usable_element), through child lists it can read.
template <typename Visit>
void for_each_element(ELEMENT_HEADER* element, Visit&& visit) {
  std::set<const ELEMENT_HEADER*> seen;
  auto walk = [&](auto&& self, ELEMENT_HEADER* e, int depth) -> void {
    if (!e || depth > kMaxElementDepth || seen.size() >= kMaxElements || !usable_element(e) || !seen.insert(e).second) {
      return;
    }
    visit(e);
    if (!e->children) return;
    for (size_t k = 0; k < kMaxChildren && readable_memory(e->children + k, sizeof(void*)) && e->children[k]; ++k) {
      self(self, e->children[k], depth + 1);
    }
  };
  walk(walk, element, 0);
}

}  // namespace panel
