// Walking a gauge's element tree. The kinds, their names and record sizes
// and the checked cast come from element_kinds.h.
#pragma once


#include "core/limits.h"
#include "element_kinds.h"
#include "gauge_abi.h"

namespace panel {

// Visits an element and, after it, its children in list order.
template <typename Visit>
void for_each_element(ELEMENT_HEADER* element, Visit&& visit, int depth = 0) {
  if (!element || depth > kMaxElementDepth) return;
  visit(element);
  if (!element->children) return;
  for (ELEMENT_HEADER* const* child = element->children; *child; ++child) {
    for_each_element(*child, visit, depth + 1);
  }
}

}  // namespace panel
