// "vor1": the first navigation receiver's course deviation indicator, with
// glide slope. The chain, each element drawn over the ones before:
//
//   face 9984
//   └─ compass card 9993 (sprite, turns with token::nav1_course)
//      └─ TO-FROM window 9987..9989 (icon, token::nav1_to_from and token::nav_source)
//         └─ glide slope window 9991..9992 (icon, token::nav1_glide_slope_received and token::nav_source)
//            └─ course bar 9985 (needle, token::nav1_course_deviation, hangs from the top)
//               └─ glide slope bar 9985 (needle, token::nav1_glide_slope_deviation, pivoted at the left)
//
// The knob lettered OBS at the lower left sends event::nav1_course_down (left half) and event::nav1_course_up
// (right half), repeated while held. While token::nav_source is non-zero both windows
// show their striped flags.
#include "../table_records.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "host_services.h"
#include "nav_instrument.h"
#include "standard_routines.h"
#include "vocabulary.h"
#include "vor1_geometry.h"

namespace {

namespace geo = veldan::geometry::vor1;

// Refreshed by the window callbacks; bound to no element.
constinit MODULE_VAR vor1_to_from_var = {.token = token::nav1_to_from};
constinit MODULE_VAR vor1_signal_var = {.token = token::nav1_signal_strength};
constinit MODULE_VAR vor1_gs_var = {.token = token::nav1_glide_slope_received};
constinit MODULE_VAR vor1_nav_select_var = {.token = token::nav_source};

// Called by the host each update with the course bar; keeps it within full scale.
double GAUGE_CALL vor1_course_cb(ELEMENT_NEEDLE* bar) {
  double v = bar->source.value.d;
  if (v > 1.0) v = 1.0;
  if (-1.0 > v) v = -1.0;
  return v;
}

// Called by the host each update with the glide slope bar; keeps it within full scale.
double GAUGE_CALL vor1_glide_slope_cb(ELEMENT_NEEDLE* bar) {
  double v = bar->source.value.d;
  if (v > 1.0) v = 1.0;
  if (-1.0 > v) v = -1.0;
  return v;
}

// Called by the host each update with the TO-FROM window: image 0 TO, 1 FROM,
// 2 the striped flag. token::nav1_signal_strength is read and tested under a selected NAV
// source, and either way the flag shows.
double GAUGE_CALL vor1_to_from_cb(ELEMENT_ICON* /*window*/) {
  host::lookup_var(&vor1_to_from_var);
  host::lookup_var(&vor1_signal_var);
  host::lookup_var(&vor1_nav_select_var);
  if (vor1_nav_select_var.value.d != 0.0) {
    if (vor1_signal_var.value.d < 0.0) return 2.0;
    return 2.0;
  }
  switch (vor1_to_from_var.value.i32) {
    case 1: return 0.0;
    case 2: return 1.0;
    default: return 2.0;
  }
}

// Called by the host each update with the glide slope window: image 0 the
// striped flag, 1 the GS plate.
double GAUGE_CALL vor1_gs_flag_cb(ELEMENT_ICON* /*window*/) {
  host::lookup_var(&vor1_gs_var);
  host::lookup_var(&vor1_nav_select_var);
  if (vor1_nav_select_var.value.d != 0.0) return 0.0;
  return vor1_gs_var.value.d != 0.0 ? 1.0 : 0.0;
}

// A rising value swings the bar's lower end to the right.
constinit NONLINEARITY vor1_course_table[] = {
    calibration_record(geo::kCourseTable[0]),
    calibration_record(geo::kCourseTable[1]),
    calibration_record(geo::kCourseTable[2]),
};

// A rising value swings the bar's right end down.
constinit NONLINEARITY vor1_glide_slope_table[] = {
    calibration_record(geo::kGlideSlopeTable[0]),
    calibration_record(geo::kGlideSlopeTable[1]),
    calibration_record(geo::kGlideSlopeTable[2]),
};

// Shared by the two windows and the two bars.
constinit const FAILURE_RECORD vor1_failures[] = {
    {.key = failure::electrical_bus, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = failure::avionics_bus, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = failure::nav1_receiver, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit ELEMENT_NEEDLE vor1_glide_slope_bar = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = 9985,
               .position_x = geo::kGlideSlopePosition.x,
               .position_y = geo::kGlideSlopePosition.y,
               .offset_x = geo::kGlideSlopePivot.x,
               .offset_y = geo::kGlideSlopePivot.y,
               .gauge = &vor1_gauge,
               .children = nullptr,
               .failures = vor1_failures,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY | IMAGE_KEYED},
    .source = {.token = token::nav1_glide_slope_deviation},
    .table = vor1_glide_slope_table,
    .table_count = 3,
    .max_degrees_per_tick = 6,
    .callback = vor1_glide_slope_cb,
};

constinit ELEMENT_HEADER* const vor1_course_bar_children[] = {&vor1_glide_slope_bar.header, nullptr};

constinit ELEMENT_NEEDLE vor1_course_bar = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = 9985,
               .position_x = geo::kCoursePosition.x,
               .position_y = geo::kCoursePosition.y,
               .offset_x = geo::kCoursePivot.x,
               .offset_y = geo::kCoursePivot.y,
               .gauge = &vor1_gauge,
               .children = vor1_course_bar_children,
               .failures = vor1_failures,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY | IMAGE_KEYED},
    .source = {.token = token::nav1_course_deviation},
    .table = vor1_course_table,
    .table_count = 3,
    .max_degrees_per_tick = 6,
    .callback = vor1_course_cb,
};

constinit ELEMENT_HEADER* const vor1_gs_window_children[] = {&vor1_course_bar.header, nullptr};

constinit ELEMENT_ICON vor1_gs_window = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .bitmap_id = 9991,
               .position_x = geo::kGlideSlopeWindow.x,
               .position_y = geo::kGlideSlopeWindow.y,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &vor1_gauge,
               .children = vor1_gs_window_children,
               .failures = vor1_failures,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY | IMAGE_KEYED},
    .source = {.token = token::nav1_glide_slope_flag},
    .switch_type = 0,
    .switch_word = 0,
    .picture_count = 2,
    .scale = 0.0,
    .offset = 0.0,
    .callback = vor1_gs_flag_cb,
};

constinit ELEMENT_HEADER* const vor1_to_from_window_children[] = {&vor1_gs_window.header, nullptr};

constinit ELEMENT_ICON vor1_to_from_window = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .bitmap_id = 9987,
               .position_x = geo::kToFromWindow.x,
               .position_y = geo::kToFromWindow.y,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &vor1_gauge,
               .children = vor1_to_from_window_children,
               .failures = vor1_failures,
               .image_flags = IMAGE_RADIO | IMAGE_OVERLAY | IMAGE_KEYED},
    .source = {.token = token::nav1_to_from_window},
    .switch_type = 0,
    .switch_word = 0,
    .picture_count = 3,
    .scale = 0.0,
    .offset = 0.0,
    .callback = vor1_to_from_cb,
};

constinit ELEMENT_HEADER* const vor1_card_children[] = {&vor1_to_from_window.header, nullptr};

constinit ELEMENT_SPRITE vor1_card =
    nav_compass_card(9993, veldan::geometry::nav::kVor1CardWindow, IMAGE_SMOOTH | IMAGE_OVERLAY | IMAGE_KEYED, token::nav1_course, &vor1_gauge, vor1_card_children);

constinit ELEMENT_HEADER* const vor1_face_children[] = {&vor1_card.header, nullptr};

constinit ELEMENT_STATIC_IMAGE vor1_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 9984,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &vor1_gauge,
               .children = vor1_face_children,
               .failures = nullptr,
               .image_flags = IMAGE_RADIO | IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const vor1_elements[] = {&vor1_face.header};

constinit const NAV_KNOB_RECTS vor1_mouse_rects = nav_knob_rects(0xab72, 2, 0xab73, event::nav1_course_down, event::nav1_course_up);

}  // namespace

constinit GAUGEHDR vor1_gauge = gauge_header(gauge::nav1, "vor1", vor1_elements, vor1_mouse_rects.rects, nullptr);
