/*
 * Defines the pair of records through which module and host reach each other. Gauge code calls out
 * through ImportTable's services pointer, while the host calls in through Linkage, which carries
 * the init and deinit routines and the gauge headers. Compile-time checks then tie the table's
 * order to the manifest's indices.
 */
#include "gauge_table.h"
#include "module_exports.h"
#include "standard_routines.h"

extern "C" {

// Not const, because services starts null and has to be filled in before any wrapper in
// host_services.h runs.
constinit IMPORT_TABLE ImportTable = {
    .services_id = HOST_SERVICE_TABLE_ID,
    .services = nullptr,
    .end_id = 0,
    .end_ptr = nullptr,
};

// The extern declaration in module_exports.h gives this const object external linkage; const alone
// would make it local to this unit.
constinit const LINKAGE Linkage = {
    .module_id = MODULE_ID,
    .module_init = module_init,
    .module_deinit = module_deinit,
    .flags = 0,
    .priority = 0,
    .version = LINKAGE_VERSION,
    .gauges = gauge_table,
};

}

// Each gauge's header stands at its index in the manifest, and the entry
// after the last is null.
namespace gauge = veldan::gauge;
// The standard routines take their element from entry 0, so this place also decides which gauge's
// top element they pass on.
static_assert(gauge_table.entry[gauge::attitude] == &attitude_gauge);
static_assert(gauge_table.entry[gauge::control_surfaces] == &control_surfaces_gauge);
static_assert(gauge_table.entry[gauge::fuel] == &fuel_gauge);
static_assert(gauge_table.entry[gauge::fuel_selector] == &fuel_selector_gauge);
static_assert(gauge_table.entry[gauge::temperature] == &temperature_gauge);
static_assert(gauge_table.entry[gauge::compass] == &compass_gauge);
static_assert(gauge_table.entry[gauge::flight_map] == &flight_map_gauge);
static_assert(gauge_table.entry[gauge::altimeter] == &altimeter_gauge);
static_assert(gauge_table.entry[gauge::vertical_speed] == &vsi_gauge);
static_assert(gauge_table.entry[gauge::turn_coordinator] == &turn_gauge);
static_assert(gauge_table.entry[gauge::nav1] == &vor1_gauge);
static_assert(gauge_table.entry[gauge::nav2] == &vor2_gauge);
static_assert(gauge_table.entry[gauge::adf] == &adf_gauge);
static_assert(gauge_table.entry[gauge::autopilot] == &autopilot_gauge);
static_assert(gauge_table.entry[GAUGE_COUNT] == nullptr);
