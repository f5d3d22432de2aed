// "Adf": the automatic direction finder's bearing indicator. The chain, each
// element drawn over the ones before:
//
//   face 12592
//   └─ compass card 12596 (sprite, turns with token::adf_card)
//      └─ bearing pointer 12594 (needle, token::adf_relative_bearing, turns about the centre)
//         └─ overlay 12593 (static: lubber line at the top, aircraft at the centre)
//
// The knob lettered HDG at the lower left sends event::adf_card_down (left half) and event::adf_card_up
// (right half), repeated while held.
#include "adf_geometry.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "nav_instrument.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

namespace geo = veldan::geometry::adf;

// Called by the host each update with the bearing pointer. The pointer has
// no table, so its value is its angle clockwise from three o'clock, where the
// bitmap points: a quarter turn back puts a bearing of 0 at the top.
double GAUGE_CALL adf_bearing_cb(ELEMENT_NEEDLE* pointer) { return pointer->source.value.d - 90.0; }

constinit const FAILURE_RECORD adf_failures[] = {
    {.key = failure::electrical_bus, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = failure::avionics_bus, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = failure::adf_receiver, .action = FAILURE_ACTION_ZERO, .reserved = 0},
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
               .position_x = geo::kPointerPosition.x,
               .position_y = geo::kPointerPosition.y,
               .offset_x = geo::kPointerHub.x,
               .offset_y = geo::kPointerHub.y,
               .gauge = &adf_gauge,
               .children = adf_pointer_children,
               .failures = adf_failures,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY},
    .source = {.token = token::adf_relative_bearing},
    .table = nullptr,
    .table_count = 0,
    .max_degrees_per_tick = 0,
    .callback = adf_bearing_cb,
};

constinit ELEMENT_HEADER* const adf_card_children[] = {&adf_pointer.header, nullptr};

constinit ELEMENT_SPRITE adf_card =
    nav_compass_card(12596, veldan::geometry::nav::kAdfCardWindow, IMAGE_RADIO | IMAGE_SMOOTH | IMAGE_OVERLAY | IMAGE_KEYED, token::adf_card, &adf_gauge,
                     adf_card_children);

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

constinit const NAV_KNOB_RECTS adf_mouse_rects = nav_knob_rects(0xab00, 3, 0xab01, event::adf_card_down, event::adf_card_up);

}  // namespace

constinit GAUGEHDR adf_gauge = gauge_header(gauge::adf, "Adf", adf_elements, adf_mouse_rects.rects, nullptr);
