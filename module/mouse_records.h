// Constructors of the mouse rectangle records the gauges declare, one per
// kind of record; every field a constructor does not name is 0.
#pragma once

#include "gauge_abi.h"

// A parent that spans the whole gauge (box 0, 0, 0, 0), with the gauge's help id.
constexpr MOUSERECT mouse_parent(uint32_t help_id = 0) {
  return {.type = MOUSE_RECT_PARENT, .cursor = CURSOR_NONE, .help_id = help_id};
}

// A parent with a box of its own, relative to the enclosing parent.
constexpr MOUSERECT mouse_parent(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t help_id) {
  return {.type = MOUSE_RECT_PARENT, .x = x, .y = y, .width = width, .height = height, .cursor = CURSOR_NONE,
          .help_id = help_id};
}

// A child that calls a mouse function of the module on a left click.
constexpr MOUSERECT mouse_call(int32_t x, int32_t y, int32_t width, int32_t height, int32_t cursor,
                               MOUSE_FUNCTION function) {
  return {.type = MOUSE_RECT_CHILD, .x = x, .y = y, .width = width, .height = height, .cursor = cursor,
          .mouse_flags = MOUSE_LEFT_SINGLE, .action = {.function = function}};
}

// A child whose event the host sends by itself on the given mouse flags.
constexpr MOUSERECT mouse_event(int32_t x, int32_t y, int32_t width, int32_t height, int32_t cursor,
                                uint32_t mouse_flags, uint32_t event_id) {
  return {.type = MOUSE_RECT_CHILD, .x = x, .y = y, .width = width, .height = height, .cursor = cursor,
          .mouse_flags = mouse_flags, .event_id = event_id};
}

constexpr MOUSERECT mouse_parent_end() { return {.type = MOUSE_RECT_PARENT_END, .cursor = CURSOR_NONE}; }

constexpr MOUSERECT mouse_list_end() { return {.type = MOUSE_RECT_END, .cursor = CURSOR_NONE}; }
