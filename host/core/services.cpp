// The host service table, one for every module loaded: each slot a module
// may call forwards to the panel's services for the module whose call it
// is; any other slot records a contract violation in that module's log. The table is
// followed, to the end of its page, by trap entries that record the slot
// past its end that was called, by number, and then by a megabyte of
// address space no one may read, where a call of a slot further out faults.
#include "core/loaded_module.h"

#include <windows.h>

#include <cstring>
#include <utility>

namespace panel {

namespace {

// Slot implementations. Each serves the module whose call it is (the one
// whose guarded call is under way, else the one the slot returns into);
// with none loaded (a module calling after unload) the call is dropped.
#define CALLER LoadedModule::calling(__builtin_return_address(0))

template <uint32_t Slot>
void HOST_CALL element_service(ELEMENT_HEADER* element) {
  if (LoadedModule* m = CALLER) m->services().on_element_service(*m, Slot, element, 0);
}
template <uint32_t Slot>
void HOST_CALL element_service_value(ELEMENT_HEADER* element, uint32_t value) {
  if (LoadedModule* m = CALLER) m->services().on_element_service(*m, Slot, element, value);
}
int32_t HOST_CALL panel_window_toggle(uint32_t window_id) {
  LoadedModule* m = CALLER;
  return m ? m->services().on_window_toggle(*m, window_id) : 0;
}
void HOST_CALL trigger_key_event(uint32_t event, int32_t value) {
  if (LoadedModule* m = CALLER) m->services().send_event(*m, event, value);
}
void HOST_CALL initialize_var_by_name(MODULE_VAR* var, const char* name) {
  if (LoadedModule* m = CALLER) m->services().on_initialize_var_by_name(*m, var, name);
}
void HOST_CALL lookup_var(MODULE_VAR* var) {
  if (LoadedModule* m = CALLER) m->services().on_lookup_var(*m, var);
}
// Any other slot: a contract violation, recorded with its number. The caller
// cleans the stack, so whatever arguments came along do no harm.
template <uint32_t Slot>
void HOST_CALL unexpected_slot() {
  if (LoadedModule* m = CALLER) m->services().on_violation(*m, Slot);
}

#undef CALLER

template <typename F>
HOST_ENTRY entry(F f) {
  return reinterpret_cast<HOST_ENTRY>(f);
}

// The table's page: the slots, then the trap entries.
constexpr uint32_t kPageSize = 4096;
constexpr uint32_t kPageSlots = kPageSize / sizeof(HOST_ENTRY);
constexpr uint32_t kReserved = 1024 * 1024;
struct ServicePage {
  HOST_ENTRY slot[kPageSlots];
};
static_assert(sizeof(ServicePage) == kPageSize && offsetof(ServicePage, slot) == 0);

template <uint32_t... Slots>
ServicePage violation_page(std::integer_sequence<uint32_t, Slots...>) {
  return ServicePage{.slot = {entry(unexpected_slot<Slots>)...}};
}

ServicePage make_service_page() {
  ServicePage table = violation_page(std::make_integer_sequence<uint32_t, kPageSlots>{});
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
// The address space after it may not even be read.
PANEL_SERVICES* make_protected_table() {
  static_assert(sizeof(PANEL_SERVICES) <= kPageSize);
  void* pages = VirtualAlloc(nullptr, kReserved, MEM_RESERVE, PAGE_NOACCESS);
  void* page = pages ? VirtualAlloc(pages, kPageSize, MEM_COMMIT, PAGE_READWRITE) : nullptr;
  if (!page) {
    static ServicePage fallback = make_service_page();
    return reinterpret_cast<PANEL_SERVICES*>(&fallback);
  }
  *static_cast<ServicePage*>(page) = make_service_page();
  DWORD old = 0;
  VirtualProtect(page, kPageSize, PAGE_READONLY, &old);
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

bool LoadedModule::past_service_table(uintptr_t address, uint32_t* slot) {
  const auto start = reinterpret_cast<uintptr_t>(g_services);
  if (address < start + kPageSize || address - start >= kReserved) return false;
  if (slot) *slot = static_cast<uint32_t>((address - start) / sizeof(HOST_ENTRY));
  return true;
}

}  // namespace panel
