// Radio navigation: the two course deviation indicators and the ADF, with the
// compass card they share.
#include <cmath>
#include <string>

#include "draw.h"
#include "nav/nav_geometry.h"
#include "nav/vor1_geometry.h"
#include "nav/vor2_geometry.h"
#include "pictures.h"

namespace artgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Every nav face is centred where its compass card turns; the inner face is
// the round area in which the card is seen.
namespace nav = veldan::geometry::nav;
constexpr Pt kNavCentre = pt(nav::kFaceCentre);
constexpr double kInnerFaceRadius = nav::kInnerFaceRadius;
constexpr Rgb kNavFace{26, 27, 30};

void nav_case(cairo_t* cr) {
  round_case(cr, {0, 0}, 2);
  round_instrument(cr, kNavCentre, kInnerFaceRadius, kNavFace);
}

void dot(cairo_t* cr, Pt at, double r = 2.6) { fill_circle(cr, at.x, at.y, r, kWhite); }

// The one ring a course bar reads zero at.
void centre_circle(cairo_t* cr, Pt at) {
  stroke_circle(cr, at.x, at.y, 6, kStrokeMinor, kWhite);
  dot(cr, at, 1.6);
}

// The course index and its reciprocal, in the gap between the card's
// graduation (its long marks shown from 99 out) and its figures: a triangle
// pointing out at the graduation on the axis x at the top, and one at the
// bottom. The top one is kIndexHeight tall with its point at kIndexTop.
constexpr double kIndexTop = 55, kIndexHeight = 7, kIndexHalfWidth = 5;
void course_index(cairo_t* cr, double x, double apex_y, double dir) {
  fill_polygon(cr, {{x, apex_y}, {x - kIndexHalfWidth, apex_y + dir * kIndexHeight}, {x + kIndexHalfWidth, apex_y + dir * kIndexHeight}},
               kAccent);
}
void reciprocal_index(cairo_t* cr, double x) { course_index(cr, x, 2 * kNavCentre.y - kIndexTop, -1); }

// Where the middle of a course bar held by `pivot_row` at value v crosses the
// horizontal row through the face's centre (the bar hangs from the top).
// For a bar that turns about a point at the left, where it crosses the
// vertical row through the centre instead.
Pt crossing(const Calibration& bar, double pivot_row, double v, Pt centre) {
  const double a = (bar.clock_at(v) - 90) * kPi / 180;
  const Pt u{std::cos(a), std::sin(a)};
  // The bitmap's rows above the pivot lie to the bar's left: along (sin, -cos).
  const double shift = pivot_row - veldan::geometry::vor1::kBarMiddle;
  const Pt p0{bar.position.x + shift * u.y, bar.position.y - shift * u.x};
  const double zero = (bar.clock_at(0) - 90) * kPi / 180;
  const bool hanging = std::abs(std::cos(zero)) < 0.5;
  const double t = hanging ? (centre.y - p0.y) / u.y : (centre.x - p0.x) / u.x;
  return {p0.x + t * u.x, p0.y + t * u.y};
}

// ---------------------------------------------------------------- nav 1
// The course bar hangs from the top and is read where it crosses the
// horizontal row of dots, on which the glide slope bar lies at zero; the
// glide slope bar turns about a point at the left and is read where it
// crosses the vertical row, on which the course bar lies at zero. Each dot
// stands where its bar's middle crosses the row at a fifth (course) or a
// half (glide slope) of full scale, so the outermost dots are full scale.
namespace v1 = veldan::geometry::vor1;
const Calibration kCourse1 = calibration(v1::kCoursePosition, v1::kCourseTable);
const Calibration kGlideSlope = calibration(v1::kGlideSlopePosition, v1::kGlideSlopeTable);
constexpr Pt kNav1Centre{v1::kCentreX, v1::kCentreY};

// The marks printed on the glass over the card: they are on the face and
// again on the card's window, which draws them over the card.
void nav1_markings(cairo_t* cr) {
  centre_circle(cr, kNav1Centre);
  for (int k = 1; k <= 5; ++k)
    for (int side : {-1, 1}) dot(cr, crossing(kCourse1, v1::kCoursePivot.y, side * k / 5.0, kNav1Centre));
  // The glide slope's one scale: dots on the vertical row.
  for (double v : {-1.0, -0.5, 0.5, 1.0}) dot(cr, crossing(kGlideSlope, v1::kGlideSlopePivot.y, v, kNav1Centre));
  course_index(cr, kNav1Centre.x, kIndexTop, 1);
  reciprocal_index(cr, kNav1Centre.x);
  // Inside the card's figures, clear of both rows of dots.
  legend(cr, "NAV", 116, 182, kCapLegend);
}

void nav1_face(cairo_t* cr) {
  nav_case(cr);
  nav1_markings(cr);
  knob(cr, 33.5, 263.5, 30, "OBS", kWhite);
}

// ---------------------------------------------------------------- nav 2
// Read as NAV 1 is: one row of dots through the face's centre, where the
// hanging course bar crosses it at each fifth of full scale either way, and
// the one ring where it crosses at zero. The course index at the top is its
// own picture (353), drawn over card and bar; the reciprocal at the bottom
// is on the glass.
namespace v2 = veldan::geometry::vor2;
const Calibration kCourse2 = calibration(v2::kCoursePosition, v2::kCourseTable);
constexpr Pt kNav2Centre{v2::kCoursePosition.x + (v2::kCoursePivot.y - v1::kBarMiddle), kNavCentre.y};

void nav2_markings(cairo_t* cr) {
  centre_circle(cr, kNav2Centre);
  for (int k = 1; k <= 5; ++k)
    for (int side : {-1, 1}) {
      const TablePoint& end = kCourse2.table()[side > 0 ? 0 : 2];
      dot(cr, crossing(kCourse2, v2::kCoursePivot.y, std::abs(end.value) * side * k / 5.0, kNav2Centre));
    }
  reciprocal_index(cr, kNav2Centre.x);
}

void nav2_face(cairo_t* cr) {
  nav_case(cr);
  nav2_markings(cr);
  knob(cr, 33.5, 263.5, 30, "OBS", kWhite);
}

// The course index as NAV 1 has it on its glass, in the index's own picture.
void nav2_course_index(cairo_t* cr) {
  const Pt at = pt(v2::kCourseIndex);
  course_index(cr, kNav2Centre.x - at.x, kIndexTop - at.y, 1);
}

// ---------------------------------------------------------------- ADF
// The marks on the glass are triangles in the accent colour, pointing in at
// the card from outside its graduation, so that they read apart from the
// card's own white marks; the bearing pointer's head reaches into the
// card's long marks.
void adf_marks(cairo_t* cr, bool with_bottom) {
  for (int a = 45; a < 360; a += 45) {
    if (a == 180 && !with_bottom) continue;
    fill_polygon(cr, {polar(kNavCentre.x, kNavCentre.y, 113, a), polar(kNavCentre.x, kNavCentre.y, 127, a - 2.4),
                      polar(kNavCentre.x, kNavCentre.y, 127, a + 2.4)},
                 kAccent);
  }
}

void adf_face(cairo_t* cr) {
  nav_case(cr);
  adf_marks(cr, true);
  knob(cr, 34.5, 263.5, 30, "HDG", kAccent);
}

// The lubber line ends where the card's graduation begins outside.
void adf_overlay(cairo_t* cr) {
  const double x = 150.5;
  fill_polygon(cr, {{x, 33}, {x - 7, 18}, {x + 7, 18}}, kAccent);
  line(cr, {x, 30}, {x, 40}, 3, kAccent);
  const double cy = 150.5;
  line(cr, {x, cy - 13}, {x, cy + 14}, 4, kAccent);
  line(cr, {x - 17, cy - 2}, {x + 17, cy - 2}, 4, kAccent);
  line(cr, {x - 7, cy + 12}, {x + 7, cy + 12}, 3, kAccent);
}

void adf_pointer(cairo_t* cr) {
  const double y = 7.5;
  line(cr, {3, y}, {152, y}, 3, kPointerYellow);
  fill_polygon(cr, {{150, y - 6.5}, {178.5, y}, {150, y + 6.5}}, kPointerYellow);
  for (double x : {4.0, 12.0})
    fill_polygon(cr, {{x, y - 5}, {x + 8, y - 1}, {x + 8, y + 1}, {x, y + 5}}, kPointerYellow);
  fill_circle(cr, 89.5, y, 4, kPointerYellow);
}

// ---------------------------------------------------------------- shared parts
// Shown enlarged by 1 / 0.95 (the radii below are the card's own). A card's
// long marks run from `long_inner` out to `tick_outer`, its short ones from
// `short_inner`, and its figures stand upright to the card's edge at
// `figures`.
void card(cairo_t* cr, double long_inner, double short_inner, double tick_outer, double figures) {
  const double c = 128;
  for (int a = 0; a < 360; a += 5) {
    if (a % 10 == 0)
      radial_mark(cr, c, c, a, long_inner, tick_outer, kStrokeMedium, kWhite);
    else
      radial_mark(cr, c, c, a, short_inner, tick_outer, kStrokeMinor, kWhite);
  }
  const char* labels[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
  for (int k = 0; k < 12; ++k) {
    const double a = 30.0 * k;
    const Pt p = polar(c, c, figures, a);
    const bool cardinal = k % 3 == 0;
    text_turned(cr, labels[k], p.x, p.y, a, legend_font(cardinal ? 13.0 : 10.0), kWhite);
  }
}

// The course indicators' card: its graduation ends just inside the inner
// face, its long marks reach in to just outside the course indexes (shown
// 88 to 95 from the centre), and its figures stand inside the indexes.
void compass_card(cairo_t* cr) { card(cr, 94, 111, 119, 73); }

// The ADF's card: its long marks reach in to where the bearing pointer's
// head (89.5 from the centre as shown) ends, and the whole graduation ends
// (shown 109.5 out) inside the marks on the glass.
void adf_card(cairo_t* cr) { card(cr, 84, 96, 104, 66); }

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

void nav1_inner_face(cairo_t* cr) { inner_face<nav1_markings>(cr, pt(nav::kVor1CardWindow)); }
void nav2_inner_face(cairo_t* cr) { inner_face<nav2_markings>(cr, pt(nav::kVor2CardWindow)); }
void adf_inner_face(cairo_t* cr) { inner_face<adf_window_marks>(cr, pt(nav::kAdfCardWindow)); }

// Four rows round row 5, the pivot row of both course bars, under a
// near-black outline row; the rows above are clear.
void course_bar(cairo_t* cr) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const Rgb rows[5] = {kNearBlack, {112, 114, 118}, {214, 216, 220}, {214, 216, 220}, {112, 114, 118}};
  const double top = v1::kBarMiddle - v1::kBarHalfWidth - 1;
  for (int k = 0; k < 5; ++k) fill_rect(cr, 0, top + k, 154, 1, rows[k]);
}

// The TO-FROM diamond fills the window's right part: the course bar at zero
// runs down its left part, over columns 9 to 13 of vor1's window.
constexpr double kDiamondX0 = 16, kDiamondX1 = 30.5, kDiamondMid = (kDiamondX0 + kDiamondX1) / 2;

void diamond_path(cairo_t* cr) {
  cairo_move_to(cr, kDiamondMid, 1);
  cairo_line_to(cr, kDiamondX1, 14);
  cairo_line_to(cr, kDiamondMid, 27);
  cairo_line_to(cr, kDiamondX0, 14);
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
  fill_rect(cr, kDiamondX0, upper ? 0 : 14, kDiamondX1 - kDiamondX0, 14, kWhite);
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
  stripes(cr, kDiamondX0 - 1, 10, kDiamondX1 - kDiamondX0 + 1.5, 8);
}

void glide_slope_flag(cairo_t* cr) { stripes(cr, 1, 3, 28, 16); }
void glide_slope_plate(cairo_t* cr) {
  fill_rounded_rect(cr, 1, 2, 28, 18, 3, {222, 222, 214});
  legend(cr, "GS", 15, 11, kCapLegend, kNearBlack);
}

constexpr Picture kPictures[] = {
    {9984, nav1_face},        {9985, course_bar},        {9987, nav_to},
    {9988, nav_from},         {9989, nav_flag},          {9991, glide_slope_flag},
    {9992, glide_slope_plate}, {9993, compass_card},     {9994, nav1_inner_face},
    {352, nav2_face},         {353, nav2_course_index},  {357, nav_from},
    {358, nav_flag},          {361, nav2_inner_face},    {12592, adf_face},
    {12596, adf_card},
    {12593, adf_overlay},     {12594, adf_pointer},      {12597, adf_inner_face},
};

}  // namespace

std::span<const Picture> nav_pictures() { return kPictures; }

}  // namespace artgen
