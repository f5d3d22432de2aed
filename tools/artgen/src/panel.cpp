// The flight map's bezel and drawing surface, and the autopilot panel with its
// buttons, rocker switches and roll knob.
#include <cmath>

#include "draw.h"
#include "pictures.h"

namespace artgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- flight map
void map_bezel(cairo_t* cr) {
  fill_gradient(cr, {0, 0}, {276, 312}, {71, 74, 79}, {31, 31, 33});
  for (Pt s : {Pt{9, 9}, Pt{267, 9}, Pt{9, 303}, Pt{267, 303}}) screw(cr, s.x, s.y, 5, 30);
  legend(cr, "GPS MAP", 138, 18, kCapLegend, kLightGrey);
  // The screen, with a lip around it; the module draws inside x 25..254, y 35..293.
  fill_rect(cr, 22, 32, 236, 265, {70, 72, 76});
  fill_rect(cr, 24, 34, 232, 261, {12, 14, 16});
  for (int k = 0; k < 4; ++k) fill_rounded_rect(cr, 52 + 46 * k, 299, 34, 9, 2.5, {96, 98, 102});
}

void map_surface(cairo_t*) {}  // stays pure black: the module draws on it

// ---------------------------------------------------------------- autopilot panel
constexpr double kButtonX[] = {99, 133, 167, 201, 234};
// Each button's legend in two lines over it, so that neighbours stay apart.
constexpr const char* kButtonLegend[][2] = {
    {"HDG", "SEL"}, {"NAV", "INT"}, {"NAV", "TRK"}, {"HI", "SENS"}, {"BACK", "CRS"}};
constexpr Pt kKnobCentre{185, 111};

void push_button(cairo_t* cr, double x, double y, bool pressed) {
  const Rgb rim = pressed ? Rgb{40, 41, 44} : Rgb{210, 212, 216};
  const Rgb shade = pressed ? Rgb{190, 192, 196} : Rgb{60, 61, 64};
  fill_rounded_rect(cr, x, y, 32, 25, 3, shade);
  fill_rounded_rect(cr, x, y, 31, 24, 3, rim);
  fill_rounded_rect(cr, x + 1.5, y + 1.5, 29, 22, 2.5, pressed ? Rgb{112, 114, 118} : Rgb{160, 162, 166});
  fill_rounded_rect(cr, x + 8, y + 5, 16, 4, 1.5, pressed ? Rgb{90, 230, 100} : Rgb{40, 60, 42});
}

// A rocker switch set to its upper or lower legend: the half at the legend
// stands raised, light and ridged, the way a pilot reads the switch's position.
void rocker(cairo_t* cr, double x, double y, bool at_upper) {
  fill_rounded_rect(cr, x, y, 22, 33, 3, {18, 18, 20});
  const Rgb raised{176, 178, 182}, sunk{92, 94, 98};
  fill_rounded_rect(cr, x + 3, y + 3, 16, 14, 2, at_upper ? raised : sunk);
  fill_rounded_rect(cr, x + 3, y + 16, 16, 14, 2, at_upper ? sunk : raised);
  line(cr, {x + 3, y + 16.5}, {x + 19, y + 16.5}, 1, {30, 30, 32});
  const double ry = at_upper ? y + 7 : y + 21;
  for (int k = 0; k < 3; ++k) line(cr, {x + 6, ry + 2.5 * k}, {x + 16, ry + 2.5 * k}, 0.8, {120, 122, 126});
}

void autopilot_face(cairo_t* cr) {
  fill_gradient(cr, {0, 0}, {0, 163}, {61, 64, 69}, {38, 38, 41});
  for (Pt s : {Pt{8, 8}, Pt{360, 8}, Pt{8, 155}, Pt{360, 155}}) screw(cr, s.x, s.y, 4.5, 30);
  legend(cr, "AUTOPILOT", 184, 7.5, kCapSmall, kLightGrey);

  for (int i = 0; i < 5; ++i) {
    legend(cr, kButtonLegend[i][0], kButtonX[i] + 16, 18, kCapSmall);
    legend(cr, kButtonLegend[i][1], kButtonX[i] + 16, 27.5, kCapSmall);
    push_button(cr, kButtonX[i], 35, false);
  }

  rocker(cr, 83, 94, false);  // OFF
  legend(cr, "ON", 94, 87, kCapSmall);
  legend(cr, "OFF", 94, 134, kCapSmall);
  legend(cr, "A/P", 66, 110, kCapLegend);

  rocker(cr, 267, 94, true);  // 1
  legend(cr, "1", 278, 87, kCapSmall);
  legend(cr, "2", 278, 134, kCapSmall);
  legend(cr, "NAV", 304, 110, kCapLegend);

  // Recess of the roll knob.
  fill_circle(cr, kKnobCentre.x, kKnobCentre.y, 47.5, {70, 72, 76});
  fill_circle(cr, kKnobCentre.x, kKnobCentre.y, 46, {20, 20, 22});
  legend(cr, "L", 141, 70, 9);
  legend(cr, "R", 229, 70, 9);
}

void button_pressed(cairo_t* cr) { push_button(cr, 0, 0, true); }
void ap_rocker_on(cairo_t* cr) { rocker(cr, 0, 0, true); }
void nav_rocker_two(cairo_t* cr) { rocker(cr, 0, 0, false); }

void roll_knob(cairo_t* cr, double turn_deg) {
  const double c = 48;
  knob(cr, c, c, 44, "", kWhite);
  cairo_save(cr);
  cairo_translate(cr, c, c);
  cairo_rotate(cr, turn_deg * kPi / 180);
  // The handle wide enough for its lettering with a margin either side.
  rounded_rect_path(cr, -15, -40, 30, 80, 10);
  fill_gradient(cr, {-15, 0}, {15, 0}, {209, 212, 217}, {133, 135, 140});
  line(cr, {0, -38}, {0, -20}, 3, kWhite);
  fill_polygon(cr, {{0, -41}, {-4, -34}, {4, -34}}, kWhite);
  legend(cr, "PULL", 0, 14, 6, {30, 30, 32});
  legend(cr, "TURN", 0, 24, 6, {30, 30, 32});
  cairo_restore(cr);
}

void roll_knob_left(cairo_t* cr) { roll_knob(cr, -40); }
void roll_knob_centre(cairo_t* cr) { roll_knob(cr, 0); }
void roll_knob_right(cairo_t* cr) { roll_knob(cr, 40); }

constexpr Picture kPictures[] = {
    {9728, map_bezel},      {9729, map_surface},      {384, autopilot_face},
    {386, button_pressed},  {387, ap_rocker_on},      {388, nav_rocker_two},
    {401, roll_knob_left},  {402, roll_knob_centre},  {403, roll_knob_right},
};

}  // namespace

std::span<const Picture> panel_pictures() { return kPictures; }

void main_panel_background(cairo_t* cr) {
  // The panel's face, the colour panel.cfg gives the main window.
  fill_rect(cr, 0, 0, kMainPanelWidth, kMainPanelHeight, {52, 54, 58});
  // The glare shield: a matte dark coaming across the top whose lip ends
  // above the first row of cases (from y 150); the compass stands on it.
  constexpr double kLip = 104;
  fill_rect(cr, 0, kLip, kMainPanelWidth, 16, {52, 54, 58});
  fill_gradient(cr, {0, kLip}, {0, kLip + 16}, {18, 18, 20}, {52, 54, 58});  // its shadow on the panel
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, kMainPanelWidth, 0);
  cairo_line_to(cr, kMainPanelWidth, kLip - 10);
  cairo_curve_to(cr, kMainPanelWidth, kLip, kMainPanelWidth - 10, kLip, kMainPanelWidth - 20, kLip);
  cairo_line_to(cr, 20, kLip);
  cairo_curve_to(cr, 10, kLip, 0, kLip, 0, kLip - 10);
  cairo_close_path(cr);
  fill_gradient(cr, {0, 0}, {0, kLip}, {14, 15, 16}, {30, 31, 34});
  // The lip's rounded edge catching the light.
  line(cr, {20, kLip - 2}, {kMainPanelWidth - 20, kLip - 2}, 2, {62, 64, 69});
}

}  // namespace artgen
