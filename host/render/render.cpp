#include "render/render.h"

#include "image/dib_surface.h"
#include "render/text.h"

#include <algorithm>
#include <cmath>

namespace panel {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// A map from design pixels of the gauge to pixels of a picture.
struct Affine {
  double a, b, c, d;  // u = a*x + b*y + e, v = c*x + d*y + f
  double e, f;

  static Affine translate(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  void apply(double x, double y, double* u, double* v) const {
    *u = a * x + b * y + e;
    *v = c * x + d * y + f;
  }
  bool invert(Affine* out) const {
    const double det = a * d - b * c;
    if (det == 0.0 || !std::isfinite(det)) return false;
    out->a = d / det;
    out->b = -b / det;
    out->c = -c / det;
    out->d = a / det;
    out->e = -(out->a * e + out->b * f);
    out->f = -(out->c * e + out->d * f);
    return true;
  }
};

// Picture coordinates of a design point, for a picture turned clockwise by
// degrees about the point pivot of the picture, which stands at (x, y).
Affine turned(double degrees, double x, double y, double pivot_x, double pivot_y) {
  const double t = degrees * kRadiansPerDegree, cs = std::cos(t), sn = std::sin(t);
  // u = pivot + R(-t) (P - position)
  Affine m{cs, sn, -sn, cs, 0, 0};
  m.e = pivot_x - (m.a * x + m.b * y);
  m.f = pivot_y - (m.c * x + m.d * y);
  return m;
}

// Composites picture through the map (design point -> picture pixel), at
// the display scale, optionally seen only through the non-black area of a
// window picture standing at (window_x, window_y) in design pixels.
void draw_mapped(Canvas& canvas, const Picture& picture, const Affine& map, double scale,
                 const Picture* window = nullptr, double window_x = 0, double window_y = 0) {
  Affine back;
  if (!map.invert(&back)) return;
  double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
  for (double u : {0.0, double(picture.width)}) {
    for (double v : {0.0, double(picture.height)}) {
      double x, y;
      back.apply(u, v, &x, &y);
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  }
  if (window) {
    min_x = std::max(min_x, window_x), max_x = std::min(max_x, window_x + window->width);
    min_y = std::max(min_y, window_y), max_y = std::min(max_y, window_y + window->height);
  }
  const int x0 = std::max(0, static_cast<int>(std::floor(min_x * scale)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(min_y * scale)) - 1);
  const int x1 = std::min(canvas.width(), static_cast<int>(std::ceil(max_x * scale)) + 1);
  const int y1 = std::min(canvas.height(), static_cast<int>(std::ceil(max_y * scale)) + 1);
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      const double x = (px + 0.5) / scale, y = (py + 0.5) / scale;
      double u, v;
      map.apply(x, y, &u, &v);
      Sample s = sample_bilinear(picture, u, v);
      if (s.a <= 0.0f) continue;
      if (window) {
        const float coverage = sample_bilinear(*window, x - window_x, y - window_y).a;
        s = {s.r * coverage, s.g * coverage, s.b * coverage, s.a * coverage};
      }
      canvas.blend(px, py, s);
    }
  }
}

// A surface's pixels, every one of them covering.
Picture opaque_picture(const DibSurface& surface) {
  Picture out;
  out.width = surface.width();
  out.height = surface.height();
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  const uint8_t* px = surface.bits();
  for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = Rgba{px[i * 4 + 2], px[i * 4 + 1], px[i * 4], 255};
  return out;
}

}  // namespace

Renderer::Renderer(PanelHost& host) : host_(host) {}

const Picture* Renderer::bitmap(int id) {
  const Picture* p = host_.module().bitmaps().get(id);
  if (!p && std::find(missing_.begin(), missing_.end(), id) == missing_.end()) missing_.push_back(id);
  return p;
}

// The gauge's top element, or null where its element list leads to none.
static const ELEMENT_HEADER* top_element(const GAUGEHDR* gauge) {
  if (!readable_memory(gauge->element_list, sizeof(void*)) || !usable_element(gauge->element_list[0])) return nullptr;
  return gauge->element_list[0];
}

bool Renderer::design_size(const GAUGEHDR* gauge, int* width, int* height) {
  const ELEMENT_HEADER* top = top_element(gauge);
  if (!top) return false;
  const Picture* p = bitmap(top->bitmap_id);
  if (!p) return false;
  *width = p->width + std::max(0, top->position_x);
  *height = p->height + std::max(0, top->position_y);
  return true;
}

double Renderer::default_scale(const GAUGEHDR* gauge) {
  const ELEMENT_HEADER* top = top_element(gauge);
  const Picture* p = top ? bitmap(top->bitmap_id) : nullptr;
  return p && p->width > 0 ? static_cast<double>(gauge->design_width) / p->width : 1.0;
}

// A window picture (bitmap id + 1 of a sprite or moving image) says, pixel
// by pixel: pure black, outside the window; near-black (1, 1, 1), the window
// through which the moving picture is seen; any other colour, the window's
// own markings (a lubber line, a fixed symbol, the face's marks), seen
// through the window too and drawn over the moving picture.
void Renderer::draw_behind_window(Canvas& canvas, const Picture& picture, const void* map,
                                  const ELEMENT_HEADER* element, const Picture& window, double scale) {
  const double x = element->position_x, y = element->position_y;
  draw_mapped(canvas, picture, *static_cast<const Affine*>(map), scale, &window, x, y);
  draw_mapped(canvas, markings(element->bitmap_id + 1, window), Affine::translate(-x, -y), scale);
}

const Picture& Renderer::markings(int window_id, const Picture& window) {
  auto it = markings_.find(window_id);
  if (it != markings_.end()) return it->second;
  Picture out = window;
  for (Rgba& c : out.pixels) {
    if (c.r == 1 && c.g == 1 && c.b == 1) c.a = 0;
  }
  return markings_[window_id] = std::move(out);
}

bool Renderer::picture_size(const GAUGEHDR* gauge, double scale, int* width, int* height) {
  int w = 1, h = 1;
  design_size(gauge, &w, &h);
  const double pw = std::ceil(w * scale), ph = std::ceil(h * scale);
  *width = pw >= 1 && pw <= kMaxPictureSide ? static_cast<int>(pw) : pw < 1 ? 1 : -1;
  *height = ph >= 1 && ph <= kMaxPictureSide ? static_cast<int>(ph) : ph < 1 ? 1 : -1;
  if (*width > 0 && *height > 0) return true;
  *width = static_cast<int>(std::min(pw, 2e9));
  *height = static_cast<int>(std::min(ph, 2e9));
  return false;
}

Canvas Renderer::render(GAUGEHDR* gauge, double scale) {
  int w = 1, h = 1;
  // A picture larger than the host draws is not made: an empty one stands for it.
  if (!picture_size(gauge, scale, &w, &h)) return Canvas(1, 1, Rgba{0, 0, 0, 0});
  Canvas canvas(w, h, Rgba{0, 0, 0, 0});
  if (!readable_memory(gauge->element_list, sizeof(void*))) return canvas;
  for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) { draw_element(canvas, e, scale); });
  return canvas;
}

void Renderer::draw_element(Canvas& canvas, ELEMENT_HEADER* element, double scale) {
  if (element->host_state & HOST_ELEMENT_HIDDEN) return;
  const double x = element->position_x, y = element->position_y;
  switch (element->element_type) {
    case ELEMENT_TYPE_STATIC_IMAGE: {
      // Drawn where it stands. A drawing surface that its gauge has drawn
      // (flag 0x80000000 cleared) is an opaque screen: its pixels, black
      // included, stand in place of the bitmap, stretched over the bitmap's
      // design size.
      const Picture* p = bitmap(element->bitmap_id);
      const DibSurface* surface = host_.gauges().drawing_surface(element);
      if (p && surface && !(element->image_flags & IMAGE_SURFACE_DIRTY)) {
        const Picture screen = opaque_picture(*surface);
        const double kx = double(screen.width) / p->width, ky = double(screen.height) / p->height;
        draw_mapped(canvas, screen, Affine{kx, 0, 0, ky, -x * kx, -y * ky}, scale);
      } else if (p) {
        draw_mapped(canvas, *p, Affine::translate(-x, -y), scale);
      }
      break;
    }
    case ELEMENT_TYPE_ICON: {
      // Image id + index; an index outside 0 .. count - 1 draws nothing.
      auto* e = element_cast<ELEMENT_ICON>(element);
      if (e->host_index < 0 || e->host_index >= e->picture_count || e->host_index >= kMaxIconImages) break;
      const int64_t id = int64_t{element->bitmap_id} + e->host_index;
      if (id < 1 || id > 0xFFFF) break;
      if (const Picture* p = bitmap(static_cast<int>(id))) {
        draw_mapped(canvas, *p, Affine::translate(-x, -y), scale);
      }
      break;
    }
    case ELEMENT_TYPE_SLIDER: {
      // Offset from its position by value x scale on each axis, design pixels, y down.
      auto* e = element_cast<ELEMENT_SLIDER>(element);
      const double dx = e->host_x * e->x_scale, dy = e->host_y * e->y_scale;
      if (const Picture* p = bitmap(element->bitmap_id)) {
        draw_mapped(canvas, *p, Affine::translate(-(x + dx), -(y + dy)), scale);
      }
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
      // The value, clamped to [min, max], maps linearly onto the picture's
      // travel behind its window (bitmap id + 1, at the element's position).
      auto* e = element_cast<ELEMENT_MOVING_IMAGE>(element);
      const Picture* p = bitmap(element->bitmap_id);
      const Picture* window = bitmap(element->bitmap_id + 1);
      if (!p || !window) break;
      auto travel = [](double v, double lo, double hi, int span) {
        if (!(hi > lo) || span <= 0 || std::isnan(v)) return 0.0;
        return (std::clamp(v, lo, hi) - lo) / (hi - lo) * span;
      };
      const double ox = travel(e->host_x, e->x_min, e->x_max, p->width - window->width);
      const double oy = travel(e->host_y, e->y_min, e->y_max, p->height - window->height);
      const Affine m = Affine::translate(ox - x, oy - y);
      draw_behind_window(canvas, *p, &m, element, *window, scale);
      break;
    }
    case ELEMENT_TYPE_SPRITE: {
      // The texture shown at 1 / texture scale design pixels per texture
      // pixel, its centre on the texture centre point, shifted by the x and y
      // values x scales (design pixels along the texture's own axes), turned
      // by rotation value x scale degrees, positive counter-clockwise, and
      // seen only through its window (bitmap id + 1 at the element's position).
      auto* e = element_cast<ELEMENT_SPRITE>(element);
      const Picture* p = bitmap(element->bitmap_id);
      const Picture* window = bitmap(element->bitmap_id + 1);
      if (!p || !window) break;
      const double phi = e->host_rotation * e->rotation_scale * kRadiansPerDegree;
      const double cs = std::cos(phi), sn = std::sin(phi);
      const double sx = e->texture_scale_x, sy = e->texture_scale_y;
      const double shift_x = e->host_x * e->x_scale, shift_y = e->host_y * e->y_scale;
      const double cx = element->offset_x, cy = element->offset_y;
      // t = centre + ts * (R_clockwise(phi) (P - C) - shift)
      Affine m{sx * cs, -sx * sn, sy * sn, sy * cs, 0, 0};
      m.e = p->width / 2.0 - m.a * cx - m.b * cy - sx * shift_x;
      m.f = p->height / 2.0 - m.c * cx - m.d * cy - sy * shift_y;
      draw_behind_window(canvas, *p, &m, element, *window, scale);
      break;
    }
    case ELEMENT_TYPE_NEEDLE: {
      // Turned about its pivot, which stays on the position.
      auto* e = element_cast<ELEMENT_NEEDLE>(element);
      if (const Picture* p = bitmap(element->bitmap_id)) {
        draw_mapped(canvas, *p, turned(e->host_angle, x, y, element->offset_x, element->offset_y), scale);
      }
      break;
    }
    case ELEMENT_TYPE_STRING: {
      // The callback's text in the record's font, colours and DrawText flags.
      auto* e = element_cast<ELEMENT_STRING>(element);
      const Picture text = render_text(e, scale);
      if (!text.empty()) {
        const Affine m{scale, 0, 0, scale, -x * scale, -y * scale};
        draw_mapped(canvas, text, m, scale);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace panel
