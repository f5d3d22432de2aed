// "turn": the turn coordinator. A miniature aircraft seen from behind banks
// with the rate of turn (token::turn_rate), a ball slides along a curved tube with
// the slip (token::slip_ball), a small window shows the OFF flag (token::turn_coordinator_flag); a click
// on the instrument toggles panel window 1005.
//
//   face (337, turn_face_failures)
//   └── flag window (icons 339, 340)
//       └── ball (338, slides on a shallow V from (138, 190))
//           └── aircraft symbol (341, turns about (151, 147) along
//                                turn_symbol_table; turn_symbol_failures)
#include "../table_records.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "host_services.h"
#include "mouse_records.h"
#include "standard_routines.h"
#include "turn_coordinator_geometry.h"
#include "vocabulary.h"

namespace {

namespace geo = veldan::geometry::turn;

// Called by the host each update with the aircraft symbol: limits the rate
// of turn to the table's ends.
double GAUGE_CALL turn_symbol_cb(ELEMENT_NEEDLE* symbol) {
  const double v = symbol->source.value.d;
  if (v > 900.0) return 900.0;
  if (-900.0 > v) return -900.0;
  return v;
}

// Called by the host each update with the ball's y axis: the ball rises one
// unit for every sixteen of slip either way.
double GAUGE_CALL turn_ball_y_cb(ELEMENT_SLIDER* ball) {
  double r = ball->y_source.value.d * geo::kBallRise;
  if (r > 0.0) r = -r;
  return r;
}

// Called by the host each update with the flag window: 0 shows no flag, 1 the OFF flag.
double GAUGE_CALL turn_flag_cb(ELEMENT_ICON* flag) { return flag->source.value.d; }

// Called by the host on a left click over the instrument.
int32_t GAUGE_CALL turn_click(MOUSE_CLICK* /*click*/, uint32_t /*mouse_flags*/) {
  return host::panel_window_toggle(1005);
}

// Seen from the pivot (151, 147): ±546 put a wing tip on the turn marks by L
// and R, ±900 are the ends.
constinit NONLINEARITY turn_symbol_table[] = {
    calibration_record(geo::kSymbolTable[0]), calibration_record(geo::kSymbolTable[1]),
    calibration_record(geo::kSymbolTable[2]), calibration_record(geo::kSymbolTable[3]),
    calibration_record(geo::kSymbolTable[4]),
};

constinit const FAILURE_RECORD turn_face_failures[] = {
    {.key = failure::turn_coordinator, .action = FAILURE_ACTION_NONE, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit const FAILURE_RECORD turn_symbol_failures[] = {
    {.key = failure::turn_coordinator, .action = FAILURE_ACTION_FREEZE, .reserved = 0},
    {.key = failure::electrical_bus, .action = FAILURE_ACTION_ZERO, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit ELEMENT_NEEDLE turn_symbol = {
    .header = {.element_type = ELEMENT_TYPE_NEEDLE,
               .bitmap_id = 341,
               .position_x = geo::kSymbolPosition.x,
               .position_y = geo::kSymbolPosition.y,
               .offset_x = geo::kSymbolPivot.x,
               .offset_y = geo::kSymbolPivot.y,
               .gauge = &turn_gauge,
               .children = nullptr,
               .failures = turn_symbol_failures,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED | IMAGE_OVERLAY},
    .source = {.token = token::turn_rate},
    .table = turn_symbol_table,
    .table_count = 5,
    .max_degrees_per_tick = 6,
    .callback = turn_symbol_cb,
};

constinit ELEMENT_HEADER* const turn_ball_children[] = {&turn_symbol.header, nullptr};

constinit ELEMENT_SLIDER turn_ball = {
    .header = {.element_type = ELEMENT_TYPE_SLIDER,
               .bitmap_id = 338,
               .position_x = geo::kBallRest.x,
               .position_y = geo::kBallRest.y,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &turn_gauge,
               .children = turn_ball_children,
               .failures = nullptr,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED | IMAGE_OVERLAY},
    .x_source = {.token = token::slip_ball},
    .x_scale = geo::kBallAcross,
    .y_source = {.token = token::slip_ball},
    .y_scale = 1.0,
    .x_callback = nullptr,
    .y_callback = turn_ball_y_cb,
};

constinit ELEMENT_HEADER* const turn_flag_children[] = {&turn_ball.header, nullptr};

constinit ELEMENT_ICON turn_flag = {
    .header = {.element_type = ELEMENT_TYPE_ICON,
               .bitmap_id = 339,
               .position_x = geo::kFlagWindow.x,
               .position_y = geo::kFlagWindow.y,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &turn_gauge,
               .children = turn_flag_children,
               .failures = nullptr,
               .image_flags = IMAGE_OVERLAY},
    .source = {.token = token::turn_coordinator_flag},
    .switch_type = 0,
    .switch_word = 0,
    .picture_count = 2,
    .scale = 0.0,
    .offset = 0.0,
    .callback = turn_flag_cb,
};

constinit ELEMENT_HEADER* const turn_face_children[] = {&turn_flag.header, nullptr};

constinit ELEMENT_STATIC_IMAGE turn_face = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 337,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &turn_gauge,
               .children = turn_face_children,
               .failures = turn_face_failures,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const turn_elements[] = {&turn_face.header};

constinit const MOUSERECT turn_mouse_rects[] = {
    mouse_parent(0xab71),
    mouse_call(0, 0, 300, 230, CURSOR_HAND, turn_click),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR turn_gauge = gauge_header(gauge::turn_coordinator, "turn", turn_elements, turn_mouse_rects, nullptr);
