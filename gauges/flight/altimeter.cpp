// "Altimetro": the three-pointer altimeter. Hundreds, thousands and
// ten-thousands pointers split the altitude (token::indicated_altitude); a ring seen in a
// window right of centre shows the pressure setting (token::altimeter_setting). The knob at
// the lower left steps the setting; a click above it toggles panel window 1003.
//
//   dial face (304)
//   └── pressure scale (309, sprite: token::altimeter_setting)
//       └── ten-thousands pointer (305, token::indicated_altitude)
//           └── thousands pointer (306, token::indicated_altitude)
//               └── hundreds pointer (307, token::indicated_altitude)
#include "../table_records.h"
#include "altimeter_geometry.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "host_services.h"
#include "mouse_records.h"
#include "numeric.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

namespace geo = veldan::geometry::altimeter;

// Called by the host each update with the pressure scale; turns the setting
// into hundredths above 28.1, the arc in degrees from the ring's 28.1 mark.
double GAUGE_CALL altimeter_pressure_cb(ELEMENT_SPRITE* scale) {
  double a = scale->rotation_source.value.d;
  if (28.1 > a) a = 28.1;
  if (a > 31.5) a = 31.5;
  return (a - 28.1) * 100.0;
}

// Called by the host each update with the hundreds pointer: one turn per 1000.
double GAUGE_CALL altimeter_hundreds_cb(ELEMENT_NEEDLE* pointer) {
  const int32_t i = to_int32(pointer->source.value.d);
  return static_cast<double>(i % 1000);
}

// Called by the host each update with the thousands pointer: one turn per 10,000.
double GAUGE_CALL altimeter_thousands_cb(ELEMENT_NEEDLE* pointer) {
  const int32_t i = to_int32(pointer->source.value.d);
  return static_cast<double>((i % 10000) / 10);
}

// Called by the host each update with the ten-thousands pointer: one turn per 100,000.
double GAUGE_CALL altimeter_ten_thousands_cb(ELEMENT_NEEDLE* pointer) {
  const int32_t i = to_int32(pointer->source.value.d);
  return static_cast<double>(i / 100);
}

// Called by the host on a left click over the upper part of the instrument.
int32_t GAUGE_CALL altimeter_click(MOUSE_CLICK* /*click*/, uint32_t /*mouse_flags*/) {
  return host::panel_window_toggle(1003);
}

// Shared by the three pointers: 0 to 999 make one full turn of the dial.
constinit NONLINEARITY altimeter_needle_table[] = {
    calibration_record(geo::kPointerTable[0]),
    calibration_record(geo::kPointerTable[1]),
};

constinit const FAILURE_RECORD altimeter_failures[] = {
    {.key = failure::altimeter, .action = FAILURE_ACTION_FREEZE, .reserved = 0},
    {.key = failure::static_system, .action = FAILURE_ACTION_FREEZE, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

// The three pointers differ only in their bitmap, its hub and their callback;
// all turn about (149, 150) along the shared table, and freeze together.
constexpr ELEMENT_NEEDLE altimeter_pointer(int32_t bitmap_id, veldan::geometry::Point hub,
                                           ELEMENT_HEADER* const* children, NEEDLE_CALLBACK callback) {
  return ELEMENT_NEEDLE{
      .header = {.element_type = ELEMENT_TYPE_NEEDLE,
                 .bitmap_id = bitmap_id,
                 .position_x = geo::kPointerPosition.x,
                 .position_y = geo::kPointerPosition.y,
                 .offset_x = hub.x,
                 .offset_y = hub.y,
                 .gauge = &altimeter_gauge,
                 .children = children,
                 .failures = altimeter_failures,
                 .image_flags = IMAGE_KEYED | IMAGE_OVERLAY},
      .source = {.token = token::indicated_altitude},
      .table = altimeter_needle_table,
      .table_count = 2,
      .max_degrees_per_tick = 0,
      .callback = callback,
  };
}

constinit ELEMENT_NEEDLE altimeter_hundreds = altimeter_pointer(307, geo::kHundredsHub, nullptr, altimeter_hundreds_cb);

constinit ELEMENT_HEADER* const altimeter_thousands_children[] = {&altimeter_hundreds.header, nullptr};

constinit ELEMENT_NEEDLE altimeter_thousands =
    altimeter_pointer(306, geo::kThousandsHub, altimeter_thousands_children, altimeter_thousands_cb);

constinit ELEMENT_HEADER* const altimeter_ten_thousands_children[] = {&altimeter_thousands.header,
                                                                      nullptr};

constinit ELEMENT_NEEDLE altimeter_ten_thousands =
    altimeter_pointer(305, geo::kTenThousandsHub, altimeter_ten_thousands_children, altimeter_ten_thousands_cb);

constinit ELEMENT_HEADER* const altimeter_scale_children[] = {&altimeter_ten_thousands.header, nullptr};

constinit ELEMENT_SPRITE altimeter_pressure_scale = {
    .header = {.element_type = ELEMENT_TYPE_SPRITE,
               .bitmap_id = 309,
               .position_x = geo::kPressureWindow.x,
               .position_y = geo::kPressureWindow.y,
               .offset_x = geo::kPressureCentre.x,
               .offset_y = geo::kPressureCentre.y,
               .gauge = &altimeter_gauge,
               .children = altimeter_scale_children,
               .failures = altimeter_failures,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED},
    .x_source = {.token = 0},
    .x_scale = 0.0,
    .y_source = {.token = 0},
    .y_scale = 0.0,
    .rotation_source = {.token = token::altimeter_setting},
    .rotation_scale = 1.0,
    .texture_scale_x = geo::kPressureTextureScale,
    .texture_scale_y = geo::kPressureTextureScale,
    .x_callback = nullptr,
    .y_callback = nullptr,
    .rotation_callback = altimeter_pressure_cb,
};

constinit ELEMENT_HEADER* const altimeter_face_children[] = {&altimeter_pressure_scale.header, nullptr};

constinit ELEMENT_STATIC_IMAGE altimeter_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 304,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &altimeter_gauge,
               .children = altimeter_face_children,
               .failures = nullptr,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const altimeter_elements[] = {&altimeter_face.header};

constinit const MOUSERECT altimeter_mouse_rects[] = {
    mouse_parent(0xab07),
    mouse_call(0, 0, 300, 230, CURSOR_HAND, altimeter_click),
    mouse_parent(6, 241, 64, 64, 0xab08),
    mouse_event(0, 0, 32, 64, CURSOR_DOWN_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, event::altimeter_setting_down),
    mouse_event(32, 0, 32, 64, CURSOR_UP_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, event::altimeter_setting_up),
    mouse_parent_end(),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR altimeter_gauge =
    gauge_header(gauge::altimeter, "Altimetro", altimeter_elements, altimeter_mouse_rects, nullptr);
