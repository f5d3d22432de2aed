// Fuel and airframe indicators: fuel quantity, fuel selector, outside air
// temperature and control surface positions.
#include <cmath>
#include <string>

#include "draw.h"
#include "pictures.h"
#include "systems/fuel_geometry.h"
#include "systems/control_surfaces_geometry.h"
#include "systems/fuel_selector_geometry.h"

namespace artgen {
namespace {

// ---------------------------------------------------------------- fuel quantity
// The face stands at (9, 0) in the gauge, so gauge point (x, y) is face pixel
// (x - 9, y): the needle turns about gauge (150, 150), face (141, 150), and
// its table's points, in face pixels, give the directions of E, 25, 50, 75.
namespace fuel = veldan::geometry::fuel;
const Calibration kFuel = calibration(fuel::kNeedlePosition, fuel::kNeedleTable, pt(fuel::kFacePosition));

void fuel_face(cairo_t* cr) {
  const Pt c = kFuel.position;
  instrument_case(cr, 0, 0, 302, 302, corner_screws(302, 302));
  round_instrument(cr, c, 124);

  // Scale arc from E clockwise over the top to 75, a mark every 5 gallons;
  // the needle's tip (105.5 from the pivot) lies inside every mark.
  set_colour(cr, kWhite);
  cairo_set_line_width(cr, 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, c.x, c.y, 96, (kFuel.clock_at(0) - 90) * M_PI / 180, (kFuel.clock_at(75) - 90) * M_PI / 180);
  cairo_stroke(cr);
  for (int v = 5; v < 75; v += 5)
    if (v % 25 != 0) tick(cr, kFuel, v, 96, 110, kStrokeMedium, kWhite);
  const char* labels[] = {"E", "25", "50", "75"};
  for (int i = 0; i < 4; ++i) {
    const Rgb colour = i == 0 ? kRed : kWhite;
    tick(cr, kFuel, 25.0 * i, 94, 116, kStrokeIndex, colour);
    // Beside its mark, half a division toward the inside of the scale, so
    // that the needle resting on the mark leaves the numeral to be read.
    const Pt at = kFuel.at(i == 0 ? 2.5 : 25.0 * i - 2.5, 76);
    legend(cr, labels[i], at.x, at.y, kCapNumeral, colour);
  }
  // Sized to be read where the panel shows the gauge at about half size.
  legend(cr, "FUEL QTY", c.x, 196, 13);
  legend(cr, "US GALLONS", c.x, 218, 11, kLightGrey);
}

void fuel_needle(cairo_t* cr) {
  const auto [px, py] = pt(fuel::kNeedleHub);
  fill_polygon(cr, {{px, py - 3.5}, {100, py - 1.5}, {111.5, py}, {100, py + 1.5}, {px, py + 3.5}},
               kWhite);
  fill_circle(cr, px, py, 6, {64, 66, 70});
  stroke_circle(cr, px, py, 5.2, 1.2, {150, 152, 156});
}

// ---------------------------------------------------------------- fuel selector
// FUEL across the top, B over the dial, L and R at its upper corners, OFF
// under it; the handle is a pointer with one pointed end, at the legend of
// the position selected, which alone is lit.
namespace fs = veldan::geometry::fuel_selector;

void fuel_selector(cairo_t* cr, int selected) {
  const double cx = fs::kCentreX, cy = fs::kCentreY;
  rounded_rect_path(cr, 0, 0, 39, 44, 4);
  fill_gradient(cr, {0, 0}, {39, 44}, {68, 71, 76}, {30, 31, 33});
  legend(cr, "FUEL", cx, fs::kFuelLegendY, kCapSmall, kLightGrey);
  for (int i = 0; i < 4; ++i) {
    const fs::Legend& l = fs::kLegends[i];
    legend(cr, l.text, l.x, l.y, kCapSmall, kWhite);
  }
  fill_circle(cr, cx, cy, 7, {20, 21, 23});
  stroke_circle(cr, cx, cy, 6.8, 1, {110, 112, 116});
  // From the hub's round back to the pointed end at the legend.
  const fs::Legend& l = fs::kLegends[selected];
  const double clock = clock_of(cx, cy, l.x, l.y);
  auto at = [&](double r, double side) {
    const Pt p = polar(cx, cy, r, clock);
    const Pt n = polar(0, 0, side, clock + 90);
    return Pt{p.x + n.x, p.y + n.y};
  };
  fill_polygon(cr, {at(l.reach, 0), at(l.reach - 2.5, 1.8), at(0, 3.5), at(-2.5, 3.0), at(-3.5, 1.5),
                    at(-3.5, -1.5), at(-2.5, -3.0), at(0, -3.5), at(l.reach - 2.5, -1.8)},
               kRed);
  line(cr, at(1.5, 0), at(l.reach - 2, 0), 1.2, kWhite);
  fill_circle(cr, cx, cy, 1.3, {200, 200, 200});
}

void fuel_selector_off(cairo_t* cr) { fuel_selector(cr, 0); }
void fuel_selector_left(cairo_t* cr) { fuel_selector(cr, 1); }
void fuel_selector_both(cairo_t* cr) { fuel_selector(cr, 2); }
void fuel_selector_right(cairo_t* cr) { fuel_selector(cr, 3); }

// ---------------------------------------------------------------- temperature
// The family's dark plate round a readout window; the unit sign beside the
// host's figures is lettered as the host letters them: the face it draws
// "Courier New" in where the machine lacks it (Liberation Mono, of the same
// metrics), at the size it gives the text box (0.8 of its 29 rows: 23
// pixels), in pure red, on the figures' baseline, the degree sign and the
// letter each in a cell of the figures' advance.
constexpr Rgb kReadoutRed{255, 0, 0};
constexpr const char* kReadoutFace = "Liberation Mono";
constexpr double kReadoutSize = 23;
constexpr double kReadoutAdvance = 14;    // the figures' advance at that size, in whole pixels
constexpr double kSignBaseline = 20;      // the figures' baseline, in the sign's rows (from row 9)
constexpr double kSignFirstCell = -1;     // the degree sign's cell starts here, the letter's a cell on

void temperature_face(cairo_t* cr) {
  rounded_rect_path(cr, 0, 0, 152, 59, 7);
  fill_gradient(cr, {0, 0}, {152, 59}, {68, 71, 76}, {30, 31, 33});
  for (Pt s : {Pt{8, 8}, Pt{144, 8}, Pt{8, 51}, Pt{144, 51}}) screw(cr, s.x, s.y, 3.5, 45);
  auto window = [](double x0, double y0, double x1, double y1, double c) {
    return std::vector<Pt>{{x0 + c, y0}, {x1 - c, y0}, {x1, y0 + c}, {x1, y1 - c},
                           {x1 - c, y1}, {x0 + c, y1}, {x0, y1 - c}, {x0, y0 + c}};
  };
  fill_polygon(cr, window(22, 3, 130, 43, 6), {110, 112, 116});
  fill_polygon(cr, window(24, 5, 128, 41, 5), {10, 10, 12});
  legend(cr, "IOAT", 76, 51, kCapLegend, kLightGrey);
}

void unit_sign(cairo_t* cr, const char* letter) {
  cairo_save(cr);
  cairo_select_font_face(cr, kReadoutFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kReadoutSize);
  set_colour(cr, kReadoutRed);
  const char* cells[] = {"\u00B0", letter};
  for (int i = 0; i < 2; ++i) {
    // Each glyph centred in its cell, as a monospaced face sets it.
    cairo_text_extents_t ext;
    cairo_text_extents(cr, cells[i], &ext);
    const double cell = kSignFirstCell + i * kReadoutAdvance;
    cairo_move_to(cr, cell + (kReadoutAdvance - ext.x_advance) / 2, kSignBaseline);
    cairo_show_text(cr, cells[i]);
  }
  cairo_restore(cr);
}
void unit_fahrenheit(cairo_t* cr) { unit_sign(cr, "F"); }
void unit_celsius(cairo_t* cr) { unit_sign(cr, "C"); }

// ---------------------------------------------------------------- control surfaces
// One case over the whole picture, its right edge the picture's: the trim
// column at the left, and in the shape of a capital I the aileron, elevator
// and rudder tracks. Each track's slot ends at the stops where its pointer
// stops, at the travel its geometry gives either way of rest.
namespace cs = veldan::geometry::control_surfaces;
constexpr Rgb kSlot{14, 14, 16};
constexpr Rgb kFrame{110, 112, 116};
constexpr Rgb kCaseFace{30, 31, 34};

// A slot's inside, framed one pixel round.
void slot(cairo_t* cr, veldan::geometry::Box b) {
  fill_rect(cr, b.x - 1, b.y - 1, b.width + 2, b.height + 2, kFrame);
  fill_rect(cr, b.x, b.y, b.width, b.height, kSlot);
}

// The middle of a pointer at rest, along its track.
double rest_middle(const cs::Slider& s) { return s.along_x ? s.rest.x + s.width / 2.0 : s.rest.y + s.height / 2.0; }

void control_surfaces_face(cairo_t* cr) {
  const double w = cs::kFaceWidth, h = cs::kFaceHeight;
  fill_rounded_rect(cr, 0, 0, w, h, 4, kFrame);
  fill_rounded_rect(cr, 1.5, 1.5, w - 3, h - 3, 3, kCaseFace);
  line(cr, {45, 3}, {45, h - 3}, 1.5, {60, 62, 66});
  for (Pt p : {Pt{55, 7}, Pt{55, h - 7}}) screw(cr, p.x, p.y, 3, 45);

  // Trim column: letters, slot and nine ticks, one per 10 pixels of travel;
  // UP (nose up, the pointer risen) over the letters and DN under them.
  const char* trim = "TRIM";
  for (int i = 0; i < 4; ++i) legend(cr, std::string(1, trim[i]), 8.5, 25 + 15 * i, kCapSmall);
  legend(cr, "UP", 9, 8, kCapSmall, kLightGrey);
  legend(cr, "DN", 9, h - 8, kCapSmall, kLightGrey);
  slot(cr, cs::kTrim.slot);
  const double trim_rest = rest_middle(cs::kTrim);
  for (int k = -4; k <= 4; ++k) {
    const double y = trim_rest + 10 * k;
    line(cr, {27, y}, {k == 0 ? 40.0 : 36.0, y}, 2, kWhite);
  }

  // The I: the elevator's column joins the aileron's bar above and the
  // rudder's below; past its stops the column is closed.
  const auto& ail = cs::kAileron;
  const auto& elev = cs::kElevator;
  const auto& rud = cs::kRudder;
  fill_rect(cr, elev.slot.x - 1, ail.slot.y + ail.slot.height, elev.slot.width + 2,
            rud.slot.y - ail.slot.y - ail.slot.height, kFrame);
  fill_rect(cr, elev.slot.x, ail.slot.y + ail.slot.height + 1, elev.slot.width,
            rud.slot.y - ail.slot.y - ail.slot.height - 2, kCaseFace);
  slot(cr, ail.slot);
  slot(cr, elev.slot);
  slot(cr, rud.slot);

  // Top bar: 10 pixels per division, under the pointer's point.
  const double ail_rest = rest_middle(ail), ail_bottom = ail.slot.y + ail.slot.height;
  for (int k = -2; k <= 2; ++k)
    line(cr, {ail_rest + 10.0 * k, k == 0 ? ail_bottom - 6 : ail_bottom - 3.5}, {ail_rest + 10.0 * k, ail_bottom}, 2,
         kWhite);
  // Middle column: 7 pixels per division, left of the pointer's point.
  const double elev_rest = rest_middle(elev), elev_left = elev.slot.x;
  for (int k = -3; k <= 3; ++k)
    line(cr, {elev_left, elev_rest + 7.0 * k}, {k == 0 ? elev_left + 5 : elev_left + 4, elev_rest + 7.0 * k}, 2,
         kWhite);
  // Bottom bar: 8 pixels per division, over the pointer's point.
  const double rud_rest = rest_middle(rud), rud_top = rud.slot.y;
  for (int k = -3; k <= 3; ++k)
    line(cr, {rud_rest + 8.0 * k, rud_top}, {rud_rest + 8.0 * k, k == 0 ? rud_top + 5 : rud_top + 2.5}, 2, kWhite);
  // Each scale's name, and where its pointer goes: L and R under the ends of
  // the aileron's bar and over the rudder's, UP (nose up) and DN beside the
  // elevator's column.
  legend(cr, "AIL", 84, 26, kCapSmall);
  legend(cr, "ELEV", 121, 51, kCapSmall);
  legend(cr, "RUD", 84, 70, kCapSmall);
  for (double y : {22.0, 72.0}) {
    legend(cr, "L", 70, y, kCapSmall, kLightGrey);
    legend(cr, "R", 128, y, kCapSmall, kLightGrey);
  }
  legend(cr, "UP", 114, 31, kCapSmall, kLightGrey);
  legend(cr, "DN", 114, 71, kCapSmall, kLightGrey);
}

void trim_pointer(cairo_t* cr) { fill_polygon(cr, {{0, 0}, {6, 5}, {0, 10}}, kWhite); }
void top_pointer(cairo_t* cr) { fill_polygon(cr, {{0, 0}, {10, 0}, {5, 6}}, kWhite); }
void middle_pointer(cairo_t* cr) { fill_polygon(cr, {{6, 0}, {0, 5}, {6, 10}}, kWhite); }
void bottom_pointer(cairo_t* cr) { fill_polygon(cr, {{0, 6}, {5, 0}, {10, 6}}, kWhite); }

constexpr Picture kPictures[] = {
    {6144, fuel_face},          {8192, fuel_needle},          {8448, fuel_selector_off},
    {8449, fuel_selector_left}, {8450, fuel_selector_both},   {8451, fuel_selector_right},
    {8704, temperature_face},   {8960, unit_fahrenheit},      {8961, unit_celsius},
    {4864, control_surfaces_face}, {5120, trim_pointer},      {5376, top_pointer},
    {5632, middle_pointer},     {5888, bottom_pointer},
};

}  // namespace

std::span<const Picture> systems_pictures() { return kPictures; }

}  // namespace artgen
