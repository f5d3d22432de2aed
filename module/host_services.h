// Thin named wrappers over the host service table. Each reads the table's
// address from ImportTable afresh at every call; gauge code calls the host
// only through these.
#pragma once

#include "gauge_abi_cpp.h"
#include "module_exports.h"

namespace host {

// Entry is named by the caller because it cannot be deduced from slot. As slot is an ordinary
// run-time argument, the compiler cannot check that the two belong together: a wrapper that pairs
// a slot with another routine's type still compiles, so change both at once.
template <typename Entry>
inline Entry service(uint32_t slot) {
  return host_service<Entry>(ImportTable, slot);
}

inline void element_list_query(ELEMENT_HEADER* element) {
  service<ELEMENT_LIST_SERVICE>(SLOT_ELEMENT_LIST_QUERY)(element);
}
// Passes value through untouched; gauge_install hands on here the one it got from the host.
inline void element_list_install(ELEMENT_HEADER* element, uint32_t value) {
  service<ELEMENT_LIST_SERVICE_VALUE>(SLOT_ELEMENT_LIST_INSTALL)(element, value);
}
inline void element_list_initialize(ELEMENT_HEADER* element) {
  service<ELEMENT_LIST_SERVICE>(SLOT_ELEMENT_LIST_INITIALIZE)(element);
}
inline void element_list_update(ELEMENT_HEADER* element) {
  service<ELEMENT_LIST_SERVICE>(SLOT_ELEMENT_LIST_UPDATE)(element);
}
inline void element_list_generate(ELEMENT_HEADER* element, uint32_t value) {
  service<ELEMENT_LIST_SERVICE_VALUE>(SLOT_ELEMENT_LIST_GENERATE)(element, value);
}
inline void element_list_plot(ELEMENT_HEADER* element) {
  service<ELEMENT_LIST_SERVICE>(SLOT_ELEMENT_LIST_PLOT)(element);
}
inline void element_list_kill(ELEMENT_HEADER* element) {
  service<ELEMENT_LIST_SERVICE>(SLOT_ELEMENT_LIST_KILL)(element);
}
// The one named wrapper with a result, the host's own, returned as it came.
inline int32_t panel_window_toggle(uint32_t window_id) {
  return service<PANEL_WINDOW_TOGGLE>(SLOT_PANEL_WINDOW_TOGGLE)(window_id);
}
// Gives back nothing, so a caller cannot tell from here whether the event took effect.
inline void trigger_key_event(uint32_t event_id, int32_t value) {
  service<TRIGGER_KEY_EVENT>(SLOT_TRIGGER_KEY_EVENT)(event_id, value);
}
inline void initialize_var_by_name(MODULE_VAR* var, const char* name) {
  service<INITIALIZE_VAR_BY_NAME>(SLOT_INITIALIZE_VAR_BY_NAME)(var, name);
}
// Takes no name, so whatever identifies the variable must already be in the record.
inline void lookup_var(MODULE_VAR* var) {
  service<LOOKUP_VAR>(SLOT_LOOKUP_VAR)(var);
}

}  // namespace host
