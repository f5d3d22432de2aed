/*
 * Turns dial directions, colours and measurements into cairo drawing calls, from plain shapes and
 * centred text up to screws, bezels, knobs and cases. Dial directions reach the page through
 * polar, so marks, screws and calibrated ticks share one sense of angle. A Calibration unwraps its
 * table's angles once when built, and later lookups only interpolate between them. Most helpers
 * leave their colour, line width or line cap set on the context, so a caller sets its own before
 * drawing directly. Pictures whose pixels must not be blended go through a second surface and are
 * copied over pixel by pixel.
 */
#include "draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace artgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180.0; }
double unit(int v) { return v / 255.0; }
}  // namespace

void set_colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, unit(c.r), unit(c.g), unit(c.b)); }

// Sine goes to x and negated cosine to y because y grows downward: 0 degrees gives (cx, cy - r)
// and 90 gives (cx + r, cy). A negative r lands on the opposite side of the centre, which screw
// uses to draw its slot.
Pt polar(double cx, double cy, double r, double clock_deg) {
  const double a = rad(clock_deg);
  return {cx + r * std::sin(a), cy - r * std::cos(a)};
}

// Undoes polar by passing atan2 the sideways offset first and the upward offset second. A point
// straight to the left comes out as -90 and is returned as 270, so results run from 0 up to 360.
double clock_of(double cx, double cy, double x, double y) {
  double d = std::atan2(x - cx, cy - y) * 180.0 / kPi;
  if (d < 0) d += 360.0;
  return d;
}

double distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

void fill_gradient(cairo_t* cr, Pt from, Pt to, Rgb a, Rgb b) {
  cairo_pattern_t* p = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
  cairo_pattern_add_color_stop_rgb(p, 0.0, unit(a.r), unit(a.g), unit(a.b));
  cairo_pattern_add_color_stop_rgb(p, 1.0, unit(b.r), unit(b.g), unit(b.b));
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern once it is the source, so dropping this one
  // here does not end its use.
  cairo_pattern_destroy(p);
  double x0, y0, x1, y1;
  // With no current path cairo reports all four extents as zero, which selects painting the whole
  // surface. The extents must be read before the fill, since cairo_fill clears the path.
  cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  if (x0 == x1 && y0 == y1)
    cairo_paint(cr);
  else
    cairo_fill(cr);
}

void fill_rect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
  set_colour(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

void fill_circle(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  set_colour(cr, c);
  // Without a new sub-path, cairo_arc would draw a straight line from any current point to the
  // start of the circle.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
}

void stroke_circle(cairo_t* cr, double cx, double cy, double r, double width, Rgb c) {
  set_colour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_stroke(cr);
}

void fill_ring(cairo_t* cr, double cx, double cy, double r_in, double r_out, Rgb c) {
  set_colour(cr, c);
  cairo_save(cr);
  // Both circles run the same way round, so the default winding rule would fill the middle too.
  // Under even-odd the inner disc is enclosed twice and stays open.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r_out, 0, 2 * kPi);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r_in, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_restore(cr);
}

void fill_polygon(cairo_t* cr, const std::vector<Pt>& pts, Rgb c) {
  // Guards the read of pts[0] below; an empty list draws nothing and leaves the colour unchanged.
  if (pts.empty()) return;
  set_colour(cr, c);
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Traces four quarter arcs clockwise from the top right and lets cairo join them with the straight
// sides. The path is left for the caller to fill, and the radius should be at most half the
// shorter side or the arcs overlap.
void rounded_rect_path(cairo_t* cr, double x, double y, double w, double h, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, rad(-90), 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, rad(90));
  cairo_arc(cr, x + radius, y + h - radius, radius, rad(90), rad(180));
  cairo_arc(cr, x + radius, y + radius, radius, rad(180), rad(270));
  cairo_close_path(cr);
}

void fill_rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb c) {
  set_colour(cr, c);
  rounded_rect_path(cr, x, y, w, h, radius);
  cairo_fill(cr);
}

void line(cairo_t* cr, Pt a, Pt b, double width, Rgb c) {
  set_colour(cr, c);
  cairo_set_line_width(cr, width);
  // Butt caps end the stroke exactly at a and b; other caps would lengthen every mark by half its
  // width at each end.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, a.x, a.y);
  cairo_line_to(cr, b.x, b.y);
  cairo_stroke(cr);
}

void radial_mark(cairo_t* cr, double cx, double cy, double clock_deg, double r0, double r1,
                 double width, Rgb c) {
  line(cr, polar(cx, cy, r0, clock_deg), polar(cx, cy, r1, clock_deg), width, c);
}

namespace {
void select_font(cairo_t* cr, const Font& f) {
  cairo_select_font_face(cr, f.family, CAIRO_FONT_SLANT_NORMAL,
                         f.weight == Weight::bold ? CAIRO_FONT_WEIGHT_BOLD
                                                  : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, f.size);
}
}  // namespace

void text_turned(cairo_t* cr, std::string_view s, double x, double y, double screen_deg, Font f,
                 Rgb c) {
  // A string_view need not end in a null character, which cairo's text calls require.
  const std::string str(s);
  cairo_save(cr);
  select_font(cr, f);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, str.c_str(), &ext);
  // Moving the origin to (x, y) before rotating makes the text turn about that point.
  cairo_translate(cr, x, y);
  cairo_rotate(cr, rad(screen_deg));
  set_colour(cr, c);
  // Places the pen so that the ink box, not the advance width, is centred on the origin. With a y
  // bearing of -10 and a height of 10 the baseline goes to y = 5, and the ink spans -5 to 5.
  cairo_move_to(cr, -ext.x_bearing - ext.width / 2, -ext.y_bearing - ext.height / 2);
  cairo_show_text(cr, str.c_str());
  cairo_restore(cr);
}

void text_centred(cairo_t* cr, std::string_view s, double x, double y, Font f, Rgb c) {
  text_turned(cr, s, x, y, 0, f, c);
}

Font legend_font(double cap_px) {
  // The typeface's capital height per unit of size, measured once on "H".
  static const double cap_per_size = [] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t* cr = cairo_create(s);
    // Text is only measured here, never drawn, so a tiny surface is enough. If "H" measured 73 at
    // size 100, the ratio would be 0.73 and a cap height of 8 would need a size of about 10.96.
    select_font(cr, Font{kTypeface, 100, Weight::bold});
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "H", &ext);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return ext.height / 100.0;
  }();
  return Font{kTypeface, cap_px / cap_per_size, Weight::bold};
}

void legend(cairo_t* cr, std::string_view s, double x, double y, double cap_px, Rgb c) {
  text_centred(cr, s, x, y, legend_font(cap_px), c);
}

std::pair<double, double> legend_size(cairo_t* cr, std::string_view s, double cap_px) {
  const std::string str(s);
  // The saved state gives the caller's font back after measuring.
  cairo_save(cr);
  select_font(cr, legend_font(cap_px));
  cairo_text_extents_t ext;
  cairo_text_extents(cr, str.c_str(), &ext);
  cairo_restore(cr);
  return {ext.width, ext.height};
}

// The gradient runs along the diagonal of the ring's bounding square. The lip, 1.5 wide and
// centred 0.75 outside r_in, covers r_in to r_in + 1.5, so it lies wholly on the ring and a face
// disc of radius r_in does not cover it.
void bezel_ring(cairo_t* cr, double cx, double cy, double r_in, double r_out) {
  cairo_save(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(cx - r_out, cy - r_out, cx + r_out, cy + r_out);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.62, 0.63, 0.65);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0.30, 0.31, 0.33);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.12, 0.12, 0.13);
  cairo_set_source(cr, p);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r_out, 0, 2 * kPi);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r_in, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // A dark lip where the glass meets the ring.
  stroke_circle(cr, cx, cy, r_in + 0.75, 1.5, {16, 16, 18});
  cairo_restore(cr);
}

void instrument_case(cairo_t* cr, double x, double y, double w, double h,
                     const std::vector<Pt>& screws) {
  rounded_rect_path(cr, x, y, w, h, 22);
  fill_gradient(cr, {x, y}, {x + w, y + h}, {68, 71, 76}, {30, 31, 33});
  // Each slot is turned 25 degrees further than the last: 35, 60, 85, 110. The angle follows the
  // place in the list, so leaving out a corner changes the slots of those after it.
  for (std::size_t i = 0; i < screws.size(); ++i)
    screw(cr, screws[i].x, screws[i].y, kCaseScrewRadius, 35 + 25 * double(i));
}

void round_case(cairo_t* cr, Pt origin, int skip_screw) {
  std::vector<Pt> screws = corner_screws(kRoundCaseSize, kRoundCaseSize, skip_screw);
  // corner_screws measures from the case's own corner, so the places are moved by the origin
  // before drawing.
  for (Pt& s : screws) s = {s.x + origin.x, s.y + origin.y};
  instrument_case(cr, origin.x, origin.y, kRoundCaseSize, kRoundCaseSize, screws);
}

std::vector<Pt> corner_screws(double w, double h, int skip) {
  const double d = kCaseScrewInset;
  const Pt corners[4] = {{d, d}, {w - d, d}, {d, h - d}, {w - d, h - d}};
  std::vector<Pt> out;
  for (int i = 0; i < 4; ++i)
    if (i != skip) out.push_back(corners[i]);
  return out;
}

void round_instrument(cairo_t* cr, Pt centre, double face_r, Rgb face, double bezel_width) {
  bezel_ring(cr, centre.x, centre.y, face_r, face_r + bezel_width);
  face_disc(cr, centre.x, centre.y, face_r, face);
}

Calibration::Calibration(Pt p, std::vector<TablePoint> table) : position(p), table_(std::move(table)) {
  for (std::size_t i = 0; i < table_.size(); ++i) {
    double a = std::atan2(table_[i].y - p.y, table_[i].x - p.x) * 180.0 / kPi;
    if (i == 0) {
      // Only the first angle is brought into 0 to 360; the later ones are built on it and may pass
      // 360.
      if (a < 0) a += 360.0;
    } else {
      // Adds the clockwise step from the previous point, brought into 0 to below 360, so the
      // angles never fall. After 350, a raw angle of 10 differs by -340, which becomes a step of
      // 20 and is stored as 370.
      a = screen_[i - 1] + std::fmod(std::fmod(a - screen_[i - 1], 360.0) + 360.0, 360.0);
    }
    screen_.push_back(a);
  }
}

// Needs a table with at least one point, its values running in one direction, rising or falling.
// Values beyond either end are held at that end's angle. The result may exceed 360, which polar
// accepts but a caller averaging angles must reduce first.
double Calibration::clock_at(double v) const {
  const std::size_t n = table_.size();
  const bool rising = table_[n - 1].value >= table_[0].value;
  auto before = [&](double a, double b) { return rising ? a <= b : a >= b; };
  double screen = screen_[n - 1];
  if (before(v, table_[0].value)) {
    screen = screen_[0];
  } else {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      // A value on a joint is taken by the earlier segment, so neighbours with equal values do not
      // lead to a division by zero. With 0 at 350 and 100 at 370, the value 25 gives 355.
      if (before(table_[i].value, v) && before(v, table_[i + 1].value)) {
        const double f = (v - table_[i].value) / (table_[i + 1].value - table_[i].value);
        screen = screen_[i] + f * (screen_[i + 1] - screen_[i]);
        break;
      }
    }
  }
  // Shifts from three o'clock to twelve o'clock as the zero direction.
  return screen + 90.0;
}

Pt Calibration::at(double v, double r) const { return polar(position.x, position.y, r, clock_at(v)); }

void tick(cairo_t* cr, const Calibration& cal, double value, double r0, double r1, double width,
          Rgb c) {
  radial_mark(cr, cal.position.x, cal.position.y, cal.clock_at(value), r0, r1, width, c);
}

void screw(cairo_t* cr, double cx, double cy, double r, double slot_clock_deg) {
  cairo_save(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.80, 0.80, 0.80);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.32, 0.32, 0.34);
  cairo_set_source(cr, p);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
  // The negative inner radius carries the slot through the centre. For r = 6 it runs 4.8 to each
  // side and is 1.8 wide; small heads keep a width of at least 1.
  radial_mark(cr, cx, cy, slot_clock_deg, -r * 0.8, r * 0.8, std::max(1.0, r * 0.3), {30, 30, 32});
}

void knob(cairo_t* cr, double cx, double cy, double r, std::string_view legend, Rgb legend_colour) {
  // Ridged rim.
  const int ridges = 28;
  std::vector<Pt> rim;
  // Two points per ridge, alternately at r and r - 2.5, are spaced 180/28 degrees apart and close
  // into a toothed outline. The smooth cap drawn next has radius r - 3.5, so it stays inside the
  // notches.
  for (int i = 0; i < ridges * 2; ++i) {
    const double rr = (i % 2 == 0) ? r : r - 2.5;
    rim.push_back(polar(cx, cy, rr, i * 180.0 / ridges));
  }
  fill_polygon(cr, rim, {70, 71, 74});
  cairo_save(cr);
  cairo_pattern_t* p =
      cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r * 0.9);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.42, 0.43, 0.45);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.13, 0.13, 0.14);
  cairo_set_source(cr, p);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r - 3.5, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
  // The parameter hides the function of the same name, hence the qualified call.
  if (!legend.empty()) artgen::legend(cr, legend, cx, cy, r * 0.3, legend_colour);
}

void face_disc(cairo_t* cr, double cx, double cy, double r, Rgb base) {
  cairo_save(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy - r * 0.3, r * 0.1, cx, cy, r);
  // Lightens the base by a quarter near the upper middle and darkens it by a fifth at the rim;
  // cairo clamps components that pass 1.
  cairo_pattern_add_color_stop_rgb(p, 0.0, unit(base.r) * 1.25, unit(base.g) * 1.25,
                                   unit(base.b) * 1.25);
  cairo_pattern_add_color_stop_rgb(p, 1.0, unit(base.r) * 0.8, unit(base.g) * 0.8,
                                   unit(base.b) * 0.8);
  cairo_set_source(cr, p);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

namespace {
// Draws `paint` apart and stamps it onto the target surface of cr with hard
// edges: a pixel the drawing covers for the most part takes the drawing's
// own colour (never pure black or the opening's near-black), the others stay
// as they were.
void stamp_hard(cairo_t* cr, const Painter& paint) {
  // The target must be an image surface with 32-bit pixels, as its memory is written directly. The
  // painter gets a fresh context, so neither cr's transform nor its clip applies to what it draws.
  cairo_surface_t* target = cairo_get_target(cr);
  const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
  cairo_surface_t* marks = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* mcr = cairo_create(marks);
  paint(mcr);
  cairo_destroy(mcr);
  // Pending drawing on both surfaces must be finished before their memory is touched.
  cairo_surface_flush(marks);
  cairo_surface_flush(target);
  const unsigned char* src = cairo_image_surface_get_data(marks);
  unsigned char* dst = cairo_image_surface_get_data(target);
  const int src_stride = cairo_image_surface_get_stride(marks);
  const int dst_stride = cairo_image_surface_get_stride(target);
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src + std::size_t(y) * src_stride);
    auto* d = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * dst_stride);
    for (int x = 0; x < w; ++x) {
      const int a = int(s[x] >> 24);
      if (a < 128) continue;
      int ch[3];
      // Cairo stores colours multiplied by alpha, so this divides it out with rounding. A stored
      // 157 at alpha 200 becomes (157 * 255 + 100) / 200 = 200.
      for (int i = 0; i < 3; ++i) ch[i] = std::min(255, (int((s[x] >> (16 - 8 * i)) & 0xFF) * 255 + a / 2) / a);
      // Values 0 and 1 in all channels mean outside and opening to the reader of a window picture,
      // so a mark that dark is raised to 2.
      if (std::max({ch[0], ch[1], ch[2]}) <= 1) ch[0] = ch[1] = ch[2] = 2;
      d[x] = 0xFF000000u | (std::uint32_t(ch[0]) << 16) | (std::uint32_t(ch[1]) << 8) | std::uint32_t(ch[2]);
    }
  }
  // Tells cairo that the pixels changed behind its back, so later drawing does not rely on old
  // contents.
  cairo_surface_mark_dirty(target);
  cairo_surface_destroy(marks);
}
}  // namespace

void hard_edged(cairo_t* cr, const Painter& paint) { stamp_hard(cr, paint); }

void window_picture(cairo_t* cr, const Painter& opening, const Painter& markings) {
  cairo_save(cr);
  // Without antialiasing each pixel is either wholly the opening's colour or left as it was. The
  // new path beneath drops anything the caller had begun, which would otherwise be filled as part
  // of the opening.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_new_path(cr);
  opening(cr);
  set_colour(cr, kNearBlack);
  cairo_fill(cr);
  cairo_restore(cr);
  // A blend of a mark with the black beneath would draw a dark rim over the
  // moving picture.
  if (markings) stamp_hard(cr, markings);
}

}  // namespace artgen
