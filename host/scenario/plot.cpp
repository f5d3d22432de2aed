#include "scenario/plot.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>

#include "image/canvas.h"
#include "image/dib_surface.h"
#include "sim/tokens.h"

namespace panel::scenario {

namespace {

constexpr int kWidth = 1000, kHeight = 520;
constexpr int kLeft = 80, kRight = 24, kTop = 50, kBottom = 64;
constexpr int kPlotWidth = kWidth - kLeft - kRight, kPlotHeight = kHeight - kTop - kBottom;
constexpr COLORREF kLineColours[] = {RGB(0, 90, 200), RGB(210, 60, 20), RGB(20, 150, 60),
                                     RGB(150, 40, 170), RGB(200, 140, 0), RGB(0, 150, 160)};

// Tokens whose value means nothing while another token is 0: a receiver's
// needles while it receives no signal.
struct SignalGate {
  uint32_t token, signal;
};
constexpr SignalGate kSignalGates[] = {
    // NAV 1's course needle: its TO-FROM state, 0 with no signal.
    {token::nav1_course_deviation, token::nav1_to_from},
    // NAV 1's glide slope needle: whether it receives a glide slope.
    {token::nav1_glide_slope_deviation, token::nav1_glide_slope_received},
    // NAV 2's course needle: its TO-FROM state.
    {token::nav2_course_deviation, token::nav2_to_from},
};

std::string figure(double v, double step) {
  char text[32];
  const int decimals = step >= 1.0 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step))));
  std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(v) < step * 1e-6 ? 0.0 : v);
  return text;
}

// Text at (x, y) aligned as align says (TA_* flags).
void text_at(HDC dc, int x, int y, UINT align, const std::string& text) {
  SetTextAlign(dc, align);
  TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void line_across(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// The axes' ranges and the mapping of time and value to plot pixels.
struct Axes {
  double lo, hi, vstep;  // values, rounded out to whole steps
  double t0, t1, tstep;  // seconds
  int x(double t) const { return kLeft + static_cast<int>(std::lround((t - t0) / (t1 - t0) * kPlotWidth)); }
  int y(double v) const { return kTop + static_cast<int>(std::lround((hi - v) / (hi - lo) * kPlotHeight)); }
};

// Called once per plot: the value range over every finite sample and
// reference, the time range from the start (or 0) to the end.
Axes axes_for(const std::vector<double>& times, const std::vector<Series>& series,
              const std::vector<double>& references) {
  double lo = INFINITY, hi = -INFINITY;
  for (const Series& s : series) {
    for (double v : s.values) {
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    }
  }
  if (!std::isfinite(lo)) lo = 0.0, hi = 1.0;
  for (double r : references) {
    if (std::isfinite(r)) lo = std::min(lo, r), hi = std::max(hi, r);
  }
  if (hi - lo < 1e-9) lo -= 1.0, hi += 1.0;
  Axes a;
  a.vstep = axis_step(lo, hi, 8);
  a.lo = std::floor(lo / a.vstep) * a.vstep;
  a.hi = std::ceil(hi / a.vstep) * a.vstep;
  a.t0 = std::min(0.0, times.front());
  a.t1 = std::max(times.back(), a.t0 + 1e-9);
  a.tstep = axis_step(a.t0, a.t1, 10);
  return a;
}

// Called with the axis pen selected: the grid, the marks and figures of both
// axes, the axes themselves and the zero line.
void draw_axes(HDC dc, const Axes& a, HPEN grid, HPEN axis) {
  for (double v = a.lo; v <= a.hi + a.vstep * 1e-6; v += a.vstep) {
    SelectObject(dc, grid);
    line_across(dc, kLeft, a.y(v), kLeft + kPlotWidth, a.y(v));
    SelectObject(dc, axis);
    line_across(dc, kLeft - 5, a.y(v), kLeft, a.y(v));
    text_at(dc, kLeft - 8, a.y(v) - 8, TA_RIGHT | TA_TOP, figure(v, a.vstep));
  }
  for (double t = std::ceil(a.t0 / a.tstep) * a.tstep; t <= a.t1 + a.tstep * 1e-6; t += a.tstep) {
    SelectObject(dc, grid);
    line_across(dc, a.x(t), kTop, a.x(t), kTop + kPlotHeight);
    SelectObject(dc, axis);
    line_across(dc, a.x(t), kTop + kPlotHeight, a.x(t), kTop + kPlotHeight + 5);
    text_at(dc, a.x(t), kTop + kPlotHeight + 8, TA_CENTER | TA_TOP, figure(t, a.tstep));
  }
  SelectObject(dc, axis);
  MoveToEx(dc, kLeft, kTop, nullptr);
  LineTo(dc, kLeft, kTop + kPlotHeight);
  LineTo(dc, kLeft + kPlotWidth, kTop + kPlotHeight);
  if (a.lo < 0.0 && a.hi > 0.0) line_across(dc, kLeft, a.y(0.0), kLeft + kPlotWidth, a.y(0.0));
  text_at(dc, kLeft + kPlotWidth / 2, kHeight - 24, TA_CENTER | TA_TOP, "flight time, seconds");
}

// The references as dashed lines across the plot.
void draw_references(HDC dc, const Axes& a, const std::vector<double>& references, HPEN dashed) {
  SelectObject(dc, dashed);
  for (double r : references) {
    if (std::isfinite(r)) line_across(dc, kLeft, a.y(r), kLeft + kPlotWidth, a.y(r));
  }
}

// Each reference's figure, drawn after the lines of the series on a white
// ground so that no line strikes through it, above its dashed line or,
// where that would touch the figure of the one above, below it; one that
// has room on neither side is left out rather than drawn over another.
void label_references(HDC dc, const Axes& a, std::vector<double> references) {
  constexpr int kFigureHeight = 16;
  std::sort(references.begin(), references.end(), std::greater<>());  // top of the plot first
  int free_from = kTop - kFigureHeight;  // the first row no figure stands on yet
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 255));
  for (double r : references) {
    if (!std::isfinite(r)) continue;
    int y = a.y(r) - kFigureHeight;
    if (y < free_from) y = a.y(r) + 2;
    if (y < free_from) continue;
    text_at(dc, kLeft + kPlotWidth - 4, y, TA_RIGHT | TA_TOP, figure(r, a.vstep / 10.0));
    free_from = y + kFigureHeight;
  }
  SetBkMode(dc, TRANSPARENT);
}

// One line of the pen selected, clipped by the caller, broken wherever a
// value is missing (not a number).
void draw_series(HDC dc, const Axes& a, const std::vector<double>& times, const std::vector<double>& values) {
  std::vector<POINT> run;
  auto flush = [&] {
    if (run.size() >= 2) Polyline(dc, run.data(), static_cast<int>(run.size()));
    run.clear();
  };
  for (size_t k = 0; k < times.size() && k < values.size(); ++k) {
    if (!std::isfinite(values[k])) {
      flush();
      continue;
    }
    run.push_back({a.x(times[k]), a.y(values[k])});
  }
  flush();
}

// The DIB's pixels as a canvas.
Canvas to_canvas(const DibSurface& dib, int width, int height) {
  Canvas out(width, height);
  const uint8_t* bits = dib.bits();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = bits + (static_cast<size_t>(y) * width + x) * 4;
      out.at(x, y) = {p[2], p[1], p[0], 255};
    }
  }
  return out;
}

}  // namespace

uint32_t signal_token(uint32_t token) {
  for (const SignalGate& g : kSignalGates)
    if (g.token == token) return g.signal;
  return 0;
}

std::vector<double> with_gaps(std::vector<double> values, const std::vector<double>& signal) {
  for (size_t k = 0; k < values.size() && k < signal.size(); ++k)
    if (signal[k] == 0.0) values[k] = NAN;
  return values;
}

double axis_step(double lo, double hi, int most_marks) {
  const double span = hi - lo;
  if (!(span > 0.0) || !std::isfinite(span)) return 1.0;
  const double raw = span / std::max(1, most_marks);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10.0 * power;
}

Rgba plot_colour(size_t i) {
  const COLORREF c = kLineColours[i % std::size(kLineColours)];
  return {GetRValue(c), GetGValue(c), GetBValue(c), 255};
}

bool write_plot(const std::string& path, const std::string& title, const std::vector<double>& times,
                const std::vector<Series>& series, const std::vector<double>& references, std::string* error) {
  Canvas canvas;
  if (!draw_plot(title, times, series, references, &canvas, error)) {
    *error = path + ": " + *error;
    return false;
  }
  if (!canvas.write_png(path)) {
    *error = path + ": cannot write the file";
    return false;
  }
  return true;
}

bool draw_plot(const std::string& title, const std::vector<double>& times, const std::vector<Series>& series,
               const std::vector<double>& references, Canvas* out, std::string* error) {
  if (times.size() < 2 || series.empty()) {
    *error = "nothing to plot (fewer than two rows recorded)";
    return false;
  }
  const Axes axes = axes_for(times, series, references);

  // With more than one token, the key stands in rows of its own below the plot.
  const int key_rows = series.size() > 1 ? static_cast<int>(series.size()) : 0;
  const int height = kHeight + (key_rows ? 20 * key_rows + 6 : 0);
  DibSurface dib(kWidth, height);
  if (!dib.ok()) {
    *error = "no drawing surface for the plot";
    return false;
  }
  HDC dc = dib.dc();
  RECT all{0, 0, kWidth, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  HFONT font = CreateFontA(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
  HFONT bold = CreateFontA(17, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
  HPEN grid = CreatePen(PS_SOLID, 1, RGB(225, 225, 225));
  HPEN axis = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN dashed = CreatePen(PS_DOT, 1, RGB(90, 90, 90));
  std::vector<HPEN> pens;
  for (size_t i = 0; i < series.size(); ++i)
    pens.push_back(CreatePen(PS_SOLID, 2, kLineColours[i % std::size(kLineColours)]));
  HGDIOBJ old_font = SelectObject(dc, font);
  HGDIOBJ old_pen = SelectObject(dc, grid);
  SetTextColor(dc, RGB(0, 0, 0));

  draw_axes(dc, axes, grid, axis);
  if (series.size() == 1) text_at(dc, kLeft, kTop - 20, TA_LEFT | TA_TOP, series[0].label);
  draw_references(dc, axes, references, dashed);
  HRGN clip = CreateRectRgn(kLeft, kTop, kLeft + kPlotWidth + 1, kTop + kPlotHeight + 1);
  SelectClipRgn(dc, clip);
  for (size_t i = 0; i < series.size(); ++i) {
    SelectObject(dc, pens[i]);
    draw_series(dc, axes, times, series[i].values);
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  label_references(dc, axes, references);

  // Title and key.
  SelectObject(dc, bold);
  text_at(dc, kLeft + kPlotWidth / 2, 4, TA_CENTER | TA_TOP, title);
  SelectObject(dc, font);
  for (int i = 0, y = kHeight; i < key_rows; ++i, y += 20) {
    SelectObject(dc, pens[i]);
    line_across(dc, kLeft, y + 8, kLeft + 30, y + 8);
    text_at(dc, kLeft + 38, y, TA_LEFT | TA_TOP, series[i].label);
  }

  SelectObject(dc, old_pen);
  SelectObject(dc, old_font);
  for (HPEN p : pens) DeleteObject(p);
  for (HGDIOBJ o : {HGDIOBJ(grid), HGDIOBJ(axis), HGDIOBJ(dashed), HGDIOBJ(font), HGDIOBJ(bold)}) DeleteObject(o);
  *out = to_canvas(dib, kWidth, height);
  return true;
}

}  // namespace panel::scenario
