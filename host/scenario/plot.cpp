#include "scenario/plot.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "image/canvas.h"
#include "image/dib_surface.h"

namespace panel::scenario {

namespace {

constexpr int kWidth = 1000, kHeight = 520;
constexpr int kLeft = 80, kRight = 24, kTop = 50, kBottom = 64;
constexpr COLORREF kLineColours[] = {RGB(0, 90, 200), RGB(210, 60, 20), RGB(20, 150, 60),
                                     RGB(150, 40, 170), RGB(200, 140, 0), RGB(0, 150, 160)};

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

}  // namespace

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
  // The ranges: time from start to end, values over every finite sample.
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
  const double vstep = axis_step(lo, hi, 8);
  lo = std::floor(lo / vstep) * vstep;
  hi = std::ceil(hi / vstep) * vstep;
  const double t0 = std::min(0.0, times.front()), t1 = std::max(times.back(), t0 + 1e-9);
  const double tstep = axis_step(t0, t1, 10);

  // With more than one token, the key stands in rows of its own below the plot.
  const int key_rows = series.size() > 1 ? static_cast<int>(series.size()) : 0;
  const int height = kHeight + (key_rows ? 20 * key_rows + 6 : 0);
  DibSurface dib(kWidth, height);
  if (!dib.ok()) {
    *error = "no drawing surface for the plot";
    return false;
  }
  HDC dc = dib.dc();
  const int pw = kWidth - kLeft - kRight, ph = kHeight - kTop - kBottom;
  auto px = [&](double t) { return kLeft + static_cast<int>(std::lround((t - t0) / (t1 - t0) * pw)); };
  auto py = [&](double v) { return kTop + static_cast<int>(std::lround((hi - v) / (hi - lo) * ph)); };

  RECT all{0, 0, kWidth, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  HFONT font = CreateFontA(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
  HFONT bold = CreateFontA(17, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
  HPEN grid = CreatePen(PS_SOLID, 1, RGB(225, 225, 225));
  HPEN axis = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old_font = SelectObject(dc, font);
  HGDIOBJ old_pen = SelectObject(dc, grid);
  SetTextColor(dc, RGB(0, 0, 0));

  // Grid, marks and figures on both axes.
  for (double v = lo; v <= hi + vstep * 1e-6; v += vstep) {
    SelectObject(dc, grid);
    MoveToEx(dc, kLeft, py(v), nullptr);
    LineTo(dc, kLeft + pw, py(v));
    SelectObject(dc, axis);
    MoveToEx(dc, kLeft - 5, py(v), nullptr);
    LineTo(dc, kLeft, py(v));
    text_at(dc, kLeft - 8, py(v) - 8, TA_RIGHT | TA_TOP, figure(v, vstep));
  }
  for (double t = std::ceil(t0 / tstep) * tstep; t <= t1 + tstep * 1e-6; t += tstep) {
    SelectObject(dc, grid);
    MoveToEx(dc, px(t), kTop, nullptr);
    LineTo(dc, px(t), kTop + ph);
    SelectObject(dc, axis);
    MoveToEx(dc, px(t), kTop + ph, nullptr);
    LineTo(dc, px(t), kTop + ph + 5);
    text_at(dc, px(t), kTop + ph + 8, TA_CENTER | TA_TOP, figure(t, tstep));
  }
  SelectObject(dc, axis);
  MoveToEx(dc, kLeft, kTop, nullptr);
  LineTo(dc, kLeft, kTop + ph);
  LineTo(dc, kLeft + pw, kTop + ph);
  if (lo < 0.0 && hi > 0.0) {  // the zero line
    MoveToEx(dc, kLeft, py(0.0), nullptr);
    LineTo(dc, kLeft + pw, py(0.0));
  }
  text_at(dc, kLeft + pw / 2, kHeight - 24, TA_CENTER | TA_TOP, "flight time, seconds");
  if (series.size() == 1) text_at(dc, kLeft, kTop - 20, TA_LEFT | TA_TOP, series[0].label);
  HPEN dashed = CreatePen(PS_DOT, 1, RGB(90, 90, 90));
  SelectObject(dc, dashed);
  for (double r : references) {
    if (!std::isfinite(r)) continue;
    MoveToEx(dc, kLeft, py(r), nullptr);
    LineTo(dc, kLeft + pw, py(r));
    text_at(dc, kLeft + pw - 4, py(r) - 16, TA_RIGHT | TA_TOP, figure(r, vstep / 10.0));
  }

  // One line per token, clipped to the plot area; a gap where a value is missing.
  HRGN clip = CreateRectRgn(kLeft, kTop, kLeft + pw + 1, kTop + ph + 1);
  SelectClipRgn(dc, clip);
  std::vector<HPEN> pens;
  for (size_t i = 0; i < series.size(); ++i) {
    pens.push_back(CreatePen(PS_SOLID, 2, kLineColours[i % std::size(kLineColours)]));
    SelectObject(dc, pens.back());
    std::vector<POINT> run;
    auto flush = [&] {
      if (run.size() >= 2) Polyline(dc, run.data(), static_cast<int>(run.size()));
      run.clear();
    };
    const std::vector<double>& values = series[i].values;
    for (size_t k = 0; k < times.size() && k < values.size(); ++k) {
      if (!std::isfinite(values[k])) {
        flush();
        continue;
      }
      run.push_back({px(times[k]), py(values[k])});
    }
    flush();
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);

  // Title and key.
  SelectObject(dc, bold);
  text_at(dc, kLeft + pw / 2, 4, TA_CENTER | TA_TOP, title);
  SelectObject(dc, font);
  int y = kHeight;
  for (int i = 0; i < key_rows; ++i, y += 20) {
    SelectObject(dc, pens[i]);
    MoveToEx(dc, kLeft, y + 8, nullptr);
    LineTo(dc, kLeft + 30, y + 8);
    text_at(dc, kLeft + 38, y, TA_LEFT | TA_TOP, series[i].label);
  }

  SelectObject(dc, old_pen);
  SelectObject(dc, old_font);
  for (HPEN p : pens) DeleteObject(p);
  DeleteObject(grid);
  DeleteObject(axis);
  DeleteObject(dashed);
  DeleteObject(font);
  DeleteObject(bold);

  *out = Canvas(kWidth, height);
  const uint8_t* bits = dib.bits();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = bits + (static_cast<size_t>(y) * kWidth + x) * 4;
      out->at(x, y) = {p[2], p[1], p[0], 255};
    }
  }
  return true;
}

}  // namespace panel::scenario
