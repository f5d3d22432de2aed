// Flight instruments: attitude indicator, altimeter, vertical speed
// indicator, turn coordinator and magnetic compass.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "draw.h"
#include "flight/altimeter_geometry.h"
#include "flight/attitude_geometry.h"
#include "flight/compass_geometry.h"
#include "flight/turn_coordinator_geometry.h"
#include "flight/vsi_geometry.h"
#include "pictures.h"

namespace artgen {
namespace {

// ---------------------------------------------------------------- attitude
// The case's dial is centred where the two sprites turn.
constexpr double kPi = 3.14159265358979323846;
namespace att = veldan::geometry::attitude;
constexpr Pt kAttitudeCentre = pt(att::kDialCentre);
constexpr double kAttitudeDialRadius = 121;
constexpr double kRingWindowBottom = 13 + 206;

void attitude_index_triangle(cairo_t* cr, double cx, double apex_y) {
  fill_polygon(cr, {{cx, apex_y}, {cx - 7, apex_y - 12}, {cx + 7, apex_y - 12}}, kWhite);
}

// White wings and centre dot, each edged in grey so that they stand out
// from the horizon's white line when they lie on it.
void attitude_aircraft(cairo_t* cr, double cx, double cy, bool with_stand) {
  if (with_stand) {
    fill_polygon(cr, {{cx - 4, cy + 4}, {cx + 4, cy + 4}, {cx + 26, cy + 112}, {cx - 26, cy + 112}},
                 {92, 94, 98});
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int side : {-1, 1}) {
      const std::vector<Pt> wing{{cx + side * 20, cy - 2},  {cx + side * 66, cy - 2},
                                 {cx + side * 66, cy + 3},  {cx + side * 24, cy + 3},
                                 {cx + side * 16, cy + 10}, {cx + side * 12, cy + 7}};
      fill_polygon(cr, wing, kWhite);
      if (pass == 0) {
        set_colour(cr, kMidGrey);
        cairo_set_line_width(cr, 4);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_move_to(cr, wing[0].x, wing[0].y);
        for (Pt p : wing) cairo_line_to(cr, p.x, p.y);
        cairo_close_path(cr);
        cairo_stroke(cr);
      }
    }
    fill_circle(cr, cx, cy, pass == 0 ? 6.5 : 4.5, pass == 0 ? kMidGrey : kWhite);
  }
}

// The case fills the picture's width, as every round instrument's case on
// the panel's grid is as wide as the others; the sprites fix the dial's
// centre left of the case's middle, and the caging knob with its legend
// stands in the wider corner at the lower right.
constexpr double kAttitudeCaseWidth = kRoundCaseSize;
constexpr Pt kCageKnob{268, 268};

void attitude_case(cairo_t* cr) {
  const auto [cx, cy] = kAttitudeCentre;
  round_case(cr, {0, 0}, 3);
  // The bezel is narrower here: the sprites' centre stands 134 rows down,
  // so the family's bezel would touch the case's top edge.
  round_instrument(cr, kAttitudeCentre, kAttitudeDialRadius, {20, 21, 24}, 9);
  // A fixed plate closes the dial below the ring's window (case rows 13 to
  // 218), so the ring ends along its lit upper edge.
  cairo_save(cr);
  cairo_arc(cr, cx, cy, kAttitudeDialRadius, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, kRingWindowBottom, kAttitudeCaseWidth, 60);
  fill_gradient(cr, {0, kRingWindowBottom}, {0, kRingWindowBottom + 40}, {58, 60, 66}, {30, 31, 34});
  line(cr, {0, kRingWindowBottom + 0.75}, {kAttitudeCaseWidth, kRingWindowBottom + 0.75}, 1.5, {96, 99, 106});
  cairo_restore(cr);
  attitude_aircraft(cr, cx, cy, true);
  attitude_index_triangle(cr, cx, cy - kAttitudeDialRadius + 12);
  knob(cr, kCageKnob.x, kCageKnob.y, 18, "", kWhite);
  legend(cr, "PULL TO CAGE", 210, 286, kCapLegend, kWhite);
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
// The hole, through which the card is seen, is cut with a hard edge inside
// the ring's lit rim, so that no half-dark pixel of its edge shows as a
// jagged ring round the sky.
void attitude_bank_ring(cairo_t* cr) {
  const double c = 128;
  fill_circle(cr, c, c, 126, {30, 34, 42});
  stroke_circle(cr, c, c, 79, 2, {78, 84, 96});
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  fill_circle(cr, c, c, 78.5, kClear);
  cairo_restore(cr);
  for (int side : {-1, 1}) {
    for (int a : {10, 20}) radial_mark(cr, c, c, side * a, 100, 112, kStrokeMedium, kWhite);
    for (int a : {30, 60}) radial_mark(cr, c, c, side * a, 90, 112, kStrokeMajor, kWhite);
    radial_mark(cr, c, c, side * 90, 96, 112, kStrokeMajor, kWhite);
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
        attitude_index_triangle(c, cx, cy - kAttitudeDialRadius + 12);
      });
}

// The round opening of the case, inside the bank ring's hole and a little
// beyond it; the index triangle lies above this window.
void attitude_card_window(cairo_t* cr) { attitude_window(cr, pt(att::kCardWindow), 80.5); }

// The ring's whole disc (radius 126 of the texture at scale 1.05).
void attitude_ring_window(cairo_t* cr) { attitude_window(cr, pt(att::kRingWindow), 120.5); }

// ---------------------------------------------------------------- altimeter
// The three pointers share one table and turn about (149, 150): the
// hundreds pointer reads the graduation at its tip, the thousands pointer
// the numerals' inner edge, and the ten-thousands pointer, a thin needle
// with a triangle at its tip as the picture's size allows, points at the
// numerals from inside.
namespace alt = veldan::geometry::altimeter;
const Calibration kAltimeter = calibration(alt::kPointerPosition, alt::kPointerTable);
constexpr double kAltimeterFace = 128;
constexpr double kNumeralInner = 89;       // the thousands pointer's tip is 88.5 long
constexpr double kMajorInner = 106, kMinorInner = 115, kGraduationOuter = 126;
// The pressure window, in the pixels of its companion placed at (229, 130).
constexpr Pt kPressureWindowOrigin = pt(alt::kPressureWindow);
constexpr double kWindowX0 = 1, kWindowY0 = 9, kWindowX1 = 35, kWindowY1 = 44;

// Whether a mark from r0 to r1 in a dial direction comes within three
// pixels of the pressure window's frame.
bool near_pressure_window(double clock, double r0, double r1) {
  const double x0 = kPressureWindowOrigin.x + kWindowX0 - 5, y0 = kPressureWindowOrigin.y + kWindowY0 - 5;
  const double x1 = kPressureWindowOrigin.x + kWindowX1 + 5, y1 = kPressureWindowOrigin.y + kWindowY1 + 5;
  const Pt c = kAltimeter.position;
  for (double r = r0; r <= r1; r += 0.5) {
    const Pt p = polar(c.x, c.y, r, clock);
    if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) return true;
  }
  return false;
}

void altimeter_face(cairo_t* cr) {
  const Pt c = kAltimeter.position;
  round_case(cr, {0, 0}, 2);
  round_instrument(cr, c, kAltimeterFace);
  // No mark runs under the pressure window's frame or within three pixels
  // of it.
  for (int k = 0; k < 50; ++k) {
    const bool major = k % 5 == 0;
    const double inner = major ? kMajorInner : kMinorInner;
    if (near_pressure_window(kAltimeter.clock_at(20.0 * k), inner, kGraduationOuter)) continue;
    tick(cr, kAltimeter, 20.0 * k, inner, kGraduationOuter, major ? kStrokeMajor : kStrokeMinor, kWhite);
  }
  for (int n = 0; n < 10; ++n) {
    const std::string s = std::to_string(n);
    const auto [w, h] = legend_size(cr, s, kCapNumeral);
    const double clock = kAltimeter.clock_at(100.0 * n) * kPi / 180;
    // The glyph's nearest point to the centre on the numerals' inner circle.
    const double half = std::abs(std::cos(clock)) * h / 2 + std::abs(std::sin(clock)) * w / 2;
    const Pt p = kAltimeter.at(100.0 * n, kNumeralInner + half);
    legend(cr, s, p.x, p.y, kCapNumeral);
  }
  // The one mark the ten-thousands pointer's tip reads (63.5 from the
  // centre): its zero, under the 0.
  fill_polygon(cr, {kAltimeter.at(0, 57), polar(c.x, c.y, 65, kAltimeter.clock_at(0) - 3.5),
                    polar(c.x, c.y, 65, kAltimeter.clock_at(0) + 3.5)},
               kWhite);
  legend(cr, "ALTITUDE", c.x, 118, kCapLegend);
  legend(cr, "100 FEET", c.x, 174, kCapLegend, kLightGrey);
  legend(cr, "1000 FEET", c.x, 186, kCapLegend, kLightGrey);
  legend(cr, "10000 FEET", c.x, 198, kCapLegend, kLightGrey);

  // The pressure window, framed on all four sides, with its reading index
  // pointing in along the line through the scale's centre (154, 156).
  const double x0 = kPressureWindowOrigin.x + kWindowX0, y0 = kPressureWindowOrigin.y + kWindowY0;
  const double x1 = kPressureWindowOrigin.x + kWindowX1, y1 = kPressureWindowOrigin.y + kWindowY1;
  fill_rect(cr, x0 - 2, y0 - 2, x1 - x0 + 4, y1 - y0 + 4, kMidGrey);
  fill_rect(cr, x0, y0, x1 - x0, y1 - y0, {6, 6, 7});
  fill_polygon(cr, {{219, 151}, {229.5, 156}, {219, 161}}, kWhite);
  legend(cr, "IN. HG", 210, 175, kCapLegend, kLightGrey);

  // Inside the case, over the knob's mouse box.
  knob(cr, 38, 273, 26, "", kWhite);
  line(cr, {38, 253}, {38, 264}, 2, kWhite);
}

// The scale is shown shrunk by its texture scale (1.1) about the dial's
// centre. Its graduation keeps to the window's outer part (shown 100 to 109
// from the scale's centre), and its figures are as large as the window
// leaves room for: 10 pixels tall as shown, narrowed to run out along their
// major mark from just inside the window's edge (76 from the centre) to just
// inside the graduation.
constexpr double kPressureTextureScale = alt::kPressureTextureScale;
void altimeter_pressure_scale(cairo_t* cr) {
  const double cx = 130.5, cy = 131;
  fill_ring(cr, cx, cy, 80, 123, {30, 30, 33});
  // One degree of arc per 0.01, clockwise from 28.1 at three o'clock.
  for (int k = 0; k <= 340; k += 2) {
    const double a = 90.0 + k;
    if (k % 10 == 0)
      radial_mark(cr, cx, cy, a, 110, 121, 2, kWhite);
    else if (k % 5 == 0)
      radial_mark(cr, cx, cy, a, 113, 121, 1.4, kWhite);
    else
      radial_mark(cr, cx, cy, a, 116, 121, 1.1, kLightGrey);
  }
  const double cap = 10.0 * kPressureTextureScale;
  const double r_in = 79.0 * kPressureTextureScale, r_out = 108;
  for (int k = 0; k <= 340; k += 10) {
    char label[8];
    std::snprintf(label, sizeof label, "%.1f", 28.1 + k / 100.0);
    const double natural = legend_size(cr, label, cap).first;
    const double narrow = std::min(1.0, (r_out - r_in) / natural);
    const Pt p = polar(cx, cy, r_out - natural * narrow / 2, 90.0 + k);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, k * kPi / 180);
    cairo_scale(cr, narrow, 1);
    text_centred(cr, label, 0, 0, legend_font(cap), kWhite);
    cairo_restore(cr);
  }
}

// Two colours only: the opening and what lies outside. The reading index is
// printed on the dial just left of the window.
void altimeter_pressure_window(cairo_t* cr) {
  window_picture(cr, [](cairo_t* c) {
    cairo_rectangle(c, kWindowX0, kWindowY0, kWindowX1 - kWindowX0, kWindowY1 - kWindowY0);
  });
}

// A thin needle to the picture's end with a broad triangle at its tip, over
// a disc at the hub under the other two pointers' hubs.
void altimeter_ten_thousands(cairo_t* cr) {
  hard_edged(cr, [](cairo_t* c) {
    const auto [px, py] = pt(alt::kTenThousandsHub);
    line(c, {px, py}, {62, py}, 2, kWhite);
    fill_polygon(c, {{58, py - 7.5}, {80.5, py}, {58, py + 7.5}}, kWhite);
    fill_circle(c, px, py, 11, {210, 212, 214});
    fill_circle(c, px, py, 8, {60, 62, 66});
  });
}

// A broad arrow whose point stops at the numerals' inner edge.
void altimeter_thousands(cairo_t* cr) {
  hard_edged(cr, [](cairo_t* c) {
    const auto [px, py] = pt(alt::kThousandsHub);
    line(c, {1, py}, {px, py}, 4, kWhite);
    // The point blunted to whole pixels at the picture's end, where it is read.
    fill_polygon(c, {{px, py - 3}, {70, py - 3}, {70, py - 10}, {104, py - 1.5}, {104, py + 1.5}, {70, py + 10},
                     {70, py + 3}, {px, py + 3}},
                 kWhite);
    fill_circle(c, px, py, 6.5, {200, 202, 204});
  });
}

void altimeter_hundreds(cairo_t* cr) {
  hard_edged(cr, [](cairo_t* c) {
    const auto [px, py] = pt(alt::kHundredsHub);
    line(c, {2, py}, {px, py}, 3, kWhite);
    fill_circle(c, 12, py, 5.5, kWhite);
    fill_polygon(c, {{px, py - 2.5}, {160, py - 1.2}, {173.5, py}, {160, py + 1.2}, {px, py + 2.5}}, kWhite);
    fill_circle(c, px, py, 6.5, {200, 202, 204});
    fill_circle(c, px, py, 2, {60, 62, 66});
  });
}

// ---------------------------------------------------------------- VSI
// The dial is centred on the pointer's pivot and graduated where the
// pointer's tip (96.5 from the pivot) reaches; the numerals stand outside
// the graduation.
namespace vsi = veldan::geometry::vsi;
const Calibration kVsi = calibration(vsi::kPointerPosition, vsi::kPointerTable);

void vsi_face(cairo_t* cr) {
  const Pt c = kVsi.position;
  round_case(cr, {2, 1});
  round_instrument(cr, c, 128);
  for (int v = -2000; v <= 2000; v += 100) {
    const bool major = v % 500 == 0;
    tick(cr, kVsi, v, major ? 84 : 91, 100, major ? kStrokeMajor : kStrokeMinor, kWhite);
  }
  for (int v = -1500; v < 2000; v += 500) {
    const Pt p = kVsi.at(v, v == 0 ? 111 : 114);
    legend(cr, std::to_string(std::abs(v) / 100), p.x, p.y, kCapNumeral);
  }
  // One 20 at three o'clock, between the two marks it stands for.
  const double twenty = (std::fmod(kVsi.clock_at(2000), 360) + std::fmod(kVsi.clock_at(-2000), 360)) / 2;
  const Pt p20 = polar(c.x, c.y, 114, twenty);
  legend(cr, "20", p20.x, p20.y, kCapNumeral);
  // UP and DOWN each after its arrow, the same space apart.
  auto arrowed = [&](const char* text, double y, bool up) {
    const double x0 = 83, x1 = 93, tip = up ? y - 4.5 : y + 4.5, base = up ? y + 4.5 : y - 4.5;
    fill_polygon(cr, {{x0, base}, {(x0 + x1) / 2, tip}, {x1, base}}, kWhite);
    const double w = legend_size(cr, text, kCapLegend).first;
    legend(cr, text, x1 + 4 + w / 2, y, kCapLegend);
  };
  arrowed("UP", 129, true);
  arrowed("DOWN", 173, false);
  legend(cr, "VERTICAL SPEED", c.x + 8, 112, kCapLegend);
  legend(cr, "100 FEET PER MINUTE", c.x + 8, 192, kCapLegend, kLightGrey);
}

// A light blade, and behind the hub a short dark counterweight ending in a
// disc, which no one takes for a second pointer.
void vsi_pointer(cairo_t* cr) {
  hard_edged(cr, [](cairo_t* c) {
    const auto [px, py] = pt(vsi::kPointerHub);
    fill_polygon(c, {{px - 16, py - 2.5}, {px, py - 3}, {px, py + 3}, {px - 16, py + 2.5}}, {70, 72, 76});
    fill_circle(c, px - 18, py, 5, {70, 72, 76});
    fill_polygon(c, {{px, py - 3.5}, {145, py - 2}, {158.5, py}, {145, py + 2}, {px, py + 3.5}}, {236, 236, 230});
    fill_circle(c, px, py, 5.5, {150, 152, 156});
    fill_circle(c, px, py, 2, {60, 62, 66});
  });
}

// ---------------------------------------------------------------- turn coordinator
// The symbol is read by its wing tips (kRightTip and kLeftTip from the
// pivot): the right tip lies in a table point's direction, the left tip
// opposite it. Marks stand where a wing tip comes down, from just beyond the
// tip outward, so that no wing ever lies over one: level either side, the
// standard-rate turn either side (right wing down at +546, left wing down at
// -546); nothing else stands beside the wings.
namespace turn = veldan::geometry::turn;
const Calibration kTurn = calibration(turn::kSymbolPosition, turn::kSymbolTable);
constexpr double kTurnFace = 128;
constexpr double kMarkOuter = 124;

// The ball's centre at rest, and the tube's centre line: the ball's V path
// (rising kBallRise per kBallAcross across) with its point rounded off.
constexpr double kBallX = turn::kBallRest.x + turn::kBallHalfWidth + 1;
constexpr double kBallY = turn::kBallRest.y + turn::kBallHalfHeight + 3;
constexpr double kTubeHalf = 17;
// The tube's rounded ends are centred where the ball's centre stands at full
// slip, a pixel and a half wider than the ball.
constexpr double kTubeReach = turn::kSlipRange * turn::kBallAcross;
constexpr double kTubeEnd = turn::kBallHalfWidth + 1.5;
double tube_centre_y(double x) {
  const double d = x - kBallX, round = 3;
  return kBallY - (std::sqrt(d * d + round * round) - round) * turn::kBallRise / turn::kBallAcross;
}

// A mark in the direction of a wing tip, from just beyond the tip out to r1:
// the right tip's for `value`, or the left tip's (opposite) when `left`.
void wing_mark(cairo_t* cr, double value, bool left, double r1, double width, Rgb c) {
  const double clock = kTurn.clock_at(value) + (left ? 180 : 0);
  const double tip = left ? turn::kLeftTip : turn::kRightTip;
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  radial_mark(cr, kTurn.position.x, kTurn.position.y, clock, tip + 1.0, r1, width, c);
  cairo_restore(cr);
}

// The recess of the flag window, in the pixels of the window's icon: above
// the level wing, clear of it by some pixels.
constexpr double kFlagX0 = 3, kFlagY0 = 3, kFlagX1 = 24, kFlagY1 = 22;

void turn_face(cairo_t* cr) {
  const auto [cx, cy] = kTurn.position;
  round_case(cr, {1, 0});
  round_instrument(cr, kTurn.position, kTurnFace);

  // Narrower than the wings, which stand out from them.
  for (bool left : {false, true}) wing_mark(cr, 0, left, kMarkOuter, kStrokeMajor, kWhite);
  wing_mark(cr, turn::kStandardRate, false, kMarkOuter, kStrokeMajor, kWhite);
  wing_mark(cr, -turn::kStandardRate, true, kMarkOuter, kStrokeMajor, kWhite);
  // The letters stand where the wing tips come down at the ends of the
  // symbol's travel (+900 right, -900 left), just beyond them, below the
  // turn marks and outside the tube's ends: they mark how far the symbol
  // goes.
  for (bool left : {true, false}) {
    const char* letter = left ? "L" : "R";
    const double clock = kTurn.clock_at(left ? -900 : 900) + (left ? 180 : 0);
    const double tip = left ? turn::kLeftTip : turn::kRightTip;
    const auto [w, h] = legend_size(cr, letter, 13);
    const double a = (clock - 90) * kPi / 180;
    const double half = std::abs(std::cos(a)) * w / 2 + std::abs(std::sin(a)) * h / 2;
    const Pt p = polar(kTurn.position.x, kTurn.position.y, tip + 1.5 + half, clock);
    // The L's ink nearest its tip is its stem, at the glyph's left: the
    // letter stands so that its stem's top meets the tip's line.
    const double stem = left ? w / 2 + 1 : 0;
    legend(cr, letter, p.x + stem, p.y - (left ? 4 : 0), 13);
  }

  // Under the tube, high enough for the last line to stand inside the face.
  legend(cr, "D.C. ELEC.", cx, 36, kCapLegend, kLightGrey);
  legend(cr, "TURN COORDINATOR", cx, 60, kCapLegend);
  legend(cr, "2 MIN.", cx, 237, kCapLegend);
  legend(cr, "NO PITCH", cx, 249, kCapLegend, kLightGrey);
  legend(cr, "INFORMATION", cx, 260, kCapLegend, kLightGrey);

  // The inclinometer tube along the ball's path, as long as its travel,
  // with rounded ends.
  const double x0 = kBallX - kTubeReach, x1 = kBallX + kTubeReach;
  cairo_save(cr);
  cairo_new_path(cr);
  for (double x = x0; x <= x1 + 1e-9; x += 0.5) cairo_line_to(cr, x, tube_centre_y(x) - kTubeHalf);
  auto end = [&](double x, double from, double to) {
    cairo_save(cr);
    cairo_translate(cr, x, tube_centre_y(x));
    cairo_scale(cr, kTubeEnd, kTubeHalf);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
  };
  end(x1, -kPi / 2, kPi / 2);
  for (double x = x1; x >= x0 - 1e-9; x -= 0.5) cairo_line_to(cr, x, tube_centre_y(x) + kTubeHalf);
  end(x0, kPi / 2, 3 * kPi / 2);
  cairo_close_path(cr);
  cairo_pattern_t* glass = cairo_pattern_create_linear(0, kBallY - 24, 0, kBallY + 17);
  cairo_pattern_add_color_stop_rgb(glass, 0.0, 0.62, 0.64, 0.66);
  cairo_pattern_add_color_stop_rgb(glass, 0.5, 0.46, 0.48, 0.51);
  cairo_pattern_add_color_stop_rgb(glass, 1.0, 0.32, 0.34, 0.37);
  cairo_set_source(cr, glass);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(glass);
  set_colour(cr, {70, 72, 76});
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  for (double x : {kBallX - 15, kBallX + 15})
    line(cr, {x, tube_centre_y(x) - kTubeHalf}, {x, tube_centre_y(x) + kTubeHalf}, 2, kWhite);
}

void turn_ball(cairo_t* cr) {
  const double bx = turn::kBallHalfWidth + 1, by = turn::kBallHalfHeight + 3;
  cairo_save(cr);
  cairo_translate(cr, bx, by);
  cairo_scale(cr, turn::kBallHalfWidth, turn::kBallHalfHeight);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(bx - 4.5, by - 5.5, 1, bx, by, 15);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.45, 0.45, 0.47);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.08, 0.08, 0.09);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// With power the flag stands out of sight and its window shows nothing: the
// empty window is pure black, and the face beneath has no box.
void turn_flag_window(cairo_t*) {}

// Without power the flag drops into view in its framed window.
void turn_flag_off(cairo_t* cr) {
  fill_rect(cr, kFlagX0 - 1, kFlagY0 - 1, kFlagX1 - kFlagX0 + 2, kFlagY1 - kFlagY0 + 2, {80, 82, 86});
  fill_rect(cr, kFlagX0 + 1, kFlagY0 + 1, kFlagX1 - kFlagX0 - 2, kFlagY1 - kFlagY0 - 2, {10, 10, 11});
  fill_rect(cr, kFlagX0 + 2, kFlagY0 + 2, kFlagX1 - kFlagX0 - 4, kFlagY1 - kFlagY0 - 4, kRed);
  legend(cr, "OFF", (kFlagX0 + kFlagX1) / 2, (kFlagY0 + kFlagY1) / 2, kCapSmall, kWhite);
}

// White wings edged above and below in dark grey, so that they read apart
// from the plain white marks beyond their tips; they taper no more than the
// OFF flag's window above the right wing allows. The tips end where the
// wings are read (kRightTip and kLeftTip from the root).
void turn_symbol(cairo_t* cr) {
  hard_edged(cr, [](cairo_t* c) {
    const double px = turn::kSymbolPivot.x, py = turn::kSymbolPivot.y;
    // The tips' columns whole, so that each tip ends where it is read.
    const double right = px + turn::kRightTip + 0.5, left = px - turn::kLeftTip - 0.5;
    auto wings = [&](double inset, double root, double tip, Rgb colour) {
      fill_polygon(c, {{px, py - root}, {right - inset, py - tip}, {right - inset, py + tip}, {px, py + root},
                       {left + inset, py + tip}, {left + inset, py - tip}},
                   colour);
    };
    const Rgb edge{44, 46, 50};
    wings(0, 5.5, 3, edge);
    wings(0, 4, 1.8, kWhite);
    // Fin and tailplane.
    fill_polygon(c, {{px - 3, py}, {px - 1.5, 5}, {px + 1.5, 5}, {px + 3, py}}, kWhite);
    line(c, {px - 22, 24}, {px + 22, 24}, 3, kWhite);
    fill_circle(c, px, py, 8, edge);
    fill_circle(c, px, py, 6.5, kWhite);
    fill_circle(c, px, py, 2.5, {90, 92, 96});
  });
}

// ---------------------------------------------------------------- compass
// The housing's window is the card's own area, x 22 to 96 and y 41 to 70,
// framed, so that the card fills it.
constexpr veldan::geometry::Box kCard = veldan::geometry::compass::kCardWindow;
constexpr double kCardX = kCard.x, kCardY = kCard.y, kCardW = kCard.width, kCardH = kCard.height;
// The strip's letters stand in its rows 2 to 14; the lubber line crosses the
// window from row 15 down, over the ticks only.
constexpr double kLubberTop = 15;

void compass_housing(cairo_t* cr) {
  const double cx = 59, cy = 62;
  cairo_save(cr);
  cairo_arc(cr, cx, cy, 58.5, 0, 2 * kPi);
  fill_gradient(cr, {cx - 58, cy - 58}, {cx + 58, cy + 58}, {68, 71, 76}, {30, 31, 33});
  cairo_restore(cr);
  stroke_circle(cr, cx, cy, 57.5, 2, {96, 99, 104});
  for (int k = 0; k < 8; ++k) {
    const Pt s = polar(cx, cy, 52, 22.5 + 45 * k);
    screw(cr, s.x, s.y, 3.5, 30 + 20 * k);
  }
  fill_rounded_rect(cr, kCardX - 4, kCardY - 4, kCardW + 8, kCardH + 8, 5, {150, 152, 156});
  fill_rounded_rect(cr, kCardX - 2.5, kCardY - 2.5, kCardW + 5, kCardH + 5, 4, {20, 20, 22});
  fill_rect(cr, kCardX, kCardY, kCardW, kCardH, kNearBlack);
  // The lubber line above the window and, on the glass, over the ticks
  // below the letters (the strip's window draws that part).
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  fill_rect(cr, 58, kCardY - 6, 3, 6, kWhite);
  fill_rect(cr, 58, kCardY + kLubberTop, 3, kCardH - kLubberTop + 6, kWhite);
  cairo_restore(cr);
  legend(cr, "COMPASS", cx, 90, kCapSmall, kLightGrey);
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
    legend(cr, labels[k], x, 8, cardinal ? 11.0 : 9.5);
  }
}

// The whole window is the opening; the lubber line over column 37, below
// the letters, is the housing's, at x 58 to 60.
void compass_strip_window(cairo_t* cr) {
  window_picture(
      cr, [](cairo_t* c) { cairo_rectangle(c, 0, 0, 75, 30); },
      [](cairo_t* c) {
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        fill_rect(c, 36, kLubberTop, 3, 30 - kLubberTop, kWhite);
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
