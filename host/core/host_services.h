// The host's side of the service table, shared by every module of a panel:
// the panel windows open, the named records initialize_var_by_name binds
// to (the world's GPS records), and the key events sent into the world. Each
// handler is told which module it serves (core/services.cpp finds it), and
// that module's log takes what the call did; the state itself is the
// panel's, one for all its modules.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "gauge_abi.h"
#include "sim/world.h"

namespace panel {

class LoadedModule;

class HostServices {
 public:
  // Publishes the world's GPS records by name.
  explicit HostServices(sim::World& world);
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  // Named records that initialize_var_by_name binds to.
  std::map<std::string, void*>& named_records() { return named_records_; }
  // The world's GPS records are published by name unless publish_gps(false)
  // takes them away (a host whose GPS has no such records).
  void publish_gps(bool published);

  bool window_open(uint32_t window_id) const { return open_windows_.count(window_id) != 0; }
  // The host's own side of a panel window: one the panel opens at the start,
  // or one its user closed with the window's close box.
  void set_window_open(uint32_t window_id, bool open);

  // Sends a key event on behalf of a module (one its mouse rectangle names,
  // or one it triggers): recorded in that module's log and applied to the world.
  void send_event(LoadedModule& module, uint32_t event, int32_t value);

  // The service slots (called through the table), each for the module whose call it is.
  void on_element_service(LoadedModule& module, uint32_t slot, ELEMENT_HEADER* element, uint32_t value);
  int32_t on_window_toggle(LoadedModule& module, uint32_t window_id);
  void on_initialize_var_by_name(LoadedModule& module, MODULE_VAR* var, const char* name);
  void on_lookup_var(LoadedModule& module, MODULE_VAR* var);
  void on_violation(LoadedModule& module, uint32_t slot);

 private:
  sim::World& world_;
  std::set<uint32_t> open_windows_;
  std::map<std::string, void*> named_records_;
};

}  // namespace panel
