// Shared by the gauge tests: a gauge's records held to tables of what they
// must contain (element fields, failure lists, calibration points; mouse
// rectangle lists are in mouse_list.h), and points placed by design edges at
// a display scale.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "gauge_abi.h"

namespace records {

// The common fields of one element as its gauge declares it.
struct Element {
  const ELEMENT_HEADER* e;
  uint32_t kind;
  int32_t bitmap, x, y, offset_x, offset_y;
  uint32_t flags;
};

// Checks each element's common fields, that it names its own gauge and that
// it has no special-instrumentation flags.
inline void expect_elements(const GAUGEHDR* gauge, std::initializer_list<Element> elements) {
  for (const Element& w : elements) {
    SCOPED_TRACE(testing::Message() << "element with bitmap " << w.bitmap);
    EXPECT_EQ(w.e->element_type, w.kind);
    EXPECT_EQ(w.e->bitmap_id, w.bitmap);
    EXPECT_EQ(w.e->position_x, w.x);
    EXPECT_EQ(w.e->position_y, w.y);
    EXPECT_EQ(w.e->offset_x, w.offset_x);
    EXPECT_EQ(w.e->offset_y, w.offset_y);
    EXPECT_EQ(w.e->image_flags, w.flags);
    EXPECT_EQ(w.e->special_flags, 0u);
    EXPECT_EQ(w.e->gauge, gauge);
  }
}

struct Failure {
  uint32_t key, action;
};

// A failure list holding exactly these entries, in order, then the zero record.
inline void expect_failures(const FAILURE_RECORD* list, std::initializer_list<Failure> entries) {
  ASSERT_NE(list, nullptr);
  for (const Failure& w : entries) {
    EXPECT_EQ(list->key, w.key);
    EXPECT_EQ(list->action, w.action);
    EXPECT_EQ(list->reserved, 0u);
    ++list;
  }
  EXPECT_EQ(list->key | list->action | list->reserved, 0u);
}

struct Point {
  int32_t x, y;
  double value;
};

// A needle's calibration table: exactly these points, in order.
inline void expect_table(const ELEMENT_NEEDLE* needle, std::initializer_list<Point> points) {
  ASSERT_EQ(needle->table_count, points.size());
  ASSERT_NE(needle->table, nullptr);
  const NONLINEARITY* t = needle->table;
  for (const Point& w : points) {
    SCOPED_TRACE(testing::Message() << "calibration point " << (t - needle->table) + 1);
    EXPECT_EQ(t->x, w.x);
    EXPECT_EQ(t->y, w.y);
    EXPECT_EQ(t->value, w.value);
    ++t;
  }
}

// A point in displayed pixels at scale s, placed by a design edge: the first
// displayed pixel at or past the edge, or the last one before it.
struct Coord {
  int edge;
  bool before;
  int at(double s) const { return static_cast<int>(std::ceil(edge * s)) - (before ? 1 : 0); }
};
constexpr Coord at(int edge) { return {edge, false}; }
constexpr Coord before(int edge) { return {edge, true}; }

}  // namespace records
