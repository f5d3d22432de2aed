// The run functions of the checks, as the registry (registry.cpp) lists them.
#pragma once

#include "validate/check.h"

namespace panel::verify {

// The module as a whole (checks_module.cpp).
Outcome exports(CheckContext& c, size_t);
Outcome imports(CheckContext& c, size_t);
Outcome import_table(CheckContext& c, size_t);
Outcome linkage(CheckContext& c, size_t);
Outcome entry_points(CheckContext& c, size_t);
Outcome gauge_table(CheckContext& c, size_t);
Outcome gauge_names(CheckContext& c, size_t);
Outcome manifest(CheckContext& c, size_t);
Outcome standard_routines(CheckContext& c, size_t);
Outcome service_slots(CheckContext& c, size_t);
// Every block the page heap gave the module from its init routine to its
// shutdown routine (every gauge installed, run and removed between) freed.
Outcome heap_blocks(CheckContext& c, size_t);

// Each gauge's records (checks_gauge.cpp).
Outcome gauge_present(CheckContext& c, size_t index);
Outcome header(CheckContext& c, size_t index);
Outcome elements(CheckContext& c, size_t index);
Outcome mouse(CheckContext& c, size_t index);
Outcome bitmaps(CheckContext& c, size_t index);

// Each gauge run or called as the host would (checks_calls.cpp).
Outcome drawing(CheckContext& c, size_t index);
Outcome texts(CheckContext& c, size_t index);
Outcome callbacks(CheckContext& c, size_t index);
Outcome mouse_functions(CheckContext& c, size_t index);
Outcome tooltips(CheckContext& c, size_t index);
Outcome gauge_callback(CheckContext& c, size_t index);
Outcome gps_records(CheckContext& c, size_t index);

// The gauge's elements in tree order, as far as the tree can be read.
std::vector<ELEMENT_HEADER*> gauge_elements(const PeImage& image, GAUGEHDR* gauge);
// An element in a problem's words: its kind and bitmap id ("needle 101").
std::string describe(const ELEMENT_HEADER* e);

// Which gauges the gauge checks apply to.
bool gauge_absent(const CheckContext& c, size_t index);
bool has_drawing_surface(const CheckContext& c, size_t index);
bool has_strings(const CheckContext& c, size_t index);
bool has_value_callbacks(const CheckContext& c, size_t index);
bool has_mouse_functions(const CheckContext& c, size_t index);
bool has_tooltips(const CheckContext& c, size_t index);
bool has_gauge_callback(const CheckContext& c, size_t index);

}  // namespace panel::verify
