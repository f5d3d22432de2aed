// C++ conveniences over the contract's records (gauge_abi.h, plain C): a
// linkage record sized by its gauge count, an element's common fields from
// any kind's record, and a host service slot read as its own function type.
// C++11 and later; nothing here changes a record's layout.
#pragma once

#include <cstddef>

#include "gauge_abi.h"

// A linkage record with a table of Count gauges and its null end: the C++
// spelling of GAUGE_LINKAGE(Count).
template <size_t Count>
struct GaugeLinkage {
  LINKAGE_FIELDS
  GAUGEHDR* gauges[Count + 1];
};
static_assert(offsetof(GaugeLinkage<1>, gauges) == sizeof(LINKAGE_HEAD), "the table follows the head");

// The common fields of an element of any kind (the record's first member).
template <typename Element>
inline ELEMENT_HEADER* element_header(Element* element) {
  static_assert(offsetof(Element, header) == 0, "every element record begins with its common fields");
  return &element->header;
}

// The entry at a slot of the host service table, as the slot's own type
// (ELEMENT_LIST_SERVICE, LOOKUP_VAR, ...). The table is read afresh at every
// call: the host writes its address into the import table when it loads the
// module.
template <typename Entry>
inline Entry host_service(const IMPORT_TABLE& imports, uint32_t slot) {
  return reinterpret_cast<Entry>(imports.services->slot[slot]);
}
