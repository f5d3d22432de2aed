// What the three radio navigation instruments share: the compass card that
// turns behind the face with one host variable, and the mouse rectangles of
// a face whose only control is the round knob at its lower left, turned a
// step down by its left half and a step up by its right half, repeated while
// the button is held.
#pragma once

#include "gauge_abi.h"
#include "mouse_records.h"
#include "nav_geometry.h"

// A card seen through the face's round window at `window`, its texture
// centre on the dial's centre, drawn at the cards' texture scale, turned by
// the variable's value.
constexpr ELEMENT_SPRITE nav_compass_card(int32_t bitmap_id, veldan::geometry::Point window, uint32_t image_flags,
                                          uint32_t rotation_token, GAUGEHDR* gauge,
                                          ELEMENT_HEADER* const* children) {
  return ELEMENT_SPRITE{
      .header = {.element_type = ELEMENT_TYPE_SPRITE,
                 .bitmap_id = bitmap_id,
                 .position_x = window.x,
                 .position_y = window.y,
                 .offset_x = veldan::geometry::nav::kFaceCentre.x,
                 .offset_y = veldan::geometry::nav::kFaceCentre.y,
                 .gauge = gauge,
                 .children = children,
                 .failures = nullptr,
                 .image_flags = image_flags},
      .x_source = {.token = 0},
      .x_scale = 0.0,
      .y_source = {.token = 0},
      .y_scale = 0.0,
      .rotation_source = {.token = rotation_token},
      .rotation_scale = 1.0,
      .texture_scale_x = veldan::geometry::nav::kCardTextureScale,
      .texture_scale_y = veldan::geometry::nav::kCardTextureScale,
      .x_callback = nullptr,
      .y_callback = nullptr,
      .rotation_callback = nullptr,
  };
}

// The gauge's region (help_id), the knob's 64-pixel square at (knob_x, 232)
// (knob_help_id), its two halves naming the events the host sends, the two
// parent ends and the end of the list.
struct NAV_KNOB_RECTS {
  MOUSERECT rects[7];
};

constexpr NAV_KNOB_RECTS nav_knob_rects(uint32_t help_id, int32_t knob_x, uint32_t knob_help_id,
                                        uint32_t left_event, uint32_t right_event) {
  return NAV_KNOB_RECTS{.rects = {
      mouse_parent(help_id),
      mouse_parent(knob_x, 232, 64, 64, knob_help_id),
      mouse_event(0, 0, 32, 64, CURSOR_DOWN_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, left_event),
      mouse_event(32, 0, 32, 64, CURSOR_UP_ARROW, MOUSE_LEFT_SINGLE | MOUSE_REPEAT, right_event),
      mouse_parent_end(),
      mouse_parent_end(),
      mouse_list_end(),
  }};
}
