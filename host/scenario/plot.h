// Plots of tokens over flight time, drawn with GDI into a DIB: axes with
// their figures, a label per axis, one coloured line per token and a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/canvas.h"

namespace panel::scenario {

struct Series {
  std::string label;           // the key's text for this line
  std::vector<double> values;  // one per time; not a number where there is none
};

// The token that tells whether `token` has a signal (a receiver's needle
// means nothing while that token is 0), or 0 for a token that always has one.
uint32_t signal_token(uint32_t token);

// The values, with those recorded while the signal was 0 made missing, so
// that the plot leaves a gap there instead of a line at a centred needle.
std::vector<double> with_gaps(std::vector<double> values, const std::vector<double>& signal);

// The colour of the line of series i.
Rgba plot_colour(size_t i);

// Draws the series against the times (seconds); false with a reason when
// there is nothing to draw.
// References are values marked across the plot with a dashed line.
bool draw_plot(const std::string& title, const std::vector<double>& times, const std::vector<Series>& series,
               const std::vector<double>& references, Canvas* out, std::string* error);

// Draws the plot and writes it as a PNG; false with a reason when there is
// nothing to draw or the file cannot be written.
bool write_plot(const std::string& path, const std::string& title, const std::vector<double>& times,
                const std::vector<Series>& series, const std::vector<double>& references, std::string* error);

// Round figures for an axis from lo to hi: the step between marks.
double axis_step(double lo, double hi, int most_marks);

}  // namespace panel::scenario
