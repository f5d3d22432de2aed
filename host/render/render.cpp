#include "render/render.h"

#include "image/dib_surface.h"
#include "render/text.h"

#include <algorithm>
#include <cmath>

namespace panel {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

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

// A surface's pixels, every one of them covering.
PaddedPicture opaque_picture(const DibSurface& surface) {
  PaddedPicture out = blank_padded(surface.width(), surface.height());
  const uint8_t* px = surface.bits();
  for (int y = 0; y < out.height; ++y) {
    Rgba* row = out.row(y);
    const uint8_t* from = px + static_cast<size_t>(y) * out.width * 4;
    for (int x = 0; x < out.width; ++x) row[x] = Rgba{from[x * 4 + 2], from[x * 4 + 1], from[x * 4], 255};
  }
  return out;
}

}  // namespace

Renderer::Renderer(PanelHost& host) : host_(host), drawing_(host.modules().front().get()) {}

BitmapStore& Renderer::store() { return drawing_->module.bitmaps(); }

const PaddedPicture* Renderer::bitmap(int id) {
  const PaddedPicture* p = store().padded(id);
  if (!p && std::find(missing_.begin(), missing_.end(), id) == missing_.end()) missing_.push_back(id);
  return p;
}

// The gauge's top element, or null where its element list leads to none.
static const ELEMENT_HEADER* top_element(const GAUGEHDR* gauge) {
  if (!readable_memory(gauge->element_list, sizeof(void*)) || !usable_element(gauge->element_list[0])) return nullptr;
  return gauge->element_list[0];
}

bool Renderer::design_size(const GAUGEHDR* gauge, int* width, int* height) {
  drawing_ = &host_.owner(gauge);
  const ELEMENT_HEADER* top = top_element(gauge);
  if (!top) return false;
  const PaddedPicture* p = bitmap(top->bitmap_id);
  if (!p) return false;
  *width = p->width + std::max(0, top->position_x);
  *height = p->height + std::max(0, top->position_y);
  return true;
}

double Renderer::default_scale(const GAUGEHDR* gauge) {
  drawing_ = &host_.owner(gauge);
  const ELEMENT_HEADER* top = top_element(gauge);
  const PaddedPicture* p = top ? bitmap(top->bitmap_id) : nullptr;
  return p && p->width > 0 ? static_cast<double>(gauge->design_width) / p->width : 1.0;
}

// A window picture (bitmap id + 1 of a sprite or moving image) says, pixel
// by pixel: pure black, outside the window; near-black (1, 1, 1), the window
// through which the moving picture is seen; any other colour, the window's
// own markings (a lubber line, a fixed symbol, the face's marks), seen
// through the window too and drawn over the moving picture.
void Renderer::draw_behind_window(Canvas& canvas, const PaddedPicture& picture, const Affine& map,
                                  const ELEMENT_HEADER* element, const PaddedPicture& window, double scale) {
  const double x = element->position_x, y = element->position_y;
  composite(canvas, picture, map, scale, Window{&window, x, y});
  if (const PaddedPicture* marks = store().markings(element->bitmap_id + 1)) {
    composite(canvas, *marks, Affine::translate(-x, -y), scale);
  }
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
  if (!readable_memory(gauge->element_list, sizeof(void*))) return Canvas(w, h, Rgba{0, 0, 0, 0});
  ELEMENT_HEADER* top = gauge->element_list[0];
  Canvas canvas;
  const bool grounded = top_element(gauge) && draw_ground(gauge, top, scale, w, h, &canvas);
  if (!grounded) canvas = Canvas(w, h, Rgba{0, 0, 0, 0});
  for_each_element(top, [&](ELEMENT_HEADER* e) {
    if (!(grounded && e == top)) draw_element(canvas, e, scale);
  });
  return canvas;
}

bool Renderer::draw_ground(const GAUGEHDR* gauge, const ELEMENT_HEADER* top, double scale, int width, int height,
                           Canvas* canvas) {
  if (top->element_type != ELEMENT_TYPE_STATIC_IMAGE || (top->host_state & HOST_ELEMENT_HIDDEN) ||
      drawing_->gauges.drawing_surface(top)) {
    return false;
  }
  const PaddedPicture* p = bitmap(top->bitmap_id);
  if (!p) return false;
  if (grounds_.size() > 64) grounds_.clear();
  Ground& g = grounds_[{gauge, scale}];
  const uint64_t version = store().version();
  if (g.top != top || g.picture != p || g.version != version || g.x != top->position_x || g.y != top->position_y ||
      g.canvas.width() != width || g.canvas.height() != height) {
    g = Ground{top, p, version, top->position_x, top->position_y, Canvas(width, height, Rgba{0, 0, 0, 0})};
    composite(g.canvas, *p, Affine::translate(-top->position_x, -top->position_y), scale);
  }
  *canvas = g.canvas;
  return true;
}

void Renderer::draw_element(Canvas& canvas, ELEMENT_HEADER* element, double scale) {
  if (element->host_state & HOST_ELEMENT_HIDDEN) return;
  switch (element->element_type) {
    case ELEMENT_TYPE_STATIC_IMAGE: return draw_static_image(canvas, element, scale);
    case ELEMENT_TYPE_ICON: return draw_icon(canvas, element, scale);
    case ELEMENT_TYPE_SLIDER: return draw_slider(canvas, element, scale);
    case ELEMENT_TYPE_MOVING_IMAGE: return draw_moving_image(canvas, element, scale);
    case ELEMENT_TYPE_SPRITE: return draw_sprite(canvas, element, scale);
    case ELEMENT_TYPE_NEEDLE: return draw_needle(canvas, element, scale);
    case ELEMENT_TYPE_STRING: return draw_string(canvas, element, scale);
    default: return;
  }
}

// Drawn where it stands. A drawing surface that its gauge has drawn (flag
// 0x80000000 cleared) is an opaque screen: its pixels, black included,
// stand in place of the bitmap, stretched over the bitmap's design size.
void Renderer::draw_static_image(Canvas& canvas, ELEMENT_HEADER* element, double scale) {
  const double x = element->position_x, y = element->position_y;
  const PaddedPicture* p = bitmap(element->bitmap_id);
  if (!p) return;
  const DibSurface* surface = drawing_->gauges.drawing_surface(element);
  if (surface && !(element->image_flags & IMAGE_SURFACE_DIRTY)) {
    const PaddedPicture screen = opaque_picture(*surface);
    const double kx = double(screen.width) / p->width, ky = double(screen.height) / p->height;
    composite(canvas, screen, Affine{kx, 0, 0, ky, -x * kx, -y * ky}, scale);
  } else {
    composite(canvas, *p, Affine::translate(-x, -y), scale);
  }
}

// Image id + index; an index outside 0 .. count - 1 draws nothing.
void Renderer::draw_icon(Canvas& canvas, ELEMENT_HEADER* element, double scale) {
  auto* e = element_cast<ELEMENT_ICON>(element);
  if (e->host_index < 0 || e->host_index >= e->picture_count || e->host_index >= kMaxIconImages) return;
  const int64_t id = int64_t{element->bitmap_id} + e->host_index;
  if (id < 1 || id > 0xFFFF) return;
  if (const PaddedPicture* p = bitmap(static_cast<int>(id))) {
    composite(canvas, *p, Affine::translate(-element->position_x, -element->position_y), scale);
  }
}

// Offset from its position by value x scale on each axis, design pixels, y down.
void Renderer::draw_slider(Canvas& canvas, ELEMENT_HEADER* element, double scale) {
  auto* e = element_cast<ELEMENT_SLIDER>(element);
  const double dx = e->host_x * e->x_scale, dy = e->host_y * e->y_scale;
  if (const PaddedPicture* p = bitmap(element->bitmap_id)) {
    composite(canvas, *p, Affine::translate(-(element->position_x + dx), -(element->position_y + dy)), scale);
  }
}

// The value, clamped to [min, max], maps linearly onto the picture's travel
// behind its window (bitmap id + 1, at the element's position).
void Renderer::draw_moving_image(Canvas& canvas, ELEMENT_HEADER* element, double scale) {
  auto* e = element_cast<ELEMENT_MOVING_IMAGE>(element);
  const PaddedPicture* p = bitmap(element->bitmap_id);
  const PaddedPicture* window = bitmap(element->bitmap_id + 1);
  if (!p || !window) return;
  auto travel = [](double v, double lo, double hi, int span) {
    if (!(hi > lo) || span <= 0 || std::isnan(v)) return 0.0;
    return (std::clamp(v, lo, hi) - lo) / (hi - lo) * span;
  };
  const double ox = travel(e->host_x, e->x_min, e->x_max, p->width - window->width);
  const double oy = travel(e->host_y, e->y_min, e->y_max, p->height - window->height);
  draw_behind_window(canvas, *p, Affine::translate(ox - element->position_x, oy - element->position_y), element,
                     *window, scale);
}

// The texture shown at 1 / texture scale design pixels per texture pixel,
// its centre on the texture centre point, shifted by the x and y values x
// scales (design pixels along the texture's own axes), turned by rotation
// value x scale degrees, positive counter-clockwise, and seen only through
// its window (bitmap id + 1 at the element's position).
void Renderer::draw_sprite(Canvas& canvas, ELEMENT_HEADER* element, double scale) {
  auto* e = element_cast<ELEMENT_SPRITE>(element);
  const PaddedPicture* p = bitmap(element->bitmap_id);
  const PaddedPicture* window = bitmap(element->bitmap_id + 1);
  if (!p || !window) return;
  const double phi = e->host_rotation * e->rotation_scale * kRadiansPerDegree;
  const double cs = std::cos(phi), sn = std::sin(phi);
  const double sx = e->texture_scale_x, sy = e->texture_scale_y;
  const double shift_x = e->host_x * e->x_scale, shift_y = e->host_y * e->y_scale;
  const double cx = element->offset_x, cy = element->offset_y;
  // t = centre + ts * (R_clockwise(phi) (P - C) - shift)
  Affine m{sx * cs, -sx * sn, sy * sn, sy * cs, 0, 0};
  m.e = p->width / 2.0 - m.a * cx - m.b * cy - sx * shift_x;
  m.f = p->height / 2.0 - m.c * cx - m.d * cy - sy * shift_y;
  draw_behind_window(canvas, *p, m, element, *window, scale);
}

// Turned about its pivot, which stays on the position.
void Renderer::draw_needle(Canvas& canvas, ELEMENT_HEADER* element, double scale) {
  auto* e = element_cast<ELEMENT_NEEDLE>(element);
  if (const PaddedPicture* p = bitmap(element->bitmap_id)) {
    composite(canvas, *p,
              turned(e->host_angle, element->position_x, element->position_y, element->offset_x, element->offset_y),
              scale);
  }
}

// The callback's text in the record's font, colours and DrawText flags.
void Renderer::draw_string(Canvas& canvas, ELEMENT_HEADER* element, double scale) {
  auto* e = element_cast<ELEMENT_STRING>(element);
  const Picture text = render_text(e, scale);
  if (!text.empty()) {
    const Affine m{scale, 0, 0, scale, -element->position_x * scale, -element->position_y * scale};
    composite(canvas, pad_picture(text), m, scale);
  }
}

}  // namespace panel
