// Flight instruments: attitude indicator, altimeter, vertical speed
// indicator, turn coordinator and magnetic compass.
#include <cmath>
#include <cstdio>
#include <string>

#include "draw.h"
#include "pictures.h"

namespace artgen {
namespace {

// ---------------------------------------------------------------- attitude
// The case's dial is centred where the two sprites turn.
constexpr double kPi = 3.14159265358979323846;
constexpr Pt kAttitudeCentre{137, 134};
constexpr double kAttitudeDialRadius = 123;
constexpr double kRingWindowBottom = 13 + 206;

void attitude_index_triangle(cairo_t* cr, double cx, double apex_y) {
  fill_polygon(cr, {{cx, apex_y}, {cx - 7, apex_y - 12}, {cx + 7, apex_y - 12}}, kWhite);
}

void attitude_aircraft(cairo_t* cr, double cx, double cy, bool with_stand) {
  if (with_stand) {
    fill_polygon(cr, {{cx - 4, cy + 4}, {cx + 4, cy + 4}, {cx + 26, cy + 112}, {cx - 26, cy + 112}},
                 {92, 94, 98});
  }
  for (int side : {-1, 1}) {
    fill_polygon(cr,
                 {{cx + side * 20, cy - 2},
                  {cx + side * 66, cy - 2},
                  {cx + side * 66, cy + 3},
                  {cx + side * 24, cy + 3},
                  {cx + side * 16, cy + 10},
                  {cx + side * 12, cy + 7}},
                 kWhite);
  }
  fill_circle(cr, cx, cy, 4.5, kWhite);
}

void attitude_case(cairo_t* cr) {
  const auto [cx, cy] = kAttitudeCentre;
  square_case(cr, 1, 1, 298, 307, 26);
  for (Pt s : {Pt{18, 18}, Pt{282, 18}, Pt{18, 291}, Pt{282, 291}}) screw(cr, s.x, s.y, 8, 35);
  bezel_ring(cr, cx, cy, kAttitudeDialRadius, 133);
  face_disc(cr, cx, cy, kAttitudeDialRadius, {20, 21, 24});
  // A fixed plate closes the dial below the ring's window (case rows 13 to
  // 218), so the ring ends along its lit upper edge.
  cairo_save(cr);
  cairo_arc(cr, cx, cy, kAttitudeDialRadius, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, kRingWindowBottom, 300, 60);
  fill_gradient(cr, {0, kRingWindowBottom}, {0, kRingWindowBottom + 40}, {58, 60, 66}, {30, 31, 34});
  line(cr, {0, kRingWindowBottom + 0.75}, {300, kRingWindowBottom + 0.75}, 1.5, {96, 99, 106});
  cairo_restore(cr);
  attitude_aircraft(cr, cx, cy, true);
  attitude_index_triangle(cr, cx, cy - kAttitudeDialRadius + 14);
  knob(cr, cx, 286, 17, "", kWhite);
  text_centred(cr, "PULL TO CAGE", 234, 286, {kCondensed, 9, Weight::bold}, kWhite);
}

// Shown enlarged by 1 / 0.55 and moved 2 pixels per unit of pitch, so a
// unit is 1.1 pixels of the card. The long ladder lines (10 and 20) fall on
// whole pixels and are two pixels thick, the short ones (5 and 15) on half
// pixels and one pixel thick, so that all of them stay crisp.
void attitude_horizon_card(cairo_t* cr) {
  const double c = 128;
  fill_rect(cr, 0, 0, 256, 128, kSkyBlue);
  fill_rect(cr, 0, 128, 256, 128, kNearBlack);
  fill_rect(cr, 0, c - 1, 256, 2, kWhite);
  for (double a : {-60.0, -40.0, -20.0, 0.0, 20.0, 40.0, 60.0}) {
    const double t = std::tan(a * kPi / 180.0);
    line(cr, {c, c}, {c + 128 * t, 256}, 1.8, kWhite);
  }
  for (int unit = 5; unit <= 20; unit += 5) {
    const double y = c - 1.1 * unit;
    const bool long_line = unit % 10 == 0;
    const double half = long_line ? 16 : 8, thickness = long_line ? 2 : 1;
    fill_rect(cr, c - half, y - thickness / 2, 2 * half, thickness, kWhite);
  }
}

// Marks at 0 (a triangle pointing out at the case's index), 10, 20, 30, 60
// and 90 either side, on the ring's inner part: the case's fixed index sits
// above them, between radius 109 and 121 of the case.
void attitude_bank_ring(cairo_t* cr) {
  const double c = 128;
  fill_ring(cr, c, c, 78, 126, {30, 34, 42});
  stroke_circle(cr, c, c, 78.5, 1.5, {78, 84, 96});
  for (int side : {-1, 1}) {
    for (int a : {10, 20}) radial_mark(cr, c, c, side * a, 100, 112, 2.5, kWhite);
    for (int a : {30, 60}) radial_mark(cr, c, c, side * a, 90, 112, 4, kWhite);
    radial_mark(cr, c, c, side * 90, 96, 112, 4, kWhite);
  }
  fill_polygon(cr, {polar(c, c, 112, 0), polar(c, c, 90, -5.5), polar(c, c, 90, 5.5)}, kWhite);
}

// The windows through which card and ring are seen carry the case's fixed
// symbol, stand and index at the same places as on the case, so that they
// line up with it; a window placed at `origin` on the case sees the case's
// point p at p - origin.
void attitude_window(cairo_t* cr, Pt origin, double opening_radius) {
  const double cx = kAttitudeCentre.x - origin.x, cy = kAttitudeCentre.y - origin.y;
  window_picture(
      cr, [&](cairo_t* c) { cairo_arc(c, cx, cy, opening_radius, 0, 2 * kPi); },
      [&](cairo_t* c) {
        attitude_aircraft(c, cx, cy, true);
        attitude_index_triangle(c, cx, cy - kAttitudeDialRadius + 14);
      });
}

// The round opening of the case, inside the bank ring's hole and a little
// beyond it; the index triangle lies above this window.
void attitude_card_window(cairo_t* cr) { attitude_window(cr, {55, 53}, 80.5); }

// The ring's whole disc (radius 126 of the texture at scale 1.05).
void attitude_ring_window(cairo_t* cr) { attitude_window(cr, {16, 13}, 120.5); }

// ---------------------------------------------------------------- altimeter
constexpr Pt kAltimeterCentre{149, 150};
// The pressure window, in dial pixels; the window companion is the same shape
// placed at (229, 130).
constexpr Pt kPressureWindowOrigin{229, 130};
const std::vector<Pt> kPressureWindow{{1, 9}, {35, 1}, {35, 52}, {1, 44}};

std::vector<Pt> offset(const std::vector<Pt>& pts, Pt by) {
  std::vector<Pt> out;
  for (Pt p : pts) out.push_back({p.x + by.x, p.y + by.y});
  return out;
}

void altimeter_face(cairo_t* cr) {
  const auto [cx, cy] = kAltimeterCentre;
  bezel_ring(cr, cx, cy, 136, 149);
  face_disc(cr, cx, cy, 136, kFaceDark);
  for (int i = 0; i < 50; ++i) {
    const double a = i * 7.2;
    if (i % 5 == 0)
      radial_mark(cr, cx, cy, a, 115, 134, 3.5, kWhite);
    else
      radial_mark(cr, cx, cy, a, 125, 134, 1.6, kWhite);
  }
  // Numerals kept inside the pressure window's reach.
  for (int n = 0; n < 10; ++n) {
    const Pt p = polar(cx, cy, 80, n * 36.0);
    text_centred(cr, std::to_string(n), p.x, p.y, {kSans, 25, Weight::bold}, kWhite);
  }
  text_centred(cr, "ALTITUDE", cx, 108, {kSans, 11, Weight::bold}, kWhite);
  text_centred(cr, "100 FEET", cx, 180, {kCondensed, 8, Weight::bold}, kLightGrey);
  text_centred(cr, "1000 FEET", cx, 191, {kCondensed, 8, Weight::bold}, kLightGrey);
  text_centred(cr, "10000 FEET", cx, 202, {kCondensed, 8, Weight::bold}, kLightGrey);

  const std::vector<Pt> window = offset(kPressureWindow, kPressureWindowOrigin);
  fill_polygon(cr, offset(offset(kPressureWindow, {-1.5, 0}), kPressureWindowOrigin), kMidGrey);
  fill_polygon(cr, window, {6, 6, 7});
  // Reading index, pointing into the window along the line through the
  // scale's centre (154, 156).
  fill_polygon(cr, {{219, 151}, {229.5, 156}, {219, 161}}, kWhite);
  text_centred(cr, "IN.HG", 247, 196, {kCondensed, 7, Weight::bold}, kLightGrey);

  knob(cr, 37.5, 272.5, 31, "", kWhite);
  line(cr, {37.5, 250}, {37.5, 262}, 2, kWhite);
}

// The scale is shown shrunk by its texture scale (1.1) about the dial's
// centre, so its graduation sits at 1.1 times the window's radii (76 to 110).
void altimeter_pressure_scale(cairo_t* cr) {
  const double cx = 130.5, cy = 131;
  fill_ring(cr, cx, cy, 80, 123, {30, 30, 33});
  // One degree of arc per 0.01, clockwise from 28.1 at three o'clock.
  for (int k = 0; k <= 340; k += 2) {
    const double a = 90.0 + k;
    if (k % 10 == 0)
      radial_mark(cr, cx, cy, a, 106, 120, 2, kWhite);
    else if (k % 5 == 0)
      radial_mark(cr, cx, cy, a, 110, 120, 1.4, kWhite);
    else
      radial_mark(cr, cx, cy, a, 114, 120, 1.1, kLightGrey);
  }
  for (int k = 0; k <= 340; k += 10) {
    char label[8];
    std::snprintf(label, sizeof label, "%.1f", 28.1 + k / 100.0);
    const Pt p = polar(cx, cy, 95, 90.0 + k);
    text_turned(cr, label, p.x, p.y, k, {kCondensed, 10, Weight::bold}, kWhite);
  }
}

// Two colours only: the opening and what lies outside. The reading index is
// printed on the dial just left of the window.
void altimeter_pressure_window(cairo_t* cr) {
  window_picture(cr, [](cairo_t* c) {
    cairo_move_to(c, kPressureWindow[0].x, kPressureWindow[0].y);
    for (Pt p : kPressureWindow) cairo_line_to(c, p.x, p.y);
    cairo_close_path(c);
  });
}

void altimeter_ten_thousands(cairo_t* cr) {
  const double px = 17, py = 16;
  line(cr, {px, py}, {72, py}, 2.5, kWhite);
  fill_polygon(cr, {{68, py - 5}, {80, py}, {68, py + 5}}, kWhite);
  fill_circle(cr, px, py, 15, {210, 212, 214});
  fill_circle(cr, px, py, 11, {60, 62, 66});
  fill_circle(cr, px, py, 4, {210, 212, 214});
}

void altimeter_thousands(cairo_t* cr) {
  const double px = 15, py = 12;
  line(cr, {1, py}, {px, py}, 4, kWhite);
  fill_polygon(cr, {{px, py - 3}, {66, py - 3}, {66, py - 11}, {103, py}, {66, py + 11}, {66, py + 3},
                    {px, py + 3}},
               kWhite);
  fill_circle(cr, px, py, 6.5, {200, 202, 204});
}

void altimeter_hundreds(cairo_t* cr) {
  const double px = 50, py = 7;
  line(cr, {2, py}, {px, py}, 3, kWhite);
  fill_circle(cr, 12, py, 5.5, kWhite);
  fill_polygon(cr, {{px, py - 2.5}, {160, py - 1.2}, {173.5, py}, {160, py + 1.2}, {px, py + 2.5}},
               kWhite);
  fill_circle(cr, px, py, 6.5, {200, 202, 204});
  fill_circle(cr, px, py, 2, {60, 62, 66});
}

// ---------------------------------------------------------------- VSI
constexpr Pt kVsiPivot{155, 151};
struct TablePoint {
  int x, y;
  double value;
};
constexpr TablePoint kVsiTable[] = {{296, 168, -2000}, {244, 263, -1500}, {125, 294, -1000},
                                    {30, 234, -500},   {18, 150, 0},      {28, 65, 500},
                                    {122, 4, 1000},    {242, 35, 1500},   {295, 131, 2000}};

double unwrap_towards(double from, double to) {
  while (to - from > 180) to -= 360;
  while (to - from < -180) to += 360;
  return to;
}

void vsi_face(cairo_t* cr) {
  const auto [cx, cy] = kVsiPivot;
  face_disc(cr, 151, 151, 151, kFaceDark);
  stroke_circle(cr, 151, 151, 150, 2.5, {90, 92, 96});
  // Marks every 100, spaced along the calibration between its points.
  for (std::size_t i = 0; i + 1 < std::size(kVsiTable); ++i) {
    const TablePoint a = kVsiTable[i], b = kVsiTable[i + 1];
    const double aa = clock_of(cx, cy, a.x + 0.5, a.y + 0.5);
    const double ab = unwrap_towards(aa, clock_of(cx, cy, b.x + 0.5, b.y + 0.5));
    const double ra = distance(cx, cy, a.x + 0.5, a.y + 0.5);
    const double rb = distance(cx, cy, b.x + 0.5, b.y + 0.5);
    for (int s = 1; s < 5; ++s) {
      const double t = s / 5.0;
      const double r = ra + (rb - ra) * t;
      radial_mark(cr, cx, cy, aa + (ab - aa) * t, r - 11, r + 1, 2, kWhite);
    }
  }
  for (const TablePoint& p : kVsiTable) {
    const double r = distance(cx, cy, p.x + 0.5, p.y + 0.5);
    mark_through(cr, cx, cy, p.x, p.y, r - 22, 2.5, 4.5, kWhite);
    const int label = int(std::abs(p.value) / 100);
    const Pt at = polar(cx, cy, r - 40, clock_of(cx, cy, p.x + 0.5, p.y + 0.5));
    text_centred(cr, std::to_string(label), at.x, at.y, {kSans, 22, Weight::bold}, kWhite);
  }
  text_centred(cr, "UP", 78, 118, {kSans, 11, Weight::bold}, kWhite);
  fill_polygon(cr, {{64, 124}, {58, 112}, {52, 124}}, kWhite);
  text_centred(cr, "DOWN", 84, 184, {kSans, 11, Weight::bold}, kWhite);
  fill_polygon(cr, {{52, 178}, {58, 190}, {64, 178}}, kWhite);
  text_centred(cr, "VERTICAL SPEED", 158, 108, {kSans, 11, Weight::bold}, kWhite);
  text_centred(cr, "100 FEET PER MINUTE", 158, 196, {kCondensed, 9, Weight::bold}, kLightGrey);
}

void vsi_pointer(cairo_t* cr) {
  const double px = 62, py = 10;
  fill_polygon(cr, {{4, py - 2.5}, {px, py - 3}, {px, py + 3}, {4, py + 2.5}}, {70, 72, 76});
  fill_polygon(cr, {{px, py - 3.5}, {145, py - 2}, {158.5, py}, {145, py + 2}, {px, py + 3.5}},
               {236, 236, 230});
  fill_circle(cr, px, py, 5.5, {150, 152, 156});
  fill_circle(cr, px, py, 2, {60, 62, 66});
}

// ---------------------------------------------------------------- turn coordinator
constexpr Pt kTurnPivot{151, 147};
constexpr TablePoint kTurnTable[] = {
    {205, 76, -900}, {237, 110, -546}, {250, 147, 0}, {240, 178, 546}, {213, 220, 900}};

// The tube bends up towards its ends, about as steeply as the ball's path.
double tube_centre_y(double x) {
  const double d = x - 151.5;
  return 208.5 - d * d / 540.0;
}

void turn_face(cairo_t* cr) {
  const auto [cx, cy] = kTurnPivot;
  bezel_ring(cr, 151, 151, 138, 150);
  face_disc(cr, 151, 151, 138, kFaceDark);

  // Wing-tip marks: level and standard-rate turn on each side, and small
  // range marks where the symbol's travel is calibrated beyond them.
  auto dir_of = [&](const TablePoint& p) { return clock_of(cx, cy, p.x + 0.5, p.y + 0.5); };
  auto radius_of = [&](const TablePoint& p) { return distance(cx, cy, p.x + 0.5, p.y + 0.5); };
  const TablePoint& level = kTurnTable[2];
  const TablePoint& right_turn = kTurnTable[3];
  const TablePoint& left_turn = kTurnTable[1];  // the right wing's end of a left turn
  // Level marks: bars just under the wings' line, from the wing tips outward.
  const double level_reach = radius_of(level) - 5;
  fill_rect(cr, cx + level_reach, level.y - 2, 32, 9, kWhite);
  fill_rect(cr, cx - level_reach - 32, level.y - 2, 32, 9, kWhite);
  radial_mark(cr, cx, cy, dir_of(right_turn), radius_of(right_turn) - 5,
              radius_of(right_turn) + 27, 6, kWhite);
  radial_mark(cr, cx, cy, dir_of(left_turn) + 180, radius_of(left_turn) - 5,
              radius_of(left_turn) + 27, 6, kWhite);
  for (const TablePoint& p : {kTurnTable[0], kTurnTable[1], kTurnTable[4]}) {
    for (double dir : {dir_of(p), 360.0 - dir_of(p)})
      radial_mark(cr, cx, cy, dir, radius_of(p) - 3, radius_of(p) + 6, 3, kLightGrey);
  }
  text_centred(cr, "L", 62, 214, {kSans, 16, Weight::bold}, kWhite);
  text_centred(cr, "R", 240, 214, {kSans, 16, Weight::bold}, kWhite);

  text_centred(cr, "D.C.", 151, 36, {kSans, 9, Weight::bold}, kLightGrey);
  text_centred(cr, "ELEC.", 151, 47, {kSans, 9, Weight::bold}, kLightGrey);
  text_centred(cr, "TURN COORDINATOR", 151, 68, {kSans, 11, Weight::bold}, kWhite);
  text_centred(cr, "2 MIN.", 151, 240, {kSans, 11, Weight::bold}, kWhite);
  text_centred(cr, "NO PITCH", 151, 256, {kCondensed, 8, Weight::bold}, kLightGrey);
  text_centred(cr, "INFORMATION", 151, 266, {kCondensed, 8, Weight::bold}, kLightGrey);

  // The inclinometer tube, curved along the ball's path.
  cairo_save(cr);
  cairo_move_to(cr, 92, tube_centre_y(92) - 16);
  for (double x = 92; x <= 211; x += 1) cairo_line_to(cr, x, tube_centre_y(x) - 16);
  for (double x = 211; x >= 92; x -= 1) cairo_line_to(cr, x, tube_centre_y(x) + 16);
  cairo_close_path(cr);
  cairo_pattern_t* glass = cairo_pattern_create_linear(0, 192, 0, 225);
  cairo_pattern_add_color_stop_rgb(glass, 0.0, 0.78, 0.80, 0.82);
  cairo_pattern_add_color_stop_rgb(glass, 0.5, 0.58, 0.60, 0.63);
  cairo_pattern_add_color_stop_rgb(glass, 1.0, 0.40, 0.42, 0.45);
  cairo_set_source(cr, glass);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(glass);
  set_colour(cr, {70, 72, 76});
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  for (double x : {136.5, 166.5})
    line(cr, {x, tube_centre_y(x) - 16}, {x, tube_centre_y(x) + 16}, 2, kWhite);

  // Recess of the flag window.
  fill_rect(cr, 217, 118, 27, 33, {80, 82, 86});
  fill_rect(cr, 219, 120, 23, 29, {10, 10, 11});
}

void turn_ball(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 13.5, 18.5);
  cairo_scale(cr, 12.5, 15.5);
  cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979);
  cairo_restore(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(9, 13, 1, 13.5, 18.5, 15);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.45, 0.45, 0.47);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.08, 0.08, 0.09);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void turn_flag_window(cairo_t* cr) {
  fill_rect(cr, 0, 0, 25, 31, {80, 82, 86});
  fill_rect(cr, 2, 2, 21, 27, {10, 10, 11});
}

void turn_flag_off(cairo_t* cr) {
  turn_flag_window(cr);
  fill_rect(cr, 3, 4, 19, 23, kRed);
  text_turned(cr, "OFF", 12.5, 15.5, -90, {kSans, 8, Weight::bold}, kWhite);
}

void turn_symbol(cairo_t* cr) {
  const double px = 97, py = 37;
  // Wings along +x (right) and -x from the root.
  fill_polygon(cr, {{px, py - 4}, {194.5, py - 1.5}, {195.5, py + 1}, {px, py + 4},
                    {0.5, py + 1}, {1.5, py - 1.5}},
               kWhite);
  // Fin and tailplane.
  fill_polygon(cr, {{px - 3, py}, {px - 1.5, 5}, {px + 1.5, 5}, {px + 3, py}}, kWhite);
  line(cr, {px - 22, 24}, {px + 22, 24}, 3, kWhite);
  fill_circle(cr, px, py, 7, kWhite);
  fill_circle(cr, px, py, 2.5, {90, 92, 96});
}

// ---------------------------------------------------------------- compass
void compass_housing(cairo_t* cr) {
  const double cx = 59, cy = 62;
  cairo_save(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - 20, cy - 25, 5, cx, cy, 60);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.30, 0.30, 0.32);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.10, 0.10, 0.11);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, 58.5, 0, 2 * 3.14159265358979);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
  for (int k = 0; k < 8; ++k) {
    const Pt s = polar(cx, cy, 53, 22.5 + 45 * k);
    screw(cr, s.x, s.y, 3.5, 30 + 20 * k);
  }
  fill_rounded_rect(cr, 20.5, 27.5, 77, 57, 8, {90, 92, 96});
  fill_rounded_rect(cr, 22, 29, 75, 54, 7, kNearBlack);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  fill_rect(cr, 58, 29, 3, 54, kWhite);
  cairo_restore(cr);
  text_centred(cr, "COMPASS", cx, 96, {kCondensed, 7, Weight::bold}, kLightGrey);
}

void compass_strip(cairo_t* cr) {
  constexpr double kFirstNorth = 37, kPxPerDegree = 1.6;
  fill_rect(cr, 0, 0, 651, 30, {12, 12, 14});
  for (int deg = -20; deg <= 380; deg += 5) {
    const double x = kFirstNorth + deg * kPxPerDegree;
    if (x < 0 || x > 650) continue;
    if (deg % 10 == 0)
      fill_rect(cr, x - 0.5, 20, 2, 10, kWhite);
    else
      fill_rect(cr, x, 24, 1, 6, kWhite);
  }
  const char* labels[] = {"N", "33", "30", "W", "24", "21", "S", "15", "12", "E", "6", "3", "N"};
  for (int k = 0; k < 13; ++k) {
    const double x = kFirstNorth + k * 30 * kPxPerDegree + 0.5;
    const bool cardinal = k % 3 == 0;
    text_centred(cr, labels[k], x, 10, {kSans, cardinal ? 13.0 : 11.0, Weight::bold}, kWhite);
  }
}

// The whole window is the opening; the lubber line over column 37 is the
// housing's, at x 58 to 60.
void compass_strip_window(cairo_t* cr) {
  window_picture(
      cr, [](cairo_t* c) { cairo_rectangle(c, 0, 0, 75, 30); },
      [](cairo_t* c) {
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        fill_rect(c, 36, 0, 3, 30, kWhite);
      });
}

constexpr Picture kPictures[] = {
    {4096, attitude_case},
    {4352, attitude_horizon_card},
    {4353, attitude_card_window},
    {4608, attitude_bank_ring},
    {4609, attitude_ring_window},
    {304, altimeter_face},
    {305, altimeter_ten_thousands},
    {306, altimeter_thousands},
    {307, altimeter_hundreds},
    {309, altimeter_pressure_scale},
    {310, altimeter_pressure_window},
    {256, vsi_face},
    {257, vsi_pointer},
    {337, turn_face},
    {338, turn_ball},
    {339, turn_flag_window},
    {340, turn_flag_off},
    {341, turn_symbol},
    {9216, compass_housing},
    {9472, compass_strip},
    {9473, compass_strip_window},
};

}  // namespace

std::span<const Picture> flight_pictures() { return kPictures; }

}  // namespace artgen
