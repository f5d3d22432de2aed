// Shared by the gauge tests: a gauge's mouse rectangle list against a table
// of the records it must hold, field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <gtest/gtest.h>

#include "gauge_abi.h"

// One record as the table gives it; function says whether it names a mouse
// function. Fields left out of a table row are those of a record that
// answers nothing.
struct MouseRectWant {
  uint32_t type;
  int32_t x = 0, y = 0, w = 0, h = 0, cursor = CURSOR_NONE;
  uint32_t help = 0, flags = 0, event = 0;
  bool function = false;
};

inline void expect_mouse_list(const MOUSERECT* m, std::span<const MouseRectWant> list) {
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const MouseRectWant& w = list[i];
    EXPECT_EQ(m[i].type, w.type);
    EXPECT_EQ(m[i].x, w.x);
    EXPECT_EQ(m[i].y, w.y);
    EXPECT_EQ(m[i].width, w.w);
    EXPECT_EQ(m[i].height, w.h);
    EXPECT_EQ(m[i].cursor, w.cursor);
    EXPECT_EQ(m[i].help_id, w.help);
    EXPECT_EQ(m[i].mouse_flags, w.flags);
    EXPECT_EQ(m[i].event_id, w.event);
    EXPECT_EQ(m[i].action.function != nullptr, w.function);
    EXPECT_EQ(m[i].api_data, nullptr);
  }
}
