#include "standard_routines.h"

#include "host_services.h"

namespace {

// The element every standard routine acts on, whichever gauge the host is
// serving: the top element of gauge table entry 0, looked up at each call.
ELEMENT_HEADER* first_gauge_top_element() {
  return Linkage.gauges.entry[0]->element_list[0];
}

}  // namespace

// Called by the host when it queries a gauge's elements.
void GAUGE_CALL gauge_query() { host::element_list_query(first_gauge_top_element()); }

// Called by the host when it installs a gauge; value is the host's own.
void GAUGE_CALL gauge_install(uint32_t value) {
  host::element_list_install(first_gauge_top_element(), value);
}

// Called by the host after installing a gauge.
void GAUGE_CALL gauge_initialize() { host::element_list_initialize(first_gauge_top_element()); }

// Called by the host at each update of a gauge.
void GAUGE_CALL gauge_update() { host::element_list_update(first_gauge_top_element()); }

// Called by the host when it generates a gauge's pictures; value is the host's own.
void GAUGE_CALL gauge_generate(uint32_t value) {
  host::element_list_generate(first_gauge_top_element(), value);
}

// Called by the host when it draws a gauge.
void GAUGE_CALL gauge_draw() { host::element_list_plot(first_gauge_top_element()); }

// Called by the host when it removes a gauge.
void GAUGE_CALL gauge_kill() { host::element_list_kill(first_gauge_top_element()); }

// Called by the host after loading the module, if at all.
void GAUGE_CALL module_init() {}

// Called by the host before unloading the module, if at all.
void GAUGE_CALL module_deinit() {}
