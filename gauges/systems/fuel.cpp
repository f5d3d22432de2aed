// "Fuel": the fuel quantity gauge. One needle sweeps the dial from E through
// 25 and 50 to 75 gallons (token::fuel_quantity), placed on the dial's uneven marks by
// four calibration points. No controls: the whole gauge carries a help id.
//
//   fuel_face            static image 6144 at (9, 0)
//   └── fuel_needle      needle 8192 about (150, 150), hub (6, 12)
#include "../table_records.h"
#include "fuel_geometry.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "mouse_records.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

namespace geo = veldan::geometry::fuel;

// Called by the host each update with the needle; keeps the quantity on the
// dial, 0 to 75.
double GAUGE_CALL fuel_needle_cb(ELEMENT_NEEDLE* needle) {
  const double v = needle->source.value.d;
  if (v > 75.0) return 75.0;
  if (v < 0.0) return 0.0;
  return v;
}

// E, 25, 50 and 75 on the dial face, in gauge pixels.
constinit NONLINEARITY fuel_needle_table[] = {
    calibration_record(geo::kNeedleTable[0]),
    calibration_record(geo::kNeedleTable[1]),
    calibration_record(geo::kNeedleTable[2]),
    calibration_record(geo::kNeedleTable[3]),
};

constinit const FAILURE_RECORD fuel_failures[] = {
    {.key = failure::electrical_bus, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = failure::fuel_gauge, .action = FAILURE_ACTION_FREEZE, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit ELEMENT_NEEDLE fuel_needle = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = 8192,
               .position_x = geo::kNeedlePosition.x,
               .position_y = geo::kNeedlePosition.y,
               .offset_x = geo::kNeedleHub.x,
               .offset_y = geo::kNeedleHub.y,
               .gauge = &fuel_gauge,
               .children = nullptr,
               .failures = fuel_failures,
               .image_flags = IMAGE_SMOOTH | IMAGE_OVERLAY | IMAGE_KEYED},
    .source = {.token = token::fuel_quantity},
    .table = fuel_needle_table,
    .table_count = 4,
    .max_degrees_per_tick = 6,
    .callback = fuel_needle_cb,
};

constinit ELEMENT_HEADER* const fuel_face_children[] = {&fuel_needle.header, nullptr};

constinit ELEMENT_STATIC_IMAGE fuel_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 6144,
               .position_x = geo::kFacePosition.x,
               .position_y = geo::kFacePosition.y,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &fuel_gauge,
               .children = fuel_face_children,
               .failures = fuel_failures,
               .image_flags = IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const fuel_elements[] = {&fuel_face.header};

constinit const MOUSERECT fuel_mouse_rects[] = {
    mouse_parent(0xab26),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR fuel_gauge = gauge_header(gauge::fuel, "Fuel", fuel_elements, fuel_mouse_rects, nullptr);
