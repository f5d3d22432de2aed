// A panel file's windows over its loaded modules: the file read and resolved
// against them, its gauges installed (each by its own module), each window drawn at its size
// with its gauges where the file puts them, and a point of a window traced
// to the gauge under it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/panel_host.h"
#include "image/canvas.h"
#include "panel/panel_file.h"
#include "render/render.h"

namespace panel {

// Resolves a panel file read with read_panel_file against the modules
// loaded into the host (each gauge line's in its own); false with the
// errors. Then warns of its layout's faults (panel_checks.h), the enlarged
// gauges in one line unless each_layout_warning.
bool resolve_with_host(PanelFile* file, PanelHost& host, Renderer& renderer, PanelProblems* problems,
                       bool each_layout_warning = false);

// A gauge's first line on a panel: the main window's first, else the first
// window's that shows it; null where the panel does not show it.
const PanelGauge* first_placement(const PanelFile& file, const GAUGEHDR* gauge);
// The scale a gauge is installed at for a panel: its first placement's
// displayed pixels per design pixel across, or 0 where the panel does not
// show it.
double install_scale(const PanelFile& file, const GAUGEHDR* gauge);

// Installs every gauge the panel shows, once each, at its install scale; a
// gauge already installed is left as it is. False, naming the gauge, when
// one cannot be installed.
bool install_panel(PanelHost& host, const PanelFile& file, std::string* error);

// A picture stretched to w x h, filtered bilinearly (a gauge's picture to
// its box, a window's picture to the window).
Canvas stretched(const Canvas& source, int w, int h);

// Draws a window's background inside box (x, y, w, h): its colour, then
// its picture over it.
void draw_background(Canvas& canvas, const PanelWindow& window, const std::array<int, 4>& box);

// Draws a window: its background, then each of its gauges that is installed,
// in gaugeNN order, stretched to its box.
Canvas draw_window(Renderer& renderer, const PanelHost& host, const PanelWindow& window);
// One gauge of a window as it stands, at its box's size.
Canvas draw_placement(Renderer& renderer, const PanelGauge& placement);
// Blends a gauge's picture into a window at its box, drawing only inside
// the clip rectangle (x, y, w, h of the window).
void blend_placement(Canvas& window, const Canvas& picture, const PanelGauge& placement,
                     const std::array<int, 4>& clip);
// The part of a window that its installed gauges cover (x, y, w, h), with a
// margin of 8 pixels, within the window; the whole window when every gauge
// it shows is installed (or none is).
std::array<int, 4> installed_extent(const PanelHost& host, const PanelWindow& window);

// Where a point of a window lands: the gauge drawn on top there, the design
// pixel under the point, and that pixel's corner in the gauge's displayed
// pixels as the host installed it (as a scenario's click converts it).
struct PanelSpot {
  const PanelGauge* placement = nullptr;
  GAUGEHDR* gauge = nullptr;
  int design_x = 0, design_y = 0;
  int x = 0, y = 0;
};
std::optional<PanelSpot> gauge_at(const PanelHost& host, const PanelWindow& window, int x, int y);

}  // namespace panel
