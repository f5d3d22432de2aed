// "Adf": the automatic direction finder's bearing indicator. The chain, each
// element drawn over the ones before:
//
//   face 12592
//   └─ compass card 12596 (sprite, turns with token 22)
//      └─ bearing pointer 12594 (needle, token 39, turns about the centre)
//         └─ overlay 12593 (static: lubber line at the top, aircraft at the centre)
//
// The knob lettered HDG at the lower left sends 65882 (left half) and 65881
// (right half), repeated while held.
#include "gauge_abi.h"
#include "gauge_table.h"
#include "standard_routines.h"

namespace {

// Called by the host each update with the bearing pointer. The pointer has
// no table, so its value is its angle clockwise from three o'clock, where the
// bitmap points: a quarter turn back puts a bearing of 0 at the top.
double GAUGE_CALL adf_bearing_cb(ELEMENT_NEEDLE* pointer) { return pointer->source.value.d - 90.0; }

constinit const FAILURE_RECORD adf_failures[] = {
    {.key = 20, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = 21, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = 5, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit ELEMENT_STATIC_IMAGE adf_overlay = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 12593,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &adf_gauge,
               .children = nullptr,
               .failures = nullptr,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY | IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const adf_pointer_children[] = {&adf_overlay.header, nullptr};

constinit ELEMENT_NEEDLE adf_pointer = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = 12594,
               .position_x = 150,
               .position_y = 150,
               .offset_x = 89,
               .offset_y = 7,
               .gauge = &adf_gauge,
               .children = adf_pointer_children,
               .failures = adf_failures,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY},
    .source = {.token = 39},
    .table = nullptr,
    .table_count = 0,
    .max_degrees_per_tick = 0,
    .callback = adf_bearing_cb,
};

constinit ELEMENT_HEADER* const adf_card_children[] = {&adf_pointer.header, nullptr};

constinit ELEMENT_SPRITE adf_card = {
    .header = {.element_type = ELEMENT_TYPE_SPRITE,
               .bitmap_id = 12596,
               .position_x = 15,
               .position_y = 14,
               .offset_x = 150,
               .offset_y = 150,
               .gauge = &adf_gauge,
               .children = adf_card_children,
               .failures = nullptr,
               .image_flags = IMAGE_RADIO | IMAGE_SMOOTH | IMAGE_OVERLAY | IMAGE_KEYED},
    .x_source = {.token = 0},
    .x_scale = 0.0,
    .y_source = {.token = 0},
    .y_scale = 0.0,
    .rotation_source = {.token = 22},
    .rotation_scale = 1.0,
    .texture_scale_x = 0.95f,
    .texture_scale_y = 0.95f,
    .x_callback = nullptr,
    .y_callback = nullptr,
    .rotation_callback = nullptr,
};

constinit ELEMENT_HEADER* const adf_face_children[] = {&adf_card.header, nullptr};

constinit ELEMENT_STATIC_IMAGE adf_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 12592,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &adf_gauge,
               .children = adf_face_children,
               .failures = nullptr,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY | IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const adf_elements[] = {&adf_face.header};

constinit const MOUSERECT adf_mouse_rects[] = {
    {.type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE, .help_id = 0xab00},
    {.type = MOUSE_RECT_PARENT, .x = 3, .y = 232, .width = 64, .height = 64, .cursor = CURSOR_NONE,
     .help_id = 0xab01},
    {.type = MOUSE_RECT_CHILD,
     .x = 0,
     .y = 0,
     .width = 32,
     .height = 64,
     .cursor = CURSOR_DOWN_ARROW,
     .mouse_flags = MOUSE_LEFT_SINGLE | MOUSE_REPEAT,
     .event_id = 65882},
    {.type = MOUSE_RECT_CHILD,
     .x = 32,
     .y = 0,
     .width = 32,
     .height = 64,
     .cursor = CURSOR_UP_ARROW,
     .mouse_flags = MOUSE_LEFT_SINGLE | MOUSE_REPEAT,
     .event_id = 65881},
    {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE},
    {.type = MOUSE_RECT_END, .cursor = CURSOR_NONE},
};

}  // namespace

constinit GAUGEHDR adf_gauge = gauge_header("Adf", adf_elements, 302, adf_mouse_rects, nullptr);
