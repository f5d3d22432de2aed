// The gauge sheet: every gauge of a module drawn at scale 1 three times,
// with its needles at the first, middle and last points of their
// calibration tables (sliders and the compass card at three places of their
// travel), so that a reviewer sees marks and needles together.
#pragma once

#include <functional>
#include <vector>

#include "core/panel_host.h"
#include "image/canvas.h"
#include "render/render.h"

namespace panel {

// Sets the installed gauge's needles, sliders and moving images to place k
// of three (0, 1, 2), after a frame has computed them; returns the needle
// values set, in tree order.
std::vector<double> pose_gauge(GAUGEHDR* gauge, int k);

// Installs every gauge the module has, runs the frames, and draws the
// sheet: three poses per gauge, two gauges a row, each labelled with the
// gauge's name and its needle values.
Canvas gauge_sheet(PanelHost& host, Renderer& renderer, const std::function<void()>& run_frames);

}  // namespace panel
