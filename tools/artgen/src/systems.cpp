// Fuel and airframe indicators: fuel quantity, fuel selector, outside air
// temperature and control surface positions.
#include <cmath>
#include <string>

#include "draw.h"
#include "pictures.h"

namespace artgen {
namespace {

// ---------------------------------------------------------------- fuel quantity
// The face stands at (9, 0) in the gauge, so gauge point (x, y) is face pixel
// (x - 9, y): the needle turns about gauge (150, 150), face (141, 150), and
// its table's points, in face pixels, give the directions of E, 25, 50, 75.
constexpr double kFuelFaceX = 9;
const Calibration kFuel{{150 - kFuelFaceX, 150},
                        {{30 - kFuelFaceX, 182, 0}, {119 - kFuelFaceX, 47, 25},
                         {246 - kFuelFaceX, 93, 50}, {241 - kFuelFaceX, 221, 75}}};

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
  legend(cr, "FUEL", c.x, 194, 11);
  legend(cr, "QTY", c.x, 212, kCapLegend, kLightGrey);
  legend(cr, "GALS", c.x, 226, kCapLegend, kLightGrey);
}

void fuel_needle(cairo_t* cr) {
  const double px = 6, py = 12;
  fill_polygon(cr, {{px, py - 3.5}, {100, py - 1.5}, {111.5, py}, {100, py + 1.5}, {px, py + 3.5}},
               kWhite);
  fill_circle(cr, px, py, 6, {64, 66, 70});
  stroke_circle(cr, px, py, 5.2, 1.2, {150, 152, 156});
}

// ---------------------------------------------------------------- fuel selector
// Legends of the small gauges' cap height in a 39 x 44 plate: FUEL on top,
// B over the dial, L and R at its upper corners, OFF under it; the pointer
// is a handle with one pointed end.
constexpr Pt kSelectorCentre{19.5, 27};

void fuel_selector(cairo_t* cr, double pointer_clock) {
  const auto [cx, cy] = kSelectorCentre;
  rounded_rect_path(cr, 0, 0, 39, 44, 4);
  fill_gradient(cr, {0, 0}, {39, 44}, {68, 71, 76}, {30, 31, 33});
  legend(cr, "FUEL", cx, 4.5, kCapSmall, kLightGrey);
  legend(cr, "B", cx, 13.5, kCapSmall);
  legend(cr, "L", 5, 16.5, kCapSmall);
  legend(cr, "R", 34, 16.5, kCapSmall);
  legend(cr, "OFF", cx, 39, kCapSmall);
  fill_circle(cr, cx, cy, 7.5, {20, 21, 23});
  stroke_circle(cr, cx, cy, 7.2, 1, {110, 112, 116});
  auto at = [&](double r, double side) {
    const Pt p = polar(cx, cy, r, pointer_clock);
    const Pt n = polar(0, 0, side, pointer_clock + 90);
    return Pt{p.x + n.x, p.y + n.y};
  };
  fill_polygon(cr, {at(8.5, 0), at(6.5, 2.2), at(-3, 2.6), at(-4.5, 1.6), at(-4.5, -1.6), at(-3, -2.6),
                    at(6.5, -2.2)},
               kRed);
  fill_circle(cr, cx, cy, 1.3, {200, 200, 200});
}

void fuel_selector_off(cairo_t* cr) { fuel_selector(cr, 180); }
void fuel_selector_left(cairo_t* cr) { fuel_selector(cr, 315); }
void fuel_selector_both(cairo_t* cr) { fuel_selector(cr, 0); }
void fuel_selector_right(cairo_t* cr) { fuel_selector(cr, 45); }

// ---------------------------------------------------------------- temperature
void temperature_face(cairo_t* cr) {
  rounded_rect_path(cr, 0, 0, 152, 59, 7);
  fill_gradient(cr, {0, 0}, {0, 59}, {199, 201, 204}, {140, 143, 148});
  for (Pt s : {Pt{8, 8}, Pt{144, 8}, Pt{8, 51}, Pt{144, 51}}) screw(cr, s.x, s.y, 3.5, 45);
  auto window = [](double x0, double y0, double x1, double y1, double c) {
    return std::vector<Pt>{{x0 + c, y0}, {x1 - c, y0}, {x1, y0 + c}, {x1, y1 - c},
                           {x1 - c, y1}, {x0 + c, y1}, {x0, y1 - c}, {x0, y0 + c}};
  };
  fill_polygon(cr, window(22, 3, 130, 43, 6), {70, 72, 76});
  fill_polygon(cr, window(24, 5, 128, 41, 5), {10, 10, 12});
  legend(cr, "IOAT", 76, 51, kCapSmall, {28, 28, 30});
}

void unit_sign(cairo_t* cr, const char* text) { legend(cr, text, 12.5, 12.5, 14, {230, 30, 24}); }
void unit_fahrenheit(cairo_t* cr) { unit_sign(cr, "\u00B0F"); }
void unit_celsius(cairo_t* cr) { unit_sign(cr, "\u00B0C"); }

// ---------------------------------------------------------------- control surfaces
constexpr Rgb kSlot{14, 14, 16};
constexpr Rgb kFrame{110, 112, 116};

void framed(cairo_t* cr, double x, double y, double w, double h) {
  fill_rect(cr, x, y, w, h, kFrame);
  fill_rect(cr, x + 1, y + 1, w - 2, h - 2, kSlot);
}

void control_surfaces_face(cairo_t* cr) {
  // Trim column: letters, slot and nine ticks, one per 10 pixels of travel.
  fill_rounded_rect(cr, 0, 0, 44, 94, 3, kFrame);
  fill_rounded_rect(cr, 1.5, 1.5, 41, 91, 2, {30, 31, 34});
  const char* trim = "TRIM";
  for (int i = 0; i < 4; ++i) legend(cr, std::string(1, trim[i]), 8.5, 25 + 15 * i, kCapSmall);
  framed(cr, 17, 5, 11, 86);
  for (int k = -4; k <= 4; ++k) {
    const double y = 49 + 10 * k;
    line(cr, {27, y}, {k == 0 ? 40.0 : 36.0, y}, 2, kWhite);
  }
  // The three surfaces on the right, each bar lettered: ailerons on top,
  // elevator in the middle, rudder at the bottom.
  fill_rounded_rect(cr, 46, 0, 90, 94, 3, {30, 31, 34});
  // Top bar: 10 pixels per division, centred under the pointer's rest place.
  framed(cr, 61, 4, 75, 12);
  for (int k = -3; k <= 3; ++k) line(cr, {100 + 10.0 * k, k == 0 ? 9.0 : 11.5}, {100 + 10.0 * k, 15}, 2, kWhite);
  // Middle bar: 7 pixels per division.
  framed(cr, 92, 16, 13, 63);
  for (int k = -4; k <= 4; ++k) line(cr, {93, 51 + 7.0 * k}, {k == 0 ? 98.0 : 97.0, 51 + 7.0 * k}, 2, kWhite);
  // Bottom bar: 8 pixels per division.
  framed(cr, 61, 79, 75, 11);
  for (int k = -4; k <= 4; ++k) line(cr, {99 + 8.0 * k, 80}, {99 + 8.0 * k, k == 0 ? 85.0 : 82.5}, 2, kWhite);
  legend(cr, "AIL", 76, 24, kCapSmall);
  legend(cr, "ELEV", 121, 48, kCapSmall);
  legend(cr, "RUD", 76, 71, kCapSmall);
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
