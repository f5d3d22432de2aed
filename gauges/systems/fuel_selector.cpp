// "Fuel_Selector": the four-position fuel selector. The host keeps the
// position in token::fuel_selector (an integer: 0 OFF, 1 B, 2 L, 3 R); an icon shows the
// pointer there, and a click sends the event that turns the selector one
// position clockwise: OFF, L, B, R and back to OFF.
//
//   fuel_selector_face       static image 8448 at (0, 0)
//   └── fuel_selector_icon   icon 8448..8451 at (0, 0), token::fuel_selector
#include "gauge_abi.h"
#include "gauge_table.h"
#include "host_services.h"
#include "mouse_records.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

// Refreshed by the click before it reads the position.
constinit MODULE_VAR fuel_selector_var = {.token = token::fuel_selector};

// Called by the host each update with the pointer icon: the image of the
// position (0 OFF, 1 L, 2 B, 3 R); an unknown position shows B.
double GAUGE_CALL fuel_selector_icon_cb(ELEMENT_ICON* icon) {
  switch (icon->source.value.u32) {
    case 0: return 0.0;
    case 1: return 2.0;
    case 2: return 1.0;
    case 3: return 3.0;
    default: return 2.0;
  }
}

// Called by the host on a left click anywhere on the selector: asks the host
// for the next position clockwise; from an unknown position, for B.
int32_t GAUGE_CALL fuel_selector_click(MOUSE_CLICK* /*click*/, uint32_t /*mouse_flags*/) {
  host::lookup_var(&fuel_selector_var);
  uint32_t next = event::fuel_selector_both;
  switch (fuel_selector_var.value.u32) {
    case 0: next = event::fuel_selector_left; break;
    case 1: next = event::fuel_selector_right; break;
    case 2: next = event::fuel_selector_both; break;
    case 3: next = event::fuel_selector_off; break;
    default: next = event::fuel_selector_both; break;
  }
  host::trigger_key_event(next, 0);
  return 1;
}

constinit ELEMENT_ICON fuel_selector_icon = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .bitmap_id = 8448,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &fuel_selector_gauge,
               .children = nullptr,
               .failures = nullptr,
               .image_flags = IMAGE_OVERLAY | IMAGE_KEYED},
    .source = {.token = token::fuel_selector},
    .switch_type = 0,
    .switch_word = 3,
    .picture_count = 4,
    .scale = 0.0,
    .offset = 0.0,
    .callback = fuel_selector_icon_cb,
};

constinit ELEMENT_HEADER* const fuel_selector_face_children[] = {&fuel_selector_icon.header, nullptr};

constinit ELEMENT_STATIC_IMAGE fuel_selector_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 8448,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &fuel_selector_gauge,
               .children = fuel_selector_face_children,
               .failures = nullptr,
               .image_flags = IMAGE_FACE | IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const fuel_selector_elements[] = {&fuel_selector_face.header};

constinit const MOUSERECT fuel_selector_mouse_rects[] = {
    mouse_parent(0xab2d),
    mouse_call(0, 0, 39, 48, CURSOR_HAND, fuel_selector_click),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR fuel_selector_gauge =
    gauge_header(gauge::fuel_selector, "Fuel_Selector", fuel_selector_elements, fuel_selector_mouse_rects, nullptr);
