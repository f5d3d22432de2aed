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
// (x - 9, y): the needle turns about gauge (150, 150), face (141, 150).
constexpr int kFuelFaceX = 9;
constexpr Pt kFuelPivot{150 - kFuelFaceX, 150};
struct Mark {
  int x, y;
  const char* label;
};
// E, 25, 50 and 75 where the needle's calibration points them, in face pixels.
constexpr Mark kFuelMarks[] = {{30 - kFuelFaceX, 182, "E"},
                               {119 - kFuelFaceX, 47, "25"},
                               {246 - kFuelFaceX, 93, "50"},
                               {241 - kFuelFaceX, 221, "75"}};

void fuel_face(cairo_t* cr) {
  const auto [cx, cy] = kFuelPivot;
  // A square case centred on the dial; the face's right-hand columns and the
  // rows above and below it stay clear.
  square_case(cr, cx - 141, cy - 141, 282, 282, 20);
  for (Pt s : {Pt{cx - 123, cy - 123}, Pt{cx + 123, cy - 123}, Pt{cx - 123, cy + 123},
               Pt{cx + 123, cy + 123}})
    screw(cr, s.x, s.y, 7, 40);
  bezel_ring(cr, cx, cy, 129, 139);
  face_disc(cr, cx, cy, 129, kFaceDark);

  double dirs[4], radii[4];
  for (int i = 0; i < 4; ++i) {
    dirs[i] = clock_of(cx, cy, kFuelMarks[i].x + 0.5, kFuelMarks[i].y + 0.5);
    radii[i] = distance(cx, cy, kFuelMarks[i].x + 0.5, kFuelMarks[i].y + 0.5);
  }
  for (int i = 1; i < 4; ++i)
    while (dirs[i] < dirs[i - 1]) dirs[i] += 360;

  // Scale arc from E clockwise over the top to 75.
  set_colour(cr, kWhite);
  cairo_set_line_width(cr, 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, 96, (dirs[0] - 90) * M_PI / 180, (dirs[3] - 90) * M_PI / 180);
  cairo_stroke(cr);
  for (int i = 0; i < 3; ++i) {
    for (int s = 1; s < 5; ++s) {
      const double a = dirs[i] + (dirs[i + 1] - dirs[i]) * s / 5.0;
      radial_mark(cr, cx, cy, a, 96, 111, 2, kWhite);
    }
  }
  for (int i = 0; i < 4; ++i) {
    const Mark& m = kFuelMarks[i];
    const Rgb colour = i == 0 ? kRed : kWhite;
    const double outer = std::max(radii[i] + 3.5, 121.0) - radii[i];
    mark_through(cr, cx, cy, m.x, m.y, 95, outer, 5, colour);
    const Pt at = polar(cx, cy, 74, dirs[i]);
    text_centred(cr, m.label, at.x, at.y, {kSans, 20, Weight::bold}, colour);
  }
  text_centred(cr, "FUEL", cx, 196, {kSans, 15, Weight::bold}, kWhite);
  text_centred(cr, "QTY", cx, 215, {kSans, 11, Weight::bold}, kLightGrey);
  text_centred(cr, "GALS", cx, 231, {kSans, 11, Weight::bold}, kLightGrey);
}

void fuel_needle(cairo_t* cr) {
  const double px = 6, py = 12;
  fill_polygon(cr, {{px, py - 3.5}, {100, py - 1.5}, {111.5, py}, {100, py + 1.5}, {px, py + 3.5}},
               kWhite);
  fill_circle(cr, px, py, 6, {64, 66, 70});
  stroke_circle(cr, px, py, 5.2, 1.2, {150, 152, 156});
}

// ---------------------------------------------------------------- fuel selector
void fuel_selector(cairo_t* cr, double pointer_clock) {
  const double cx = 19.5, cy = 28;
  fill_rounded_rect(cr, 0, 0, 39, 44, 4, {72, 74, 78});
  text_centred(cr, "FUEL", cx, 4.5, {kSans, 6.5, Weight::bold}, kWhite);
  text_centred(cr, "B", cx, 12.5, {kSans, 6, Weight::bold}, kWhite);
  text_centred(cr, "L", 5, 15.5, {kSans, 6, Weight::bold}, kWhite);
  text_centred(cr, "R", 34, 15.5, {kSans, 6, Weight::bold}, kWhite);
  text_centred(cr, "OFF", cx, 41.5, {kSans, 5, Weight::bold}, kWhite);
  fill_circle(cr, cx, cy, 11, {20, 21, 23});
  stroke_circle(cr, cx, cy, 10.5, 1, {110, 112, 116});
  const Pt tip = polar(cx, cy, 10, pointer_clock);
  const Pt l = polar(cx, cy, 3, pointer_clock - 90), r = polar(cx, cy, 3, pointer_clock + 90);
  const Pt tail = polar(cx, cy, 5, pointer_clock + 180);
  fill_polygon(cr, {tip, r, tail, l}, kRed);
  fill_circle(cr, cx, cy, 2, {200, 200, 200});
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
  text_centred(cr, "IOAT", 76, 51, {kSans, 9, Weight::bold}, {28, 28, 30});
}

void unit_sign(cairo_t* cr, const char* text) {
  text_centred(cr, text, 12.5, 12.5, {kSans, 13, Weight::bold}, {230, 30, 24});
}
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
  for (int i = 0; i < 4; ++i)
    text_centred(cr, std::string(1, trim[i]), 8, 25 + 15 * i, {kSans, 9, Weight::bold}, kWhite);
  framed(cr, 17, 5, 11, 86);
  for (int k = -4; k <= 4; ++k) {
    const double y = 48.5 + 10 * k;
    line(cr, {29, y}, {k == 0 ? 40.0 : 36.0, y}, 1.5, kWhite);
  }
  // Top bar: 10 pixels per division, centred under the pointer's rest place.
  framed(cr, 61, 4, 75, 12);
  for (int k = -3; k <= 3; ++k)
    line(cr, {99.5 + 10 * k, k == 0 ? 9.0 : 11.5}, {99.5 + 10 * k, 15}, 1.3, kWhite);
  // Middle bar: 7 pixels per division.
  framed(cr, 92, 16, 13, 63);
  for (int k = -4; k <= 3; ++k)
    line(cr, {93, 50.5 + 7 * k}, {k == 0 ? 98.0 : 96.5, 50.5 + 7 * k}, 1.3, kWhite);
  // Bottom bar: 8 pixels per division.
  framed(cr, 61, 79, 75, 11);
  for (int k = -4; k <= 4; ++k)
    line(cr, {98.5 + 8 * k, 80}, {98.5 + 8 * k, k == 0 ? 85.0 : 82.5}, 1.3, kWhite);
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
