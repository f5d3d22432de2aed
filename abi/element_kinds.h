// The seven element kinds in one place: each kind's number, name and record
// size, and a checked cast from an element header to its kind's record.
// Usable on both sides (constexpr, no RTTI, no heap).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gauge_abi.h"

struct ELEMENT_KIND_INFO {
  uint32_t type;     // ELEMENT_TYPE_*
  const char* name;  // as the host's reports write it
  size_t size;       // bytes of the kind's record
};

inline constexpr ELEMENT_KIND_INFO ELEMENT_KINDS[] = {
    {ELEMENT_TYPE_STATIC_IMAGE, "static image", sizeof(ELEMENT_STATIC_IMAGE)},
    {ELEMENT_TYPE_NEEDLE, "needle", sizeof(ELEMENT_NEEDLE)},
    {ELEMENT_TYPE_STRING, "string", sizeof(ELEMENT_STRING)},
    {ELEMENT_TYPE_SLIDER, "slider", sizeof(ELEMENT_SLIDER)},
    {ELEMENT_TYPE_ICON, "icon", sizeof(ELEMENT_ICON)},
    {ELEMENT_TYPE_MOVING_IMAGE, "moving image", sizeof(ELEMENT_MOVING_IMAGE)},
    {ELEMENT_TYPE_SPRITE, "sprite", sizeof(ELEMENT_SPRITE)},
};

// The row of a kind, or null for a number that names none.
constexpr const ELEMENT_KIND_INFO* element_kind(uint32_t type) {
  for (const ELEMENT_KIND_INFO& k : ELEMENT_KINDS) {
    if (k.type == type) return &k;
  }
  return nullptr;
}

// Which kind number each record carries.
template <typename Record>
struct ELEMENT_RECORD_TYPE;
template <> struct ELEMENT_RECORD_TYPE<ELEMENT_STATIC_IMAGE> { static constexpr uint32_t value = ELEMENT_TYPE_STATIC_IMAGE; };
template <> struct ELEMENT_RECORD_TYPE<ELEMENT_NEEDLE> { static constexpr uint32_t value = ELEMENT_TYPE_NEEDLE; };
template <> struct ELEMENT_RECORD_TYPE<ELEMENT_STRING> { static constexpr uint32_t value = ELEMENT_TYPE_STRING; };
template <> struct ELEMENT_RECORD_TYPE<ELEMENT_SLIDER> { static constexpr uint32_t value = ELEMENT_TYPE_SLIDER; };
template <> struct ELEMENT_RECORD_TYPE<ELEMENT_ICON> { static constexpr uint32_t value = ELEMENT_TYPE_ICON; };
template <> struct ELEMENT_RECORD_TYPE<ELEMENT_MOVING_IMAGE> { static constexpr uint32_t value = ELEMENT_TYPE_MOVING_IMAGE; };
template <> struct ELEMENT_RECORD_TYPE<ELEMENT_SPRITE> { static constexpr uint32_t value = ELEMENT_TYPE_SPRITE; };

// Every kind's record begins with its header, so the header's address is
// the record's.
#define ELEMENT_RECORD_CHECK(Record)                                       \
  static_assert(offsetof(Record, header) == 0);                            \
  static_assert(element_kind(ELEMENT_RECORD_TYPE<Record>::value)->size == sizeof(Record))
ELEMENT_RECORD_CHECK(ELEMENT_STATIC_IMAGE);
ELEMENT_RECORD_CHECK(ELEMENT_NEEDLE);
ELEMENT_RECORD_CHECK(ELEMENT_STRING);
ELEMENT_RECORD_CHECK(ELEMENT_SLIDER);
ELEMENT_RECORD_CHECK(ELEMENT_ICON);
ELEMENT_RECORD_CHECK(ELEMENT_MOVING_IMAGE);
ELEMENT_RECORD_CHECK(ELEMENT_SPRITE);
#undef ELEMENT_RECORD_CHECK

// The element's record as its kind, or null when the header is null or of
// another kind.
template <typename Record>
Record* element_cast(ELEMENT_HEADER* element) {
  if (!element || element->element_type != ELEMENT_RECORD_TYPE<Record>::value) return nullptr;
  return reinterpret_cast<Record*>(element);
}
template <typename Record>
const Record* element_cast(const ELEMENT_HEADER* element) {
  if (!element || element->element_type != ELEMENT_RECORD_TYPE<Record>::value) return nullptr;
  return reinterpret_cast<const Record*>(element);
}

// "needle", "sprite", ...; "element" for a number that names no kind.
constexpr const char* element_kind_name(uint32_t type) {
  const ELEMENT_KIND_INFO* k = element_kind(type);
  return k ? k->name : "element";
}
