/*
 * Joins a parsed panel file to the host's loaded modules and draws its windows. The calls build on
 * each other: resolve_with_host fills in each placement's gauge and design size, install_panel
 * installs those gauges, and only then do draw_window and gauge_at have anything to work on, since
 * both pass over gauges that are not installed. Drawing goes from the background to the placements
 * in list order, and gauge_at searches the same list backwards so that a point finds what was
 * drawn last. Placements are referred to by pointers into the file, which must therefore stay
 * unchanged while these are in use.
 */
#include "panel/panel_drawing.h"

#include "panel/panel_checks.h"

#include <algorithm>
#include <cmath>

namespace panel {

namespace {

// The null test comes first because a placement that did not resolve has no gauge to ask the host
// about.
bool is_installed(const PanelHost& host, const GAUGEHDR* gauge) { return gauge && host.installed(gauge); }

}  // namespace

Canvas stretched(const Canvas& source, int w, int h) {
  Canvas out(w, h, Rgba{0, 0, 0, 0});
  const double kx = double(source.width()) / w, ky = double(source.height()) / h;
  for (int y = 0; y < h; ++y) {
    // Pixel centres are mapped to pixel centres, and the clamp holds the edges. Stretching 2
    // pixels to 4 gives kx 0.5: x 0 lands at -0.25 and is held at 0, x 1 at 0.25 (three quarters
    // of the first pixel, one of the second), and x 3 at 1.25, held at 1.
    const double sy = std::clamp((y + 0.5) * ky - 0.5, 0.0, source.height() - 1.0);
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, source.height() - 1);
    const double fy = sy - y0;
    for (int x = 0; x < w; ++x) {
      const double sx = std::clamp((x + 0.5) * kx - 0.5, 0.0, source.width() - 1.0);
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, source.width() - 1);
      const double fx = sx - x0;
      const Rgba* corners[4] = {&source.at(x0, y0), &source.at(x1, y0), &source.at(x0, y1), &source.at(x1, y1)};
      const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
      double r = 0, g = 0, b = 0, a = 0;
      for (int i = 0; i < 4; ++i) {
        // Colours are weighted by alpha as well as by distance, so the hidden colour of a
        // transparent pixel does not bleed into an edge. Halfway between opaque red and a
        // transparent pixel, a is 127.5 and red is still 255, where a plain average would darken
        // it.
        const double wa = weights[i] * corners[i]->a;
        r += corners[i]->r * wa, g += corners[i]->g * wa, b += corners[i]->b * wa, a += wa;
      }
      // Where all four corners are transparent there is nothing to divide by, and the pixel keeps
      // the transparent fill.
      if (a > 0) {
        out.at(x, y) = Rgba{uint8_t(std::lround(r / a)), uint8_t(std::lround(g / a)), uint8_t(std::lround(b / a)),
                            uint8_t(std::lround(a))};
      }
    }
  }
  return out;
}

namespace {

// Blends a picture over the window, its top-left corner at (x, y), drawing
// no further than w x h from there and only inside the clip rectangle.
void blend_onto(Canvas& window, const Canvas& picture, int x, int y, int w, int h, const std::array<int, 4>& clip) {
  // The ends are the least of four limits: the box, the picture, the window and the clip. With the
  // starts held at 0 or above, neither at() below is asked for a pixel outside its canvas.
  const int x_end = std::min({x + w, x + picture.width(), window.width(), clip[0] + clip[2]});
  const int y_end = std::min({y + h, y + picture.height(), window.height(), clip[1] + clip[3]});
  for (int py = std::max({y, 0, clip[1]}); py < y_end; ++py) {
    for (int px = std::max({x, 0, clip[0]}); px < x_end; ++px) {
      const Rgba& s = picture.at(px - x, py - y);
      if (s.a == 0) continue;
      Rgba& d = window.at(px, py);
      if (s.a == 255) {
        d = Rgba{s.r, s.g, s.b, 255};
        continue;
      }
      const int a = s.a, na = 255 - s.a;
      // Adding 127 before the division rounds to the nearest: 200 over 100 at alpha 128 gives
      // (25600 + 12700 + 127) / 255 = 150. The window's own alpha is left as it was.
      d.r = static_cast<uint8_t>((s.r * a + d.r * na + 127) / 255);
      d.g = static_cast<uint8_t>((s.g * a + d.g * na + 127) / 255);
      d.b = static_cast<uint8_t>((s.b * a + d.b * na + 127) / 255);
    }
  }
}

}  // namespace

bool resolve_with_host(PanelFile* file, PanelHost& host, Renderer& renderer, PanelProblems* problems,
                       bool each_layout_warning) {
  std::vector<PanelModule> modules;
  for (const auto& m : host.modules()) {
    // A host entry without a loaded module has no gauges to offer and is passed over.
    if (!m->module.handle()) continue;
    LoadedModule& module = m->module;
    PanelModule pm{
        .name = module.name(),
        .find = [&module, &renderer](std::string_view name, int* w, int* h) -> GAUGEHDR* {
          GAUGEHDR* g = module.find_gauge(name);
          // A gauge whose design size cannot be found counts as not found, so resolve_panel
          // reports it and no placement is left without a size to divide by.
          return g && renderer.design_size(g, w, h) ? g : nullptr;
        },
    };
    for (GAUGEHDR* g : module.gauges()) pm.gauges.push_back(gauge_name(g));
    modules.push_back(std::move(pm));
  }
  // The layout is checked only after resolving succeeds, because it reads the design sizes and the
  // heights that resolving works out.
  if (!resolve_panel(file, modules, problems)) return false;
  check_layout(*file, problems, each_layout_warning);
  return true;
}

const PanelGauge* first_placement(const PanelFile& file, const GAUGEHDR* gauge) {
  auto first_in = [&](const PanelWindow& w) -> const PanelGauge* {
    for (const PanelGauge& g : w.gauges) {
      // The design width must be known, since install_scale divides by it.
      if (g.gauge == gauge && g.design_width > 0) return &g;
    }
    return nullptr;
  };
  // The main window is asked first even when a lower-numbered window also shows the gauge, so that
  // its placement decides the scale.
  if (const PanelWindow* main = file.main_window()) {
    if (const PanelGauge* g = first_in(*main)) return g;
  }
  for (const PanelWindow& w : file.windows) {
    if (const PanelGauge* g = first_in(w)) return g;
  }
  return nullptr;
}

double install_scale(const PanelFile& file, const GAUGEHDR* gauge) {
  const PanelGauge* g = first_placement(file, gauge);
  // A gauge 300 design pixels wide in a box 150 wide is installed at 0.5. The height plays no
  // part; draw_placement deals with a box of another shape.
  return g ? double(g->width) / g->design_width : 0.0;
}

bool install_panel(PanelHost& host, const PanelFile& file, std::string* error) {
  for (const PanelWindow& w : file.windows) {
    for (const PanelGauge& g : w.gauges) {
      if (!g.gauge || is_installed(host, g.gauge)) continue;
      // The scale comes from the gauge's first placement, not from the line at hand, so a gauge
      // met first in a pop-up still takes the main window's scale. On a failure the gauges
      // installed before it stay installed.
      if (!host.install(g.gauge, static_cast<float>(install_scale(file, g.gauge)))) {
        *error = "cannot install " + gauge_name(g.gauge);
        return false;
      }
    }
  }
  return true;
}

Canvas draw_placement(Renderer& renderer, const PanelGauge& g) {
  Canvas picture = renderer.render(g.gauge, double(g.width) / g.design_width);
  // The picture is rendered to the box's width, so it needs stretching only when the box has other
  // proportions: a 150 x 100 picture for a 150 x 150 box is stretched. A difference of one pixel
  // is taken as rounding and left alone, which spares the picture a needless filtering.
  if (std::abs(picture.height() - g.height) > 1 || std::abs(picture.width() - g.width) > 1) {
    picture = stretched(picture, g.width, g.height);
  }
  return picture;
}

void blend_placement(Canvas& window, const Canvas& picture, const PanelGauge& g, const std::array<int, 4>& clip) {
  blend_onto(window, picture, g.x, g.y, g.width, g.height, clip);
}

void draw_background(Canvas& canvas, const PanelWindow& window, const std::array<int, 4>& box) {
  const int x_end = std::min(box[0] + box[2], canvas.width()), y_end = std::min(box[1] + box[3], canvas.height());
  for (int y = std::max(box[1], 0); y < y_end; ++y) {
    for (int x = std::max(box[0], 0); x < x_end; ++x) canvas.at(x, y) = window.background;
  }
  // The picture is always laid from the window's corner and only clipped to box, so redrawing a
  // part gives the same pixels as drawing the whole.
  if (window.picture.width() > 0) blend_onto(canvas, window.picture, 0, 0, window.width, window.height, box);
}

Canvas draw_window(Renderer& renderer, const PanelHost& host, const PanelWindow& window) {
  Canvas canvas(window.width, window.height, window.background);
  draw_background(canvas, window, {0, 0, window.width, window.height});
  for (const PanelGauge& g : window.gauges) {
    if (!is_installed(host, g.gauge)) continue;
    blend_placement(canvas, draw_placement(renderer, g), g, {0, 0, window.width, window.height});
  }
  return canvas;
}

std::array<int, 4> installed_extent(const PanelHost& host, const PanelWindow& window) {
  int x0 = window.width, y0 = window.height, x1 = 0, y1 = 0;
  const bool all = std::all_of(window.gauges.begin(), window.gauges.end(),
                               [&](const PanelGauge& g) { return is_installed(host, g.gauge); });
  // This also holds for a window without gauges, as all_of is true of an empty list.
  if (all) return {0, 0, window.width, window.height};
  for (const PanelGauge& g : window.gauges) {
    if (!is_installed(host, g.gauge)) continue;
    x0 = std::min(x0, g.x), y0 = std::min(y0, g.y);
    x1 = std::max(x1, g.x + g.width), y1 = std::max(y1, g.y + g.height);
  }
  // The corners start inside out, at the window's size and at 0, and stay so if no gauge is
  // installed.
  if (x1 <= x0 || y1 <= y0) return {0, 0, window.width, window.height};
  // The margin is added and then cut at the window's edges: a lone gauge at (100, 50), 200 x 100,
  // in a 640 x 480 window gives {92, 42, 216, 116}.
  x0 = std::max(0, x0 - 8), y0 = std::max(0, y0 - 8);
  x1 = std::min(window.width, x1 + 8), y1 = std::min(window.height, y1 + 8);
  return {x0, y0, x1 - x0, y1 - y0};
}

std::optional<PanelSpot> gauge_at(const PanelHost& host, const PanelWindow& window, int x, int y) {
  for (auto g = window.gauges.rbegin(); g != window.gauges.rend(); ++g) {
    if (!is_installed(host, g->gauge)) continue;
    // The whole box counts, so a transparent part of a gauge still hides the gauges beneath it
    // from the search.
    if (x < g->x || y < g->y || x >= g->x + g->width || y >= g->y + g->height) continue;
    // Measured from the centre of the window pixel. In a box 150 wide at x 10, for a gauge 300
    // design pixels wide, x 11 gives 1.5 * 2 = 3; with the gauge installed at 0.5, that is
    // displayed pixel 1.
    const int design_x = static_cast<int>(std::floor((x - g->x + 0.5) * g->design_width / g->width));
    const int design_y = static_cast<int>(std::floor((y - g->y + 0.5) * g->design_height / g->height));
    const double sx = g->gauge->display_scale_x > 0 ? g->gauge->display_scale_x : 1.0;
    const double sy = g->gauge->display_scale_y > 0 ? g->gauge->display_scale_y : 1.0;
    return PanelSpot{&*g, g->gauge, design_x, design_y, static_cast<int>(std::floor(design_x * sx)),
                     static_cast<int>(std::floor(design_y * sy))};
  }
  return std::nullopt;
}

}  // namespace panel
