/*
 * Puts gauge and element pointers from a module into words for reports, reading a record only
 * after its memory has been checked. A bad pointer at any level still gives a usable phrase, with
 * "?" where the gauge's name should be.
 */
#include "core/elements.h"

#include <cstdio>

namespace panel {

const GAUGEHDR* element_gauge(const ELEMENT_HEADER* e) {
  if (!e || !readable_memory(e, sizeof(ELEMENT_HEADER))) return nullptr;
  return e->gauge && readable_memory(e->gauge, sizeof(GAUGEHDR)) ? e->gauge : nullptr;
}

std::string gauge_name(const GAUGEHDR* gauge) {
  char text[80];
  const bool named = gauge && readable_memory(gauge, sizeof(GAUGEHDR)) && gauge->name &&
                     readable_string(gauge->name, kMaxGaugeName);
  // At most 64 characters, two quotes and the end byte come to 67, which fits.
  std::snprintf(text, sizeof text, "\"%.64s\"", named ? gauge->name : "?");
  return text;
}

std::string element_name(const ELEMENT_HEADER* e) {
  char text[200];
  const std::string gauge = gauge_name(element_gauge(e));
  if (!e || !readable_memory(e, sizeof(ELEMENT_HEADER))) {
    std::snprintf(text, sizeof text, "%s element", gauge.c_str());
  } else if (e->element_type == ELEMENT_TYPE_STRING) {
    std::snprintf(text, sizeof text, "%s string at (%d, %d)", gauge.c_str(), e->position_x, e->position_y);
  } else {
    std::snprintf(text, sizeof text, "%s %s %d at (%d, %d)", gauge.c_str(), element_kind_name(e->element_type),
                  e->bitmap_id, e->position_x, e->position_y);
  }
  return text;
}

}  // namespace panel
