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
Outcome standard_routines(CheckContext& c, size_t);
Outcome service_slots(CheckContext& c, size_t);

// Each gauge (checks_gauge.cpp).
Outcome gauge_present(CheckContext& c, size_t index);
Outcome header(CheckContext& c, size_t index);
Outcome elements(CheckContext& c, size_t index);
Outcome mouse(CheckContext& c, size_t index);
Outcome bitmaps(CheckContext& c, size_t index);
Outcome drawing(CheckContext& c, size_t index);
Outcome texts(CheckContext& c, size_t index);

// Which gauges the gauge checks apply to.
bool gauge_absent(const CheckContext& c, size_t index);
bool has_drawing_surface(const CheckContext& c, size_t index);
bool has_strings(const CheckContext& c, size_t index);

}  // namespace panel::verify
