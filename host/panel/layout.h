// A panel: gauges' pictures placed side by side in rows, the way the host
// lays out every gauge of a module when no panel file says otherwise.
#pragma once

#include <utility>
#include <vector>

#include "image/canvas.h"

namespace panel {

// The panel's ground, where no gauge covers it.
inline constexpr Rgba kPanelGround{40, 40, 44, 255};

// Top-left corners for pictures of the given sizes, left to right in rows
// no wider than max_width (a picture wider than that has a row of its own),
// gap pixels apart.
std::vector<std::pair<int, int>> row_layout(const std::vector<std::pair<int, int>>& sizes, int max_width = 1200,
                                            int gap = 8);

// The pictures composited over the panel's ground at the places row_layout gives.
Canvas compose_panel(const std::vector<Canvas>& parts);

}  // namespace panel
