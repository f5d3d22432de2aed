#include "gauge_table.h"
#include "module_exports.h"
#include "standard_routines.h"

extern "C" {

constinit IMPORT_TABLE ImportTable = {
    .services_id = HOST_SERVICE_TABLE_ID,
    .services = nullptr,
    .end_id = 0,
    .end_ptr = nullptr,
};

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
