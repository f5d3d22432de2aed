// Shared by the gauge tests: a gauge's elements and failure lists against
// the tables that declare them, and what one element adds to the gauge as the host draws it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "gauge_abi.h"
#include "core/panel_host.h"
#include "render/render.h"

// --- Records -------------------------------------------------------------------

struct ElementWant {
  uint32_t kind;
  int32_t bitmap, x, y, offset_x, offset_y;
  uint32_t image_flags;
  const FAILURE_RECORD* failures;
  int children;  // 0: no child list at all
};

inline void expect_element(const ELEMENT_HEADER* e, const ElementWant& w, const GAUGEHDR* gauge) {
  SCOPED_TRACE(testing::Message() << "element with bitmap " << w.bitmap);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->element_type, w.kind);
  EXPECT_EQ(e->bitmap_id, w.bitmap);
  EXPECT_EQ(e->position_x, w.x);
  EXPECT_EQ(e->position_y, w.y);
  EXPECT_EQ(e->offset_x, w.offset_x);
  EXPECT_EQ(e->offset_y, w.offset_y);
  EXPECT_EQ(e->image_flags, w.image_flags);
  EXPECT_EQ(e->special_flags, 0u);
  EXPECT_EQ(e->reserved, 0u);
  EXPECT_EQ(e->gauge, gauge);
  EXPECT_EQ(e->failures, w.failures);
  if (w.children == 0) {
    EXPECT_EQ(e->children, nullptr);
    return;
  }
  ASSERT_NE(e->children, nullptr);
  for (int i = 0; i < w.children; ++i) EXPECT_NE(e->children[i], nullptr) << i;
  EXPECT_EQ(e->children[w.children], nullptr);
}

struct FailureWant {
  uint32_t key, action;
};

// The list holds these records, in order, and then the all-zero record.
inline void expect_failures(const FAILURE_RECORD* list, std::initializer_list<FailureWant> want) {
  ASSERT_NE(list, nullptr);
  size_t i = 0;
  for (const FailureWant& w : want) {
    EXPECT_EQ(list[i].key, w.key) << i;
    EXPECT_EQ(list[i].action, w.action) << i;
    EXPECT_EQ(list[i].reserved, 0u) << i;
    ++i;
  }
  EXPECT_EQ(list[i].key | list[i].action | list[i].reserved, 0u);
}

// --- Pictures ------------------------------------------------------------------------

// One pixel that an element changes in its gauge's render: where, and by how
// much (the sum of its colour channels' changes).
struct InkPixel {
  int x, y;
  int weight;
};

// What the element adds to the gauge as the last update left it, at the
// display scale: the gauge drawn with and without it, pixel by pixel.
// Pixels changed by less than min_weight (filtering fringes) are left out.
inline std::vector<InkPixel> element_ink(panel::PanelHost& host, GAUGEHDR* gauge, ELEMENT_HEADER* element,
                                         double scale, int min_weight = 90) {
  panel::Renderer renderer(host);
  const panel::Canvas with = renderer.render(gauge, scale);
  const uint32_t state = element->host_state;
  element->host_state |= HOST_ELEMENT_HIDDEN;
  const panel::Canvas without = renderer.render(gauge, scale);
  element->host_state = state;
  std::vector<InkPixel> ink;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      const panel::Rgba a = with.at(x, y), b = without.at(x, y);
      const int w = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      if (w >= min_weight) ink.push_back({x, y, w});
    }
  }
  return ink;
}

// The box around an element's ink, in displayed pixels (right and bottom
// exclusive); all zero when it draws nothing.
struct InkBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};
inline InkBox ink_box(const std::vector<InkPixel>& ink) {
  if (ink.empty()) return {};
  InkBox b{ink[0].x, ink[0].y, ink[0].x + 1, ink[0].y + 1};
  for (const InkPixel& p : ink) {
    b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x + 1);
    b.top = std::min(b.top, p.y), b.bottom = std::max(b.bottom, p.y + 1);
  }
  return b;
}

// The direction, degrees clockwise from +x, in which a drawn needle points
// from its position: the centre of its ink farther than 40 design pixels
// from the position (past the hub).
inline double drawn_needle_angle(panel::PanelHost& host, GAUGEHDR* gauge, ELEMENT_NEEDLE* needle, double scale) {
  const double cx = needle->header.position_x * scale, cy = needle->header.position_y * scale;
  double sx = 0, sy = 0, total = 0;
  for (const InkPixel& p : element_ink(host, gauge, &needle->header, scale)) {
    const double dx = p.x + 0.5 - cx, dy = p.y + 0.5 - cy;
    if (std::hypot(dx, dy) < 40.0 * scale) continue;
    sx += dx * p.weight, sy += dy * p.weight, total += p.weight;
  }
  if (total == 0) return NAN;
  return std::atan2(sy, sx) * 180.0 / std::numbers::pi;
}
