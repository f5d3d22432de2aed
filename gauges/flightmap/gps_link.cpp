// The bound GPS records and their lazy binding by name.
#include "gps_link.h"

#include "host_services.h"

constinit GPS_DATA* gps_data = nullptr;
constinit GPS_DATA* gps_request = nullptr;

namespace {

// The record the host binds a cleared variable to by that name, or null.
GPS_DATA* bind_record(const char* name) {
  MODULE_VAR var = {};
  host::initialize_var_by_name(&var, name);
  return static_cast<GPS_DATA*>(var.value_ptr);
}

}  // namespace

void bind_gps_data() {
  if (!gps_data) gps_data = bind_record(GPS_DATA_NAME);
}

void bind_gps_request() {
  if (!gps_request) gps_request = bind_record(GPS_REQUEST_NAME);
}
