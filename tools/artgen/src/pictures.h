// The pictures of every gauge, each a function that draws one bitmap on a
// surface of its catalogued size that starts out pure black.
#pragma once

#include <cairo.h>

#include <span>

namespace artgen {

using DrawFn = void (*)(cairo_t* cr);

struct Picture {
  int id;
  DrawFn draw;
};

std::span<const Picture> flight_pictures();   // attitude, altimeter, VSI, turn, compass
std::span<const Picture> systems_pictures();  // fuel, selector, temperature, control surfaces
std::span<const Picture> nav_pictures();      // the two nav indicators, the ADF
std::span<const Picture> panel_pictures();    // flight map, autopilot panel

// The main panel's window picture (panel/main_panel.png, which panel.cfg
// names): its face with the glare shield across the top, the size of the
// main window.
inline constexpr int kMainPanelWidth = 1290, kMainPanelHeight = 1000;
void main_panel_background(cairo_t* cr);

}  // namespace artgen
