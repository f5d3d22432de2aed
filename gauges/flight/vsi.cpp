// "VSI": the vertical speed indicator. One pointer over a dial graduated in
// hundreds shows the rate of climb (token::vertical_speed) at 0.769 of itself, limited to
// 2000 either way; a click on the dial toggles panel window 1007.
//
//   dial face (256, vsi_failures)
//   └── pointer (257, turns about (155, 151) along vsi_needle_table)
#include "../table_records.h"
#include "vocabulary.h"
#include "vsi_geometry.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "host_services.h"
#include "mouse_records.h"
#include "standard_routines.h"

namespace {

namespace geo = veldan::geometry::vsi;

// Called by the host each update with the pointer: scales the rate of climb,
// then limits it to the dial's 2000 either way.
double GAUGE_CALL vsi_needle_cb(ELEMENT_NEEDLE* pointer) {
  const double r = pointer->source.value.d * 0.769;
  if (r > 2000.0) return 2000.0;
  if (-2000.0 > r) return -2000.0;
  return r;
}

// Called by the host on a left click over the dial.
int32_t GAUGE_CALL vsi_click(MOUSE_CLICK* /*click*/, uint32_t /*mouse_flags*/) {
  return host::panel_window_toggle(1007);
}

// The dial's printed marks, seen from the pivot (155, 151): 0 at nine
// o'clock, climb clockwise over the top, descent under the bottom.
constinit NONLINEARITY vsi_needle_table[] = {
    calibration_record(geo::kPointerTable[0]),
    calibration_record(geo::kPointerTable[1]),
    calibration_record(geo::kPointerTable[2]),
    calibration_record(geo::kPointerTable[3]),
    calibration_record(geo::kPointerTable[4]),
    calibration_record(geo::kPointerTable[5]),
    calibration_record(geo::kPointerTable[6]),
    calibration_record(geo::kPointerTable[7]),
    calibration_record(geo::kPointerTable[8]),
};

constinit const FAILURE_RECORD vsi_failures[] = {
    {.key = failure::vertical_speed_indicator, .action = FAILURE_ACTION_FREEZE, .reserved = 0},
    {.key = failure::static_system, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit ELEMENT_NEEDLE vsi_pointer = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = 257,
               .position_x = geo::kPointerPosition.x,
               .position_y = geo::kPointerPosition.y,
               .offset_x = geo::kPointerHub.x,
               .offset_y = geo::kPointerHub.y,
               .gauge = &vsi_gauge,
               .children = nullptr,
               .failures = nullptr,
               .image_flags = IMAGE_KEYED | IMAGE_OVERLAY},
    .source = {.token = token::vertical_speed},
    .table = vsi_needle_table,
    .table_count = 9,
    .max_degrees_per_tick = 6,
    .callback = vsi_needle_cb,
};

constinit ELEMENT_HEADER* const vsi_face_children[] = {&vsi_pointer.header, nullptr};

constinit ELEMENT_STATIC_IMAGE vsi_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 256,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &vsi_gauge,
               .children = vsi_face_children,
               .failures = vsi_failures,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const vsi_elements[] = {&vsi_face.header};

constinit const MOUSERECT vsi_mouse_rects[] = {
    mouse_parent(0xab76),
    mouse_call(0, 0, 300, 230, CURSOR_HAND, vsi_click),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR vsi_gauge = gauge_header(gauge::vertical_speed, "VSI", vsi_elements, vsi_mouse_rects, nullptr);
