// Radio navigation: the two course deviation indicators and the ADF, with the
// compass card they share.
#include <cmath>
#include <string>

#include "draw.h"
#include "pictures.h"

namespace artgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Every nav face is centred where its compass card turns; the inner face is
// the round area in which the card is seen.
constexpr Pt kNavCentre{150, 150};
constexpr double kInnerFaceRadius = 128;
constexpr Rgb kNavFace{26, 27, 30};

void nav_case(cairo_t* cr) {
  bezel_ring(cr, kNavCentre.x, kNavCentre.y, kInnerFaceRadius, 149);
  face_disc(cr, kNavCentre.x, kNavCentre.y, kInnerFaceRadius, kNavFace);
}

void dot(cairo_t* cr, Pt at, double r = 2.6) { fill_circle(cr, at.x, at.y, r, kWhite); }

Pt pixel_centre(int x, int y) { return {x + 0.5, y + 0.5}; }

// A point of a needle's sweep between two calibration points, interpolated in
// angle and radius about the needle's position.
Pt along_sweep(Pt pivot, Pt a, Pt b, double t) {
  double aa = clock_of(pivot.x, pivot.y, a.x, a.y), ab = clock_of(pivot.x, pivot.y, b.x, b.y);
  if (ab - aa > 180) ab -= 360;
  if (ab - aa < -180) ab += 360;
  const double ra = distance(pivot.x, pivot.y, a.x, a.y), rb = distance(pivot.x, pivot.y, b.x, b.y);
  return polar(pivot.x, pivot.y, ra + (rb - ra) * t, aa + (ab - aa) * t);
}

void yellow_triangles(cairo_t* cr, double x) {
  fill_polygon(cr, {{x, 40}, {x - 8, 27}, {x + 8, 27}}, kYellow);
  fill_polygon(cr, {{x, 262}, {x - 8, 275}, {x + 8, 275}}, kYellow);
}

// ---------------------------------------------------------------- nav 1
// The marks printed on the glass over the card: they are on the face and
// again on the card's window, which draws them over the card.
void nav1_markings(cairo_t* cr) {
  const Pt centre = pixel_centre(147, 151);  // course bar straight down / glide slope level
  stroke_circle(cr, centre.x, centre.y, 6, 1.6, kWhite);
  // Course dots down the vertical, glide slope dots across.
  for (int k = 1; k <= 5; ++k) {
    dot(cr, {centre.x, centre.y + 49.0 / 3 * k});
    dot(cr, {centre.x, centre.y - 49.0 / 3 * k});
    dot(cr, {centre.x + 73.0 / 5 * k, centre.y});
    dot(cr, {centre.x - 73.0 / 5 * k, centre.y});
  }
  // Full-scale course marks.
  for (Pt p : {pixel_centre(232, 190), pixel_centre(57, 190)}) dot(cr, p, 3);
  // Glide slope scale at the right: half and full deflection either way.
  const Pt gs_pivot{55, 151};
  const Pt gs_up = pixel_centre(215, 93), gs_level = pixel_centre(220, 151),
           gs_down = pixel_centre(213, 205);
  for (Pt p : {gs_up, along_sweep(gs_pivot, gs_level, gs_up, 0.5),
               along_sweep(gs_pivot, gs_level, gs_down, 0.5), gs_down})
    line(cr, {p.x - 6, p.y}, {p.x + 6, p.y}, 3, kWhite);
  yellow_triangles(cr, centre.x);
  text_centred(cr, "GS", 207, 168, {kSans, 10, Weight::bold}, kWhite);
  text_centred(cr, "NAV", 100, 192, {kSans, 10, Weight::bold}, kWhite);
}

void nav1_face(cairo_t* cr) {
  nav_case(cr);
  nav1_markings(cr);
  knob(cr, 33.5, 263.5, 30, "OBS", kWhite);
}

// ---------------------------------------------------------------- nav 2
void nav2_markings(cairo_t* cr) {
  stroke_circle(cr, 149.5, 150.5, 6, 1.6, kWhite);
  // Row of course dots below the centre, through the bar's calibration.
  const Pt pivot{149, 50};
  const Pt right = pixel_centre(210, 192), middle = pixel_centre(149, 200),
           left = pixel_centre(78, 192);
  for (int k = 1; k <= 5; ++k) {
    dot(cr, along_sweep(pivot, middle, right, k / 5.0));
    dot(cr, along_sweep(pivot, middle, left, k / 5.0));
  }
  stroke_circle(cr, middle.x, middle.y, 5.5, 1.8, kWhite);
  dot(cr, middle, 1.6);
  yellow_triangles(cr, 149.5);
}

void nav2_face(cairo_t* cr) {
  nav_case(cr);
  nav2_markings(cr);
  knob(cr, 33.5, 263.5, 30, "OBS", kWhite);
}

void nav2_course_index(cairo_t* cr) { fill_polygon(cr, {{9.5, 1}, {18, 17}, {1, 17}}, kYellow); }

// ---------------------------------------------------------------- ADF
void adf_marks(cairo_t* cr, bool with_bottom) {
  for (int a = 45; a < 360; a += 45) {
    if (a == 180 && !with_bottom) continue;
    radial_mark(cr, kNavCentre.x, kNavCentre.y, a, 108, 127, 4, kOrange);
  }
}

void adf_face(cairo_t* cr) {
  nav_case(cr);
  adf_marks(cr, true);
  knob(cr, 34.5, 263.5, 30, "HDG", kOrange);
}

void adf_overlay(cairo_t* cr) {
  const double x = 150.5;
  fill_polygon(cr, {{x, 33}, {x - 7, 18}, {x + 7, 18}}, kOrange);
  line(cr, {x, 30}, {x, 60}, 3, kOrange);
  const double cy = 150.5;
  line(cr, {x, cy - 13}, {x, cy + 14}, 4, kOrange);
  line(cr, {x - 17, cy - 2}, {x + 17, cy - 2}, 4, kOrange);
  line(cr, {x - 7, cy + 12}, {x + 7, cy + 12}, 3, kOrange);
}

void adf_pointer(cairo_t* cr) {
  constexpr Rgb kOlive{196, 184, 70};
  const double y = 7.5;
  line(cr, {3, y}, {152, y}, 3, kOlive);
  fill_polygon(cr, {{150, y - 6.5}, {178.5, y}, {150, y + 6.5}}, kOlive);
  for (double x : {4.0, 12.0})
    fill_polygon(cr, {{x, y - 5}, {x + 8, y - 1}, {x + 8, y + 1}, {x, y + 5}}, kOlive);
  fill_circle(cr, 89.5, y, 4, kOlive);
}

// ---------------------------------------------------------------- shared parts
// Shown enlarged by 1 / 0.95, so the outer ends of the ticks fall just inside
// the inner face.
void compass_card(cairo_t* cr) {
  const double c = 128;
  for (int a = 0; a < 360; a += 5) {
    if (a % 10 == 0)
      radial_mark(cr, c, c, a, 104, 119, 2, kWhite);
    else
      radial_mark(cr, c, c, a, 111, 119, 1.5, kWhite);
  }
  const char* labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
  for (int k = 0; k < 12; ++k) {
    const double a = 30.0 * k;
    const Pt p = polar(c, c, 91, a);
    const bool cardinal = k % 3 == 0;
    text_turned(cr, labels[k], p.x, p.y, a, {kSans, cardinal ? 16.0 : 13.0, Weight::bold}, kWhite);
  }
}

// A card's window: the round inner face of a nav instrument seen from the
// window's place `origin` on the face, the marks of `Marks` drawn over the
// card, pure black outside.
template <void (*Marks)(cairo_t*)>
void inner_face(cairo_t* cr, Pt origin) {
  window_picture(
      cr,
      [&](cairo_t* c) {
        cairo_arc(c, kNavCentre.x - origin.x, kNavCentre.y - origin.y, kInnerFaceRadius - 0.5, 0, 2 * kPi);
      },
      [&](cairo_t* c) {
        cairo_translate(c, -origin.x, -origin.y);
        Marks(c);
      });
}

// The ADF's window repeats the face's orange marks but for the one at the
// bottom.
void adf_window_marks(cairo_t* cr) { adf_marks(cr, false); }

void nav1_inner_face(cairo_t* cr) { inner_face<nav1_markings>(cr, {16, 16}); }
void nav2_inner_face(cairo_t* cr) { inner_face<nav2_markings>(cr, {18, 16}); }
void adf_inner_face(cairo_t* cr) { inner_face<adf_window_marks>(cr, {15, 14}); }

void course_bar(cairo_t* cr) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const Rgb rows[7] = {kNearBlack, {112, 114, 118}, {200, 202, 206}, {214, 216, 220},
                       {200, 202, 206}, {112, 114, 118}, kNearBlack};
  for (int y = 0; y < 7; ++y) fill_rect(cr, 0, y, 154, 1, rows[y]);
}

void diamond_path(cairo_t* cr) {
  cairo_move_to(cr, 15.5, 1);
  cairo_line_to(cr, 30, 14);
  cairo_line_to(cr, 15.5, 27);
  cairo_line_to(cr, 1, 14);
  cairo_close_path(cr);
}

void diamond_window(cairo_t* cr) {
  diamond_path(cr);
  set_colour(cr, {12, 12, 14});
  cairo_fill_preserve(cr);
  set_colour(cr, {120, 122, 126});
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

void half_diamond(cairo_t* cr, bool upper) {
  diamond_window(cr);
  cairo_save(cr);
  diamond_path(cr);
  cairo_clip(cr);
  fill_rect(cr, 0, upper ? 0 : 14, 31, 14, kWhite);
  cairo_restore(cr);
  diamond_path(cr);
  set_colour(cr, {120, 122, 126});
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

void stripes(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  fill_rect(cr, x, y, w, h, kWhite);
  for (double s = x - h; s < x + w; s += 8)
    fill_polygon(cr, {{s, y + h}, {s + h, y}, {s + h + 4, y}, {s + 4, y + h}}, kRed);
  cairo_restore(cr);
}

void nav_to(cairo_t* cr) { half_diamond(cr, true); }
void nav_from(cairo_t* cr) { half_diamond(cr, false); }
void nav_flag(cairo_t* cr) {
  diamond_window(cr);
  stripes(cr, 0, 10, 31, 8);
}

void glide_slope_flag(cairo_t* cr) { stripes(cr, 1, 3, 28, 16); }
void glide_slope_plate(cairo_t* cr) {
  fill_rounded_rect(cr, 1, 2, 28, 18, 3, {222, 222, 214});
  text_centred(cr, "GS", 15, 11, {kSans, 11, Weight::bold}, kNearBlack);
}

constexpr Picture kPictures[] = {
    {9984, nav1_face},        {9985, course_bar},        {9987, nav_to},
    {9988, nav_from},         {9989, nav_flag},          {9991, glide_slope_flag},
    {9992, glide_slope_plate}, {9993, compass_card},     {9994, nav1_inner_face},
    {352, nav2_face},         {353, nav2_course_index},  {357, nav_from},
    {358, nav_flag},          {361, nav2_inner_face},    {12592, adf_face},
    {12593, adf_overlay},     {12594, adf_pointer},      {12597, adf_inner_face},
};

}  // namespace

std::span<const Picture> nav_pictures() { return kPictures; }

}  // namespace artgen
