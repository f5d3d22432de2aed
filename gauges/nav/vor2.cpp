// "vor2": the second navigation receiver's course deviation indicator,
// without glide slope. The chain, each element drawn over the ones before:
//
//   face 352
//   └─ compass card 360 (sprite, turns with token::nav2_course)
//      └─ TO-FROM window 356..358 (icon, token::nav2_to_from)
//         └─ course bar 354 (needle, token::nav2_course_deviation through its table as it stands)
//            └─ course index 353 (static, over the top of the card and the bar)
//
// The knob lettered OBS at the lower left sends event::nav2_course_down (left half) and event::nav2_course_up
// (right half), repeated while held.
#include "../table_records.h"
#include "vocabulary.h"
#include "vor2_geometry.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "nav_instrument.h"
#include "standard_routines.h"

namespace {

namespace geo = veldan::geometry::vor2;

// Called by the host each update with the TO-FROM window: image 0 TO, 1 FROM,
// 2 the striped flag, and none (-1) for a state it does not know. Only the
// first two bytes of the value are the state.
double GAUGE_CALL vor2_to_from_cb(ELEMENT_ICON* window) {
  switch (window->source.value.u16) {
    case 1: return 0.0;
    case 2: return 1.0;
    case 0: return 2.0;
    default: return -1.0;
  }
}

// Spans the signed 8-bit range; a rising value swings the bar's lower end to the right.
constinit NONLINEARITY vor2_course_table[] = {
    calibration_record(geo::kCourseTable[0]),
    calibration_record(geo::kCourseTable[1]),
    calibration_record(geo::kCourseTable[2]),
};

// Shared by the window and the bar.
constinit const FAILURE_RECORD vor2_failures[] = {
    {.key = failure::electrical_bus, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = failure::nav2_receiver, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit ELEMENT_STATIC_IMAGE vor2_course_index = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 353,
               .position_x = geo::kCourseIndex.x,
               .position_y = geo::kCourseIndex.y,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &vor2_gauge,
               .children = nullptr,
               .failures = nullptr,
               .image_flags = IMAGE_RADIO | IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const vor2_course_bar_children[] = {&vor2_course_index.header, nullptr};

constinit ELEMENT_NEEDLE vor2_course_bar = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = 354,
               .position_x = geo::kCoursePosition.x,
               .position_y = geo::kCoursePosition.y,
               .offset_x = geo::kCoursePivot.x,
               .offset_y = geo::kCoursePivot.y,
               .gauge = &vor2_gauge,
               .children = vor2_course_bar_children,
               .failures = vor2_failures,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY | IMAGE_KEYED},
    .source = {.token = token::nav2_course_deviation},
    .table = vor2_course_table,
    .table_count = 3,
    .max_degrees_per_tick = 6,
    .callback = nullptr,
};

constinit ELEMENT_HEADER* const vor2_to_from_window_children[] = {&vor2_course_bar.header, nullptr};

constinit ELEMENT_ICON vor2_to_from_window = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .bitmap_id = 356,
               .position_x = geo::kToFromWindow.x,
               .position_y = geo::kToFromWindow.y,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &vor2_gauge,
               .children = vor2_to_from_window_children,
               .failures = vor2_failures,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY | IMAGE_KEYED},
    .source = {.token = token::nav2_to_from},
    .switch_type = 0,
    .switch_word = 0,
    .picture_count = 3,
    .scale = 0.0,
    .offset = 0.0,
    .callback = vor2_to_from_cb,
};

constinit ELEMENT_HEADER* const vor2_card_children[] = {&vor2_to_from_window.header, nullptr};

constinit ELEMENT_SPRITE vor2_card =
    nav_compass_card(360, veldan::geometry::nav::kVor2CardWindow, IMAGE_SMOOTH | IMAGE_OVERLAY | IMAGE_KEYED, token::nav2_course, &vor2_gauge, vor2_card_children);

constinit ELEMENT_HEADER* const vor2_face_children[] = {&vor2_card.header, nullptr};

constinit ELEMENT_STATIC_IMAGE vor2_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 352,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &vor2_gauge,
               .children = vor2_face_children,
               .failures = nullptr,
               .image_flags = IMAGE_RADIO | IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const vor2_elements[] = {&vor2_face.header};

constinit const NAV_KNOB_RECTS vor2_mouse_rects = nav_knob_rects(0xab74, 2, 0xab75, event::nav2_course_down, event::nav2_course_up);

}  // namespace

constinit GAUGEHDR vor2_gauge = gauge_header(gauge::nav2, "vor2", vor2_elements, vor2_mouse_rects.rects, nullptr);
