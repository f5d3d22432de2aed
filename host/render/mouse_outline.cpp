/*
 * Draws a gauge's mouse regions over its rendered picture, for inspection. The picture is
 * flattened onto dark grey in a DIB surface, GDI draws an outline and a caption for each region,
 * and the result is copied back into an opaque canvas. Regions come in design units from
 * mouse_regions and are scaled to the render's pixels here; the caption text comes from the
 * region's record.
 */
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "image/dib_surface.h"
#include "input/mouse.h"
#include "render/render.h"

namespace panel {

namespace {

const char* cursor_name(int32_t cursor) {
  switch (cursor) {
    case CURSOR_UP_ARROW: return "up";
    case CURSOR_DOWN_ARROW: return "down";
    case CURSOR_LEFT_ARROW: return "left";
    case CURSOR_RIGHT_ARROW: return "right";
    case CURSOR_HAND: return "hand";
    case CURSOR_GRAB: return "grab";
    default: return "";
  }
}

// One line saying what a region does.
std::string label(const MouseRegion& region) {
  const MOUSERECT& r = *region.record;
  char text[160];
  switch (r.type) {
    case MOUSE_RECT_CHILD:
      // A callback takes precedence: the event id is shown only when the record has no function.
      if (r.action.function) {
        std::snprintf(text, sizeof text, "%s fn%s", cursor_name(r.cursor), r.mouse_flags & MOUSE_REPEAT ? " rpt" : "");
      } else {
        std::snprintf(text, sizeof text, "%s ev %u%s", cursor_name(r.cursor), r.event_id,
                      r.mouse_flags & MOUSE_REPEAT ? " rpt" : "");
      }
      break;
    case MOUSE_RECT_PARENT:
      if (!r.help_id) return "";
      std::snprintf(text, sizeof text, "help 0x%x", r.help_id);
      break;
    case MOUSE_RECT_TOOLTIP:
      std::snprintf(text, sizeof text, "tooltip, %u args", r.event_id);
      break;
    default:
      return "";
  }
  return text;
}

}  // namespace

Canvas outline_mouse_rects(const Canvas& render, const GAUGEHDR* gauge, double scale, int design_width,
                           int design_height) {
  const int w = render.width(), h = render.height();
  DibSurface surface(w, h);
  // Without a drawing surface the caller gets the render back unmarked.
  if (!surface.ok()) return render;
  HDC dc = surface.dc();
  uint8_t* px = surface.bits();
  // The gauge over a dark grey ground, so undrawn pixels stay distinguishable.
  for (int i = 0; i < w * h; ++i) {
    const Rgba& c = render.pixels()[i];
    const float a = c.a / 255.0f;
    // The surface stores blue first, and the colours are weighted by alpha here. A channel of 200
    // at alpha 128 becomes about 100 + 20 = 120.
    px[i * 4] = static_cast<uint8_t>(c.b * a + 40 * (1 - a));
    px[i * 4 + 1] = static_cast<uint8_t>(c.g * a + 40 * (1 - a));
    px[i * 4 + 2] = static_cast<uint8_t>(c.r * a + 40 * (1 - a));
  }
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, "Tahoma");
  HGDIOBJ old_font = SelectObject(dc, font);
  // The null brush makes Rectangle draw just the border, leaving the picture inside visible.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Opaque mode puts black behind the captions and also fills the gaps of the dotted pens.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 0, 0));
  static const COLORREF colours[] = {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(0, 255, 0)};
  for (const MouseRegion& region : mouse_regions(gauge, design_width, design_height)) {
    const uint32_t type = region.record->type;
    // End records only close a group, so they get neither outline nor caption.
    if (type == MOUSE_RECT_PARENT_END || type == MOUSE_RECT_END) continue;
    // Children are solid red; other regions are dotted, in a colour that repeats every four
    // nesting levels.
    const COLORREF colour = type == MOUSE_RECT_CHILD ? RGB(255, 60, 60) : colours[region.depth % 4];
    HPEN pen = CreatePen(type == MOUSE_RECT_CHILD ? PS_SOLID : PS_DOT, 1, colour);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    const int x0 = static_cast<int>(std::lround(region.x * scale));
    const int y0 = static_cast<int>(std::lround(region.y * scale));
    // The far edge is rounded from the sum, not from a scaled width, so regions that touch still
    // share an edge. At scale 1.5, x 10 and width 5 end at 23, where a neighbour at 15 begins.
    const int x1 = static_cast<int>(std::lround((region.x + region.width) * scale));
    const int y1 = static_cast<int>(std::lround((region.y + region.height) * scale));
    // Rectangle excludes its right and bottom coordinates, so the minimum of one keeps tiny
    // regions from having an empty box. Tooltips get a caption alone.
    if (type != MOUSE_RECT_TOOLTIP) Rectangle(dc, x0, y0, std::max(x0 + 1, x1), std::max(y0 + 1, y1));
    const std::string text = label(region);
    if (!text.empty()) {
      SetTextColor(dc, colour);
      // Children are labelled at their top, parents and tooltips at their bottom.
      const int line_y = type == MOUSE_RECT_CHILD ? y0 + 2
                         : type == MOUSE_RECT_TOOLTIP ? std::max(y0, y1 - 28)
                                                      : std::max(y0, y1 - 14);
      // The gauge-wide parent's label stands at the right, clear of its children's.
      SIZE extent{};
      // The text is measured to align it right: with x1 at 200 and a width of 50 it starts at 148,
      // but never left of x0.
      GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      const int line_x = type == MOUSE_RECT_PARENT && region.depth == 0 ? std::max(x0, x1 - static_cast<int>(extent.cx) - 2) : x0 + 2;
      TextOutA(dc, line_x, line_y, text.c_str(), static_cast<int>(text.size()));
    }
    // The pen must be out of the device context before it can be deleted.
    SelectObject(dc, old_pen);
    DeleteObject(pen);
  }
  SelectObject(dc, old_font);
  DeleteObject(font);
  px = surface.bits();
  Canvas out(w, h);
  for (int i = 0; i < w * h; ++i) {
    // Alpha is set to 255 outright, since GDI drawing does not maintain the surface's fourth byte.
    out.at(i % w, i / w) = Rgba{px[i * 4 + 2], px[i * 4 + 1], px[i * 4], 255};
  }
  return out;
}

}  // namespace panel
