/*
 * Carries out what modules ask through the service table. What a call did goes into the calling
 * module's log, while open windows and named records are kept here, so one module sees what
 * another changed. Events and variable lookups pass on to the world.
 */
#include "core/host_services.h"

#include "core/elements.h"
#include "core/loaded_module.h"
#include "core/variable_binding.h"

namespace panel {

HostServices::HostServices(sim::World& world) : world_(world) { publish_gps(true); }

void HostServices::publish_gps(bool published) {
  if (published) {
    named_records_[GPS_DATA_NAME] = world_.gps().data();
    named_records_[GPS_REQUEST_NAME] = world_.gps().request();
  } else {
    // Stops later bindings only: a variable bound earlier keeps its pointer into the world's
    // record.
    named_records_.erase(GPS_DATA_NAME);
    named_records_.erase(GPS_REQUEST_NAME);
  }
}

void HostServices::set_window_open(uint32_t window_id, bool open) {
  if (open) {
    open_windows_.insert(window_id);
  } else {
    open_windows_.erase(window_id);
  }
}

void HostServices::send_event(LoadedModule& module, uint32_t event, int32_t value) {
  module.log().add_event({event, value});
  world_.send(event, value);
}

void HostServices::on_element_service(LoadedModule& module, uint32_t slot, ELEMENT_HEADER* element, uint32_t value) {
  module.log().add_service_call({slot, element, value});
}

int32_t HostServices::on_window_toggle(LoadedModule& module, uint32_t window_id) {
  module.log().add_window_toggle(window_id);
  // erase() gives the number removed: an open window is closed and yields 0, a closed one falls
  // through, is opened and yields 1.
  if (open_windows_.erase(window_id)) return 0;
  open_windows_.insert(window_id);
  return 1;
}

void HostServices::on_initialize_var_by_name(LoadedModule& module, MODULE_VAR* var, const char* name) {
  // Heard before the checks below, so a request with a null variable or an unpublished name is
  // recorded too.
  if (LoadedModule::Requests* heard = module.requests(); heard && readable_string(name, 255)) heard->names.insert(name);
  if (!var || !name) return;
  auto it = named_records_.find(name);
  // An unpublished name leaves value_ptr as the module set it.
  if (it != named_records_.end()) var->value_ptr = it->second;
}

void HostServices::on_lookup_var(LoadedModule& module, MODULE_VAR* var) {
  if (LoadedModule::Requests* heard = module.requests(); heard && readable_memory(var, sizeof(uint32_t)) && var->token) {
    heard->tokens.insert(var->token);
  }
  if (var) refresh_variable(world_.vars(), *var);
}

void HostServices::on_violation(LoadedModule& module, uint32_t slot) {
  module.log().add_violation(slot, module.current_call() ? *module.current_call() : std::string());
}

}  // namespace panel
