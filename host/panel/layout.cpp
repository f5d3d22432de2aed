/*
 * Places pictures in rows from their sizes alone, then composes them on one canvas just large
 * enough to hold them. compose_panel takes its places from row_layout, index for index.
 */
#include "panel/layout.h"

#include <algorithm>

namespace panel {

std::vector<std::pair<int, int>> row_layout(const std::vector<std::pair<int, int>>& sizes, int max_width, int gap) {
  int x = 0, y = 0, row = 0;
  std::vector<std::pair<int, int>> places;
  for (const auto& [w, h] : sizes) {
    // Only a picture that is not first in its row wraps. With a limit of 1200 and a gap of 8,
    // widths 700 and 500 need 708 + 500 = 1208, so the second starts a new row.
    if (x > 0 && x + w > max_width) x = 0, y += row + gap, row = 0;
    places.emplace_back(x, y);
    x += w + gap;
    row = std::max(row, h);
  }
  return places;
}

Canvas compose_panel(const std::vector<Canvas>& parts) {
  std::vector<std::pair<int, int>> sizes;
  for (const Canvas& c : parts) sizes.emplace_back(c.width(), c.height());
  const std::vector<std::pair<int, int>> places = row_layout(sizes);
  int width = 0, height = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    width = std::max(width, places[i].first + parts[i].width() + 8);
    height = std::max(height, places[i].second + parts[i].height());
  }
  Canvas panel_canvas(std::max(1, width), std::max(1, height), kPanelGround);
  for (size_t i = 0; i < parts.size(); ++i) {
    const Canvas& source = parts[i];
    Canvas part(source.width(), source.height(), kPanelGround);
    for (int py = 0; py < part.height(); ++py) {
      for (int px = 0; px < part.width(); ++px) {
        const Rgba& c = source.at(px, py);
        // Colour goes to blend already multiplied by alpha: 200 at alpha 128 becomes about 100.4.
        part.blend(px, py, {c.r * (c.a / 255.0f), c.g * (c.a / 255.0f), c.b * (c.a / 255.0f), c.a / 255.0f});
      }
    }
    panel_canvas.paste(part, places[i].first, places[i].second);
  }
  return panel_canvas;
}

}  // namespace panel
