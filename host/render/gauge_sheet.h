// The gauge sheet: every gauge of a module drawn at scale 1 three times,
// with its needles at the first, middle and last points of their
// calibration tables (sliders, moving images and sprites at three places of
// their travel, icons at their images), so that a reviewer sees marks and
// needles together, and every picture that moves at more than one place.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/panel_host.h"
#include "image/canvas.h"
#include "render/render.h"

namespace panel {

// How many poses the sheet draws of a gauge: three where something moves
// along a range (needles, sliders, moving images, sprites), or as many as
// the images of its largest icon if that is more (each fuel selector
// position); a gauge of icons alone once per image, one with nothing that
// moves once.
int pose_count(GAUGEHDR* gauge);

// Sets the installed gauge's needles, sliders, moving images and sprites to
// place k of three (0, 1, 2; later poses repeat the last) and each icon with
// more than one image to image k (modulo its count), after a frame has
// computed them; returns the needle values set, in tree order. With `notes`,
// adds what the other elements were set to (a sprite's turn and shift in its
// sources' units, an icon's image).
std::vector<double> pose_gauge(GAUGEHDR* gauge, int k, std::string* notes = nullptr);

// Installs every gauge the module has, runs the frames, and draws the
// sheet: each gauge's poses side by side, six cells a row, each labelled
// with the gauge's name and what it was set to.
Canvas gauge_sheet(PanelHost& host, Renderer& renderer, const std::function<void()>& run_frames);

}  // namespace panel
