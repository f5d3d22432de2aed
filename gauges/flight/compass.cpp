// "Whiskey": the magnetic compass. A card strip slides behind the housing's
// window and its fixed lubber line with the heading (token::compass_heading, 0 to 360).
//
//   housing (9216)
//   └── card (9472, seen through its window 9473 at (22, 41); compass_failures)
#include "compass_geometry.h"
#include "gauge_abi.h"
#include "gauge_table.h"
#include "mouse_records.h"
#include "standard_routines.h"
#include "vocabulary.h"

namespace {

namespace geo = veldan::geometry::compass;

// Called by the host each update with the card's x axis: the strip's labels
// fall from left to right, so a smaller heading needs a larger x. A heading
// outside 0 to 360, or one that is not a number, shows the strip's start.
double GAUGE_CALL compass_card_x_cb(ELEMENT_MOVING_IMAGE* card) {
  const double r = 360.0 - card->x_source.value.d;
  if (r < 0.0) return 0.0;
  if (r > 360.0) return 0.0;
  if (r != r) return 0.0;
  return r;
}

// Called by the host each update with the card's y axis, which never moves.
double GAUGE_CALL compass_card_y_cb(ELEMENT_MOVING_IMAGE* /*card*/) { return 1.0; }

constinit const FAILURE_RECORD compass_failures[] = {
    {.key = failure::compass, .action = FAILURE_ACTION_FREEZE, .reserved = 0},
    {.key = 0, .action = 0, .reserved = 0},
};

constinit ELEMENT_MOVING_IMAGE compass_card = {
    .header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE,
               .bitmap_id = 9472,
               .position_x = geo::kCardWindow.x,
               .position_y = geo::kCardWindow.y,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &compass_gauge,
               .children = nullptr,
               .failures = compass_failures,
               .image_flags = IMAGE_KEYED | IMAGE_OVERLAY},
    .x_source = {.token = token::compass_heading},
    .x_min = geo::kFirstHeading,
    .x_max = geo::kLastHeading,
    .y_source = {.token = 0},
    .y_min = 0.0,
    .y_max = 0.0,
    .x_callback = compass_card_x_cb,
    .y_callback = compass_card_y_cb,
};

constinit ELEMENT_HEADER* const compass_housing_children[] = {&compass_card.header, nullptr};

constinit ELEMENT_STATIC_IMAGE compass_housing = {
    .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE,
               .bitmap_id = 9216,
               .position_x = 0,
               .position_y = 0,
               .offset_x = 0,
               .offset_y = 0,
               .gauge = &compass_gauge,
               .children = compass_housing_children,
               .failures = nullptr,
               .image_flags = IMAGE_KEYED},
};

constinit ELEMENT_HEADER* const compass_elements[] = {&compass_housing.header};

constinit const MOUSERECT compass_mouse_rects[] = {
    mouse_parent(0xab77),
    mouse_parent_end(),
    mouse_list_end(),
};

}  // namespace

constinit GAUGEHDR compass_gauge = gauge_header(gauge::compass, "Whiskey", compass_elements, compass_mouse_rects, nullptr);
