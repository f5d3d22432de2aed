// "Attitude": the attitude indicator. A horizon card that moves with the
// pitch (token 78) and turns with the bank (token 80), a bank ring that turns
// with it, both seen through the case.
//
//   case (4096, attitude_failures)
//   └── horizon card (4352, sprite: pitch token 78, bank token 80)
//       └── bank ring (4608, sprite: bank token 80)
#include "gauge_abi.h"
#include "gauge_table.h"
#include "mouse_records.h"
#include "standard_routines.h"

namespace {

// Called by the host each update with the horizon card; limits the pitch
// the card shows to 43 either way.
double GAUGE_CALL attitude_pitch_cb(ELEMENT_SPRITE* card) {
  const double v = card->y_source.value.d;
  if (v > 43.0) return 43.0;
  if (-43.0 > v) return -43.0;
  return v;
}

constinit const FAILURE_RECORD attitude_failures[] = {
    {.key = 8, .action = FAILURE_ACTION_NONE, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit ELEMENT_SPRITE attitude_bank_ring = {
    .header = {.element_type = ELEMENT_TYPE_SPRITE,
               .bitmap_id = 4608,
               .position_x = 16,
               .position_y = 13,
               .offset_x = 137,
               .offset_y = 134,
               .gauge = &attitude_gauge,
               .children = nullptr,
               .failures = attitude_failures,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED},
    .x_source = {.token = 0},
    .x_scale = 0.0,
    .y_source = {.token = 0},
    .y_scale = 0.0,
    .rotation_source = {.token = 80},
    .rotation_scale = -1.0,
    .texture_scale_x = 1.05f,
    .texture_scale_y = 1.05f,
    .x_callback = nullptr,
    .y_callback = nullptr,
    .rotation_callback = nullptr,
};

constinit ELEMENT_HEADER* const attitude_card_children[] = {&attitude_bank_ring.header, nullptr};

constinit ELEMENT_SPRITE attitude_horizon_card = {
    .header = {.element_type = ELEMENT_TYPE_SPRITE,
               .bitmap_id = 4352,
               .position_x = 55,
               .position_y = 53,
               .offset_x = 137,
               .offset_y = 134,
               .gauge = &attitude_gauge,
               .children = attitude_card_children,
               .failures = attitude_failures,
               .image_flags = IMAGE_SMOOTH | IMAGE_KEYED},
    .x_source = {.token = 0},
    .x_scale = 0.0,
    .y_source = {.token = 78},
    .y_scale = 2.0,
    .rotation_source = {.token = 80},
    .rotation_scale = -1.0,
    .texture_scale_x = 0.55f,
    .texture_scale_y = 0.55f,
    .x_callback = nullptr,
    .y_callback = attitude_pitch_cb,
    .rotation_callback = nullptr,
};

constinit ELEMENT_HEADER* const attitude_case_children[] = {&attitude_horizon_card.header, nullptr};

constinit ELEMENT_STATIC_IMAGE attitude_case = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 4096,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &attitude_gauge,
               .children = attitude_case_children,
               .failures = attitude_failures,
               .image_flags = IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const attitude_elements[] = {&attitude_case.header};

constinit const MOUSERECT attitude_mouse_rects[] = {
    mouse_parent(0xab0d),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR attitude_gauge =
    gauge_header("Attitude", attitude_elements, 100, attitude_mouse_rects, nullptr);
