/*
 * Puts gauges and elements into words for reports, and judges the numbers given to and returned by
 * value callbacks. The naming functions check that memory can be read before following a pointer,
 * so a bad record still gets a text, with "?" for the gauge's name.
 */
#include "core/elements.h"

#include <cmath>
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
  // At most 64 characters of the name are kept, which with two quotes and the end byte fit in
  // text.
  std::snprintf(text, sizeof text, "\"%.64s\"", named ? gauge->name : "?");
  return text;
}

bool ordinary_input(double value) {
  // isnormal() is false for zero as well as for NaN, infinities and subnormals, hence the separate
  // test; -1e6 passes, 1000001 does not.
  return value == 0.0 || (std::isnormal(value) && std::fabs(value) <= 1e6);
}

const char* unshowable(uint32_t element_type, double value) {
  switch (element_type) {
    case ELEMENT_TYPE_NEEDLE:
      return std::isfinite(value) ? nullptr : "a needle cannot turn to it";
    case ELEMENT_TYPE_SLIDER:
      return std::isfinite(value) ? nullptr : "a slider cannot stand there";
    case ELEMENT_TYPE_MOVING_IMAGE:
      return std::isfinite(value) ? nullptr : "a moving image cannot stand there";
    case ELEMENT_TYPE_SPRITE:
      return std::isfinite(value) ? nullptr : "a sprite cannot stand or turn there";
    case ELEMENT_TYPE_ICON:
      return std::isnan(value) ? "an icon picks no image by it" : nullptr;
  }
  return nullptr;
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
