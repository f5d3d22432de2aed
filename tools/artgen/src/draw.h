// Drawing helpers shared by every picture: colours, polar geometry on dials,
// text, and the stock parts of an instrument (bezels, screws, knobs).
//
// Angles called `clock` are degrees clockwise from twelve o'clock, the way a
// dial is read; angles called `screen` are degrees clockwise from three
// o'clock (cairo's own sense with y growing downward).
#pragma once

#include <cairo.h>

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry.h"

namespace artgen {

struct Rgb {
  int r, g, b;
};

// Pure black is the field that the panel does not paint; near-black is the
// colour of artwork that is meant to look black.
inline constexpr Rgb kClear{0, 0, 0};
inline constexpr Rgb kNearBlack{1, 1, 1};
inline constexpr Rgb kWhite{242, 242, 238};
inline constexpr Rgb kFaceDark{24, 25, 28};
// The one accent colour of the family: the fixed indexes a pilot reads a
// card or a setting against (course indexes, lubber lines, the marks on the
// glass), and the legends of the knobs that set them.
inline constexpr Rgb kAccent{246, 150, 34};
// The ADF's bearing pointer, apart from the indexes.
inline constexpr Rgb kPointerYellow{250, 222, 60};
inline constexpr Rgb kRed{214, 36, 30};
inline constexpr Rgb kSkyBlue{60, 140, 215};
inline constexpr Rgb kLightGrey{196, 198, 200};
inline constexpr Rgb kMidGrey{120, 122, 126};

struct Pt {
  double x, y;
};

void set_colour(cairo_t* cr, Rgb c);

// Point at distance r from (cx, cy) in the given dial direction.
Pt polar(double cx, double cy, double r, double clock_deg);
// Dial direction of (x, y) seen from (cx, cy).
double clock_of(double cx, double cy, double x, double y);
double distance(double x0, double y0, double x1, double y1);

// Fills the current path (or, with none, the whole surface) with a linear
// gradient from colour a at point `from` to colour b at point `to`.
void fill_gradient(cairo_t* cr, Pt from, Pt to, Rgb a, Rgb b);

void fill_rect(cairo_t* cr, double x, double y, double w, double h, Rgb c);
void fill_circle(cairo_t* cr, double cx, double cy, double r, Rgb c);
void stroke_circle(cairo_t* cr, double cx, double cy, double r, double width, Rgb c);
void fill_ring(cairo_t* cr, double cx, double cy, double r_in, double r_out, Rgb c);
void fill_polygon(cairo_t* cr, const std::vector<Pt>& pts, Rgb c);
void fill_rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb c);
void rounded_rect_path(cairo_t* cr, double x, double y, double w, double h, double radius);
void line(cairo_t* cr, Pt a, Pt b, double width, Rgb c);

// A straight mark along the ray from (cx, cy) in direction clock_deg,
// between radii r0 and r1.
void radial_mark(cairo_t* cr, double cx, double cy, double clock_deg, double r0, double r1,
                 double width, Rgb c);


enum class Weight { normal, bold };

// The one typeface of every picture, in its bold cut.
inline constexpr const char* kTypeface = "DejaVu Sans Condensed";

struct Font {
  const char* family = kTypeface;
  double size = 12;
  Weight weight = Weight::bold;
};

// The stroke weights of every picture: index marks, graduation marks, the
// lesser marks between them, and the fine lines of frames and outlines.
inline constexpr double kStrokeIndex = 5;  // the few marks a pilot sets a needle on
inline constexpr double kStrokeMajor = 3.5;
inline constexpr double kStrokeMedium = 2.5;
inline constexpr double kStrokeMinor = 1.6;
inline constexpr double kStrokeHair = 1.2;

// Cap heights of legends: the smallest that reads at scale 1 on the small
// gauges, the usual legend of a dial, and its numerals.
inline constexpr double kCapSmall = 7.0;
inline constexpr double kCapLegend = 8.0;
inline constexpr double kCapNumeral = 15.0;

// The typeface at the size whose capitals stand cap_px tall.
Font legend_font(double cap_px);

// Text centred on (x, y) by its ink box.
void text_centred(cairo_t* cr, std::string_view s, double x, double y, Font f, Rgb c);
// Text centred on (x, y), turned by `screen_deg` about that point.
void text_turned(cairo_t* cr, std::string_view s, double x, double y, double screen_deg, Font f,
                 Rgb c);
// A legend of the given cap height centred on (x, y).
void legend(cairo_t* cr, std::string_view s, double x, double y, double cap_px, Rgb c = kWhite);
// The ink box of a legend: width and height.
std::pair<double, double> legend_size(cairo_t* cr, std::string_view s, double cap_px);

// Round metal bezel ring between r_in and r_out, lit from the upper left.
void bezel_ring(cairo_t* cr, double cx, double cy, double r_in, double r_out);
// The case of every instrument: a dark plate with rounded corners filling
// the given rectangle, with a screw at each of the given places.
void instrument_case(cairo_t* cr, double x, double y, double w, double h,
                     const std::vector<Pt>& screws);
// Screw places kCaseScrewInset in from the corners of a w x h case; the
// corner given by `skip` (0 top left, 1 top right, 2 bottom left, 3 bottom
// right, -1 none) is left to a knob.
std::vector<Pt> corner_screws(double w, double h, int skip = -1);
inline constexpr double kCaseScrewInset = 15;
inline constexpr double kCaseScrewRadius = 6;
// The case of every round instrument of the panel's grid: a square of
// kRoundCaseSize standing at `origin` of its picture (where its dial is best
// centred), so that shown at scale 1 all of them are as wide and as tall as
// one another; the panel file places them by their cases. `skip_screw` as
// for corner_screws.
inline constexpr double kRoundCaseSize = veldan::geometry::kRoundCaseSize;
void round_case(cairo_t* cr, Pt origin, int skip_screw = -1);
// A round instrument's bezel (kBezelWidth wide, or narrower where the case
// leaves less room) around its dark face disc of radius face_r.
inline constexpr double kBezelWidth = 12;
void round_instrument(cairo_t* cr, Pt centre, double face_r, Rgb face = kFaceDark,
                      double bezel_width = kBezelWidth);
// A slotted screw head.
void screw(cairo_t* cr, double cx, double cy, double r, double slot_clock_deg);
// A ridged round knob with an optional legend across it.
void knob(cairo_t* cr, double cx, double cy, double r, std::string_view legend, Rgb legend_colour);

// The dark face disc of a dial with a soft vignette.
void face_disc(cairo_t* cr, double cx, double cy, double r, Rgb base);

// A needle's calibration as the panel turns it: the needle turns about its
// position; each table point's direction from there is the needle's angle
// for the point's value, the points joined clockwise in table order and
// values between them interpolated linearly in angle.
struct TablePoint {
  double x, y, value;
};
class Calibration {
 public:
  Calibration(Pt position, std::vector<TablePoint> table);
  // Dial direction (clockwise from twelve o'clock) for a value.
  double clock_at(double value) const;
  // The point at distance r from the position in the direction of a value.
  Pt at(double value, double r) const;
  const std::vector<TablePoint>& table() const { return table_; }
  Pt position;

 private:
  std::vector<TablePoint> table_;
  std::vector<double> screen_;  // unwrapped angles, clockwise from three o'clock
};

// A dial's calibration from its geometry header, in the pixels of a picture
// placed at `origin` on the gauge.
template <std::size_t N>
Calibration calibration(veldan::geometry::Point position, const veldan::geometry::TablePoint (&table)[N],
                        Pt origin = {0, 0}) {
  std::vector<TablePoint> points;
  for (const auto& p : table) points.push_back({p.x - origin.x, p.y - origin.y, p.value});
  return Calibration({position.x - origin.x, position.y - origin.y}, std::move(points));
}
constexpr Pt pt(veldan::geometry::Point p) { return {double(p.x), double(p.y)}; }

// A graduation mark in the direction of a value, from radius r0 to r1.
void tick(cairo_t* cr, const Calibration& cal, double value, double r0, double r1, double width,
          Rgb c);

// The window over a sprite or moving image (its companion picture), which
// the panel reads pixel by pixel: pure black is outside the window, exactly
// kNearBlack is the opening where the moving picture shows, and any other
// colour is a fixed marking drawn over the moving picture. `opening` adds the
// opening's path; `markings` draws the marks, whose edges come out hard: a
// pixel is a mark's where the mark covers most of it, else the opening's.
using Painter = std::function<void(cairo_t*)>;
void window_picture(cairo_t* cr, const Painter& opening, const Painter& markings = {});
// A moving picture drawn on the pure black the panel does not paint, with
// hard edges: each pixel is the picture's own colour or clear, so that no
// half-dark edge pixel draws a dark fringe over the dial beneath; the panel
// smooths the edges as it turns and scales the picture.
void hard_edged(cairo_t* cr, const Painter& paint);

}  // namespace artgen
