#include "render/gauge_sheet.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/elements.h"
#include "core/needle.h"
#include "image/dib_surface.h"

namespace panel {

namespace {

constexpr Rgba kSheetGround{128, 128, 128, 255};
constexpr int kMargin = 16, kLabel = 18;  // kLabel: a caption line's height
constexpr size_t kCellsPerRow = 6;
constexpr int kMostPoses = 6;  // icons with more images than this show their first ones

// The captions' print, white on the sheet's ground, drawn and measured with
// GDI in a surface of its own. A caption is broken into lines between its
// words to fit its cell; a cell is at least as wide as its caption's widest
// word, so that no caption is cut.
class Captions {
 public:
  Captions() : surface_(1, 1) {
    font_ = CreateFontA(-13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
    if (surface_.ok()) old_ = SelectObject(surface_.dc(), font_);
  }
  ~Captions() {
    if (surface_.ok()) SelectObject(surface_.dc(), old_);
    DeleteObject(font_);
  }
  Captions(const Captions&) = delete;
  Captions& operator=(const Captions&) = delete;

  // The width of the widest word of a caption, in pixels.
  int widest_word(const std::string& text) {
    int widest = 0;
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find(' ', at), text.size());
      if (end > at && surface_.ok()) {
        SIZE size{};
        GetTextExtentPoint32A(surface_.dc(), text.data() + at, static_cast<int>(end - at), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
      }
      at = end + 1;
    }
    return widest;
  }
  // The height of a caption broken into lines to fit width: a line or more.
  int height(const std::string& text, int width) {
    if (!surface_.ok()) return kLabel;
    RECT box{0, 0, width, kLabel};
    DrawTextA(surface_.dc(), text.c_str(), -1, &box, kFormat | DT_CALCRECT);
    const int lines = std::max(1, (static_cast<int>(box.bottom) + kLine - 1) / kLine);
    return kLabel + (lines - 1) * kLine;
  }
  // The caption drawn into a strip of that size.
  Canvas draw(const std::string& text, int width, int height) const {
    Canvas out(std::max(1, width), std::max(1, height), kSheetGround);
    DibSurface surface(out.width(), out.height());
    if (!surface.ok()) return out;
    HDC dc = surface.dc();
    RECT box{0, 0, out.width(), out.height()};
    HBRUSH ground = CreateSolidBrush(RGB(kSheetGround.r, kSheetGround.g, kSheetGround.b));
    FillRect(dc, &box, ground);
    DeleteObject(ground);
    HGDIOBJ old = SelectObject(dc, font_);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // The first line where a line of kLabel pixels would centre it.
    box.top = (kLabel - kLine) / 2;
    DrawTextA(dc, text.c_str(), -1, &box, kFormat);
    SelectObject(dc, old);
    const uint8_t* px = surface.bits();
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        const uint8_t* p = px + (static_cast<size_t>(y) * out.width() + x) * 4;
        out.at(x, y) = Rgba{p[2], p[1], p[0], 255};
      }
    return out;
  }

 private:
  static constexpr UINT kFormat = DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX;
  static constexpr int kLine = 15;  // a line of the print
  DibSurface surface_;
  HFONT font_;
  HGDIOBJ old_ = nullptr;
};

// A gauge's picture over the sheet's ground (its pure black stays ground).
Canvas on_ground(const Canvas& gauge) {
  Canvas out(gauge.width(), gauge.height(), kSheetGround);
  for (int y = 0; y < gauge.height(); ++y)
    for (int x = 0; x < gauge.width(); ++x) {
      const Rgba& c = gauge.at(x, y);
      const float a = c.a / 255.0f;
      out.blend(x, y, {c.r * a, c.g * a, c.b * a, a});
    }
  return out;
}

std::string format_value(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v + 0.0);  // no "-0"
  return buf;
}

// Place k of three along a value range.
double third(double lo, double hi, int k) { return lo + (hi - lo) * (k + 1) / 4.0; }

}  // namespace

int pose_count(GAUGEHDR* gauge) {
  int images = 1;       // of its largest icon
  bool moves = false;   // a needle, slider, moving image or sprite
  for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
    if (e->element_type == ELEMENT_TYPE_ICON) {
      images = std::max(images, std::min(reinterpret_cast<ELEMENT_ICON*>(e)->picture_count, kMostPoses));
    } else if (e->element_type == ELEMENT_TYPE_NEEDLE || e->element_type == ELEMENT_TYPE_SLIDER ||
               e->element_type == ELEMENT_TYPE_MOVING_IMAGE || e->element_type == ELEMENT_TYPE_SPRITE) {
      moves = true;
    }
  });
  return moves ? std::max(3, images) : images;
}

std::vector<double> pose_gauge(GAUGEHDR* gauge, int pose, std::string* notes) {
  std::vector<double> values;
  const int k = std::min(pose, 2);
  std::string images;  // the image of each icon posed, in tree order
  int icons = 0;
  auto note = [&](const std::string& text) {
    if (notes && notes->find(text) == std::string::npos) *notes += (notes->empty() ? "" : ", ") + text;
  };
  for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
    if (e->element_type == ELEMENT_TYPE_NEEDLE) {
      auto* n = reinterpret_cast<ELEMENT_NEEDLE*>(e);
      double v;
      const bool table = usable_table(n);
      if (table && n->table_count >= 3) {
        v = n->table[k == 0 ? 0 : k == 1 ? n->table_count / 2 : n->table_count - 1].value;
      } else if (table && n->table_count == 2) {
        v = k == 0 ? n->table[0].value : k == 2 ? n->table[1].value : (n->table[0].value + n->table[1].value) / 2;
      } else {
        v = -90.0 + 90.0 * k;  // no table the host can read: the value is the angle, three o'clock being 0
      }
      n->host_value = v;
      n->host_angle = needle_target_angle(n, v, n->host_angle);
      values.push_back(v);
    } else if (e->element_type == ELEMENT_TYPE_SLIDER) {
      // A slider that moves along one axis, three tenths of a unit either way.
      auto* s = reinterpret_cast<ELEMENT_SLIDER*>(e);
      const bool x_moves = s->x_source.token != 0 && s->x_scale != 0;
      const bool y_moves = s->y_source.token != 0 && s->y_scale != 0;
      if (x_moves != y_moves) (x_moves ? s->host_x : s->host_y) = 0.3 * (k - 1);
    } else if (e->element_type == ELEMENT_TYPE_MOVING_IMAGE) {
      auto* m = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(e);
      if (m->x_max > m->x_min) m->host_x = third(m->x_min, m->x_max, k);
      if (m->y_max > m->y_min) m->host_y = third(m->y_min, m->y_max, k);
    } else if (e->element_type == ELEMENT_TYPE_SPRITE) {
      // Turned 30 degrees either way and shifted 20 pixels along each axis
      // that moves, set in its sources' units.
      auto* s = reinterpret_cast<ELEMENT_SPRITE*>(e);
      if (s->rotation_source.token != 0 && s->rotation_scale != 0) {
        s->host_rotation = 30.0 * (k - 1) / s->rotation_scale;
        note("turned " + format_value(s->host_rotation));
      }
      if (s->x_source.token != 0 && s->x_scale != 0) {
        s->host_x = 20.0 * (k - 1) / s->x_scale;
        note("x " + format_value(s->host_x));
      }
      if (s->y_source.token != 0 && s->y_scale != 0) {
        s->host_y = 20.0 * (k - 1) / s->y_scale;
        note("y " + format_value(s->host_y));
      }
    } else if (e->element_type == ELEMENT_TYPE_ICON) {
      auto* icon = reinterpret_cast<ELEMENT_ICON*>(e);
      if (icon->picture_count > 1) {
        icon->host_index = pose % std::min(icon->picture_count, kMostPoses);
        images += (images.empty() ? "" : ", ") + std::to_string(icon->host_index);
        ++icons;
      }
    }
  });
  if (icons > 0 && notes) *notes += (notes->empty() ? "" : ", ") + std::string(icons > 1 ? "images " : "image ") + images;
  return values;
}

Canvas gauge_sheet(PanelHost& host, Renderer& renderer, const std::function<void()>& run_frames) {
  // The gauges the host can install (their headers and top elements
  // usable); the others are left off the sheet, the reason in the host's log.
  std::vector<GAUGEHDR*> gauges;
  for (GAUGEHDR* g : host.module().gauges())
    if (host.gauges().install(g)) gauges.push_back(g);
  run_frames();

  // One cell per gauge and pose, a gauge's poses together in one row of at
  // most kCellsPerRow cells; every caption as wide as the widest cell.
  struct Cell {
    Canvas picture;
    std::string text;
  };
  std::vector<std::vector<Cell>> rows(1);
  std::vector<int> row_h(1, 0);
  int cell_w = 0;
  for (GAUGEHDR* g : gauges) {
    const int poses = pose_count(g);
    if (!rows.back().empty() && rows.back().size() + poses > kCellsPerRow) rows.emplace_back(), row_h.push_back(0);
    for (int k = 0; k < poses; ++k) {
      std::string notes;
      const std::vector<double> values = pose_gauge(g, k, &notes);
      std::string text = readable_string(g->name, kMaxGaugeName) ? g->name : "?";
      for (size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "  " : ", ") + format_value(values[i]);
      if (!notes.empty()) text += (values.empty() ? "  " : ", ") + notes;
      Canvas picture = on_ground(renderer.render(g, 1.0));
      cell_w = std::max(cell_w, picture.width());
      row_h.back() = std::max(row_h.back(), picture.height());
      rows.back().push_back({std::move(picture), std::move(text)});
    }
  }
  // Every caption whole: the cells as wide as the widest word, each row's
  // captions as tall as its longest needs.
  Captions captions;
  for (const std::vector<Cell>& row : rows) {
    for (const Cell& cell : row) cell_w = std::max(cell_w, captions.widest_word(cell.text) + 1);
  }
  std::vector<int> label_h(rows.size(), kLabel);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (const Cell& cell : rows[r]) label_h[r] = std::max(label_h[r], captions.height(cell.text, cell_w));
  }
  const int pitch_x = cell_w + kMargin;
  int height = kMargin;
  for (size_t r = 0; r < rows.size(); ++r) height += row_h[r] + label_h[r] + kMargin;
  Canvas sheet(kMargin + static_cast<int>(kCellsPerRow) * pitch_x, height, kSheetGround);
  int y = kMargin;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int x = kMargin + static_cast<int>(c) * pitch_x;
      sheet.paste(captions.draw(rows[r][c].text, cell_w, label_h[r]), x, y);
      sheet.paste(rows[r][c].picture, x, y + label_h[r]);
    }
    y += row_h[r] + label_h[r] + kMargin;
  }
  return sheet;
}

}  // namespace panel
