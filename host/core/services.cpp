// The host service table: each slot the module may call forwards to the
// loaded module; any other slot records a contract violation.
#include "core/loaded_module.h"

#include <windows.h>

#include <cstring>
#include <utility>

namespace panel {

namespace {

// Slot implementations. Each forwards to the loaded module; with none loaded
// (a module calling after unload) the call is dropped.
template <uint32_t Slot>
void HOST_CALL element_service(ELEMENT_HEADER* element) {
  if (LoadedModule* loaded = LoadedModule::active()) loaded->on_element_service(Slot, element, 0);
}
template <uint32_t Slot>
void HOST_CALL element_service_value(ELEMENT_HEADER* element, uint32_t value) {
  if (LoadedModule* loaded = LoadedModule::active()) loaded->on_element_service(Slot, element, value);
}
int32_t HOST_CALL panel_window_toggle(uint32_t window_id) {
  LoadedModule* loaded = LoadedModule::active();
  return loaded ? loaded->on_window_toggle(window_id) : 0;
}
void HOST_CALL trigger_key_event(uint32_t event, int32_t value) {
  if (LoadedModule* loaded = LoadedModule::active()) loaded->on_key_event(event, value);
}
void HOST_CALL initialize_var_by_name(MODULE_VAR* var, const char* name) {
  if (LoadedModule* loaded = LoadedModule::active()) loaded->on_initialize_var_by_name(var, name);
}
void HOST_CALL lookup_var(MODULE_VAR* var) {
  if (LoadedModule* loaded = LoadedModule::active()) loaded->on_lookup_var(var);
}
// Any other slot: a contract violation, recorded with its number. The caller
// cleans the stack, so whatever arguments came along do no harm.
template <uint32_t Slot>
void HOST_CALL unexpected_slot() {
  if (LoadedModule* loaded = LoadedModule::active()) loaded->on_violation(Slot);
}

template <typename F>
HOST_ENTRY entry(F f) {
  return reinterpret_cast<HOST_ENTRY>(f);
}

template <uint32_t... Slots>
constexpr PANEL_SERVICES violation_table(std::integer_sequence<uint32_t, Slots...>) {
  return PANEL_SERVICES{.slot = {entry(unexpected_slot<Slots>)...}};
}

PANEL_SERVICES make_service_table() {
  PANEL_SERVICES table = violation_table(std::make_integer_sequence<uint32_t, HOST_SERVICE_SLOTS>{});
  table.slot[SLOT_ELEMENT_LIST_QUERY] = entry(element_service<SLOT_ELEMENT_LIST_QUERY>);
  table.slot[SLOT_ELEMENT_LIST_INSTALL] = entry(element_service_value<SLOT_ELEMENT_LIST_INSTALL>);
  table.slot[SLOT_ELEMENT_LIST_INITIALIZE] = entry(element_service<SLOT_ELEMENT_LIST_INITIALIZE>);
  table.slot[SLOT_ELEMENT_LIST_UPDATE] = entry(element_service<SLOT_ELEMENT_LIST_UPDATE>);
  table.slot[SLOT_ELEMENT_LIST_GENERATE] = entry(element_service_value<SLOT_ELEMENT_LIST_GENERATE>);
  table.slot[SLOT_ELEMENT_LIST_PLOT] = entry(element_service<SLOT_ELEMENT_LIST_PLOT>);
  table.slot[SLOT_ELEMENT_LIST_KILL] = entry(element_service<SLOT_ELEMENT_LIST_KILL>);
  table.slot[SLOT_PANEL_WINDOW_TOGGLE] = entry(panel_window_toggle);
  table.slot[SLOT_TRIGGER_KEY_EVENT] = entry(trigger_key_event);
  table.slot[SLOT_INITIALIZE_VAR_BY_NAME] = entry(initialize_var_by_name);
  table.slot[SLOT_LOOKUP_VAR] = entry(lookup_var);
  return table;
}

// The table on a page of its own that no one may write: a module that
// writes into it faults there, and is told so, instead of changing the host.
PANEL_SERVICES* make_protected_table() {
  const PANEL_SERVICES table = make_service_table();
  static_assert(sizeof(PANEL_SERVICES) <= 4096);
  void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!page) {
    static PANEL_SERVICES fallback = table;
    return &fallback;
  }
  std::memcpy(page, &table, sizeof table);
  DWORD old = 0;
  VirtualProtect(page, 4096, PAGE_READONLY, &old);
  return static_cast<PANEL_SERVICES*>(page);
}

PANEL_SERVICES* const g_services = make_protected_table();

}  // namespace

PANEL_SERVICES* LoadedModule::service_table() { return g_services; }

HOST_ENTRY LoadedModule::set_service(uint32_t slot, HOST_ENTRY entry) {
  if (slot >= HOST_SERVICE_SLOTS) return nullptr;
  DWORD old = 0;
  VirtualProtect(g_services, sizeof(PANEL_SERVICES), PAGE_READWRITE, &old);
  const HOST_ENTRY was = g_services->slot[slot];
  g_services->slot[slot] = entry;
  VirtualProtect(g_services, sizeof(PANEL_SERVICES), old, &old);
  return was;
}

bool LoadedModule::is_service_table(uintptr_t address) {
  const auto start = reinterpret_cast<uintptr_t>(g_services);
  return address >= start && address - start < sizeof(PANEL_SERVICES);
}

}  // namespace panel
