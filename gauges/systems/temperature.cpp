// "Temperature": the outside-air temperature readout. Three red characters
// in the face's window give the temperature (token::outside_air_temperature, times 256 in degrees
// Celsius), in Fahrenheit while token::temperature_unit is 0, else in Celsius; the sign
// beside them says which. No controls: the whole gauge carries a help id.
//
//   temperature_face         static image 8704 at (0, 0)
//   ├── temperature_text     string at (28, 9), box 60 x 29, token::outside_air_temperature and token::temperature_unit
//   └── temperature_unit     icon 8960..8961 at (99, 9), token::temperature_unit
#include <windows.h>

#include "gauge_abi.h"
#include "gauge_table.h"
#include "mouse_records.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

// Called by the host each update with the text: writes the temperature as
// three characters, -99 to 999, and returns it before truncation. A
// temperature that is not a number shows "---" and is returned as it came.
double GAUGE_CALL temperature_text_cb(ELEMENT_STRING* text) {
  double t = text->sources[0].value.d * 256.0;
  if (text->sources[1].value.d == 0.0) {
    t = t * 9.0;
    t = t / 5.0;
    t = t + 32.0;
  }
  if (t > 999.0) {
    t = 999.0;
  } else if (t < -99.0) {
    t = -99.0;
  }
  if (t != t) {
    wsprintfA(text->text, "%s", "---");
    return t;
  }
  wsprintfA(text->text, "%3d", static_cast<int>(t));
  return t;
}

// Called by the host each update with the unit sign: 0 shows degrees
// Fahrenheit, every other value (not a number included) degrees Celsius.
double GAUGE_CALL temperature_unit_cb(ELEMENT_ICON* unit) {
  return unit->source.value.d == 0.0 ? 0.0 : 1.0;
}

constinit const FAILURE_RECORD temperature_failures[] = {
    {.key = failure::electrical_bus, .action = FAILURE_ACTION_NOT_DRAWN, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit ELEMENT_STRING temperature_text = {
    .header = {.element_type = ELEMENT_TYPE_STRING,
               .bitmap_id = -1,
               .position_x = 28,
               .position_y = 9,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &temperature_gauge,
               .children = nullptr,
               .failures = temperature_failures,
               .image_flags = IMAGE_BRIGHT | IMAGE_OVERLAY | IMAGE_KEYED},
    .sources = {{.token = token::outside_air_temperature}, {.token = token::temperature_unit}, {.token = 0}},
    .text = nullptr,
    .box_width = 60,
    .box_height = 29,
    .foreground = 0x0000FF,
    .background = 0x000000,
    .highlight = 0x5C5C5C,
    .font_face = "Courier New",
    .font_weight = 400,
    .char_set = 1,
    .format_flags = 0x25,
    .char_count = 3,
    .callback = temperature_text_cb,
};

constinit ELEMENT_ICON temperature_unit = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .bitmap_id = 8960,
               .position_x = 99,
               .position_y = 9,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &temperature_gauge,
               .children = nullptr,
               .failures = temperature_failures,
               .image_flags = 0},
    .source = {.token = token::temperature_unit},
    .switch_type = 0,
    .switch_word = 0,
    .picture_count = 2,
    .scale = 0.0,
    .offset = 0.0,
    .callback = temperature_unit_cb,
};

constinit ELEMENT_HEADER* const temperature_face_children[] = {&temperature_text.header,
                                                               &temperature_unit.header, nullptr};

constinit ELEMENT_STATIC_IMAGE temperature_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 8704,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &temperature_gauge,
               .children = temperature_face_children,
               .failures = nullptr,
               .image_flags = IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const temperature_elements[] = {&temperature_face.header};

constinit const MOUSERECT temperature_mouse_rects[] = {
    mouse_parent(0xaa1a),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR temperature_gauge =
    gauge_header(gauge::temperature, "Temperature", temperature_elements, temperature_mouse_rects, nullptr);
