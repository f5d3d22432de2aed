/* MYPANEL's two exports: the import table the host fills with its service
 * table, and the linkage that lists the gauges. No init or shutdown
 * routine: the module keeps nothing of its own to set up. */
#include <windows.h>

#include "module.h"

IMPORT_TABLE ImportTable = {.services_id = HOST_SERVICE_TABLE_ID};

const GAUGE_LINKAGE(3) Linkage = {
    .module_id = 1,
    .version = LINKAGE_VERSION,
    .gauges = {&fuel_gauge, &altitude_gauge, &autopilot_gauge, NULL},
};

/* Called by Windows as the module is loaded and unloaded. */
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}
