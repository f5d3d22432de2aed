/*
 * Looks for faults in a resolved panel that no single line shows, and reports them as warnings,
 * never as errors. check_layout needs only the file, with the design sizes and heights that
 * resolving filled in. check_window_references needs the live host: it clicks through the gauges,
 * collects the window idents their clicks toggle, and compares these with the file's windows in
 * both directions.
 */
#include "panel/panel_checks.h"

#include <algorithm>
#include <map>
#include <set>

#include "support/format.h"
#include "input/mouse.h"

namespace panel {

namespace {

std::string box(const PanelGauge& g) { return format("at (%d, %d), %d x %d", g.x, g.y, g.width, g.height); }

std::string placement_name(const PanelGauge& g) {
  return format("gauge%02d %s!%s", g.number, g.module.c_str(), g.name.c_str());
}

// Boxes are half open, so gauges that merely touch do not overlap: with one at x 0, 100 wide, and
// the next at x 100, the test 100 < 0 + 100 fails.
bool overlap(const PanelGauge& a, const PanelGauge& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

void check_layout(const PanelFile& file, PanelProblems* problems, bool each) {
  std::string enlarged;
  int enlarged_count = 0, first_line = 0;
  auto warn = [&](int line, const std::string& what) {
    problems->warnings.push_back(file.source + ":" + std::to_string(line) + ": " + what);
  };
  for (const PanelWindow& w : file.windows) {
    for (size_t i = 0; i < w.gauges.size(); ++i) {
      const PanelGauge& g = w.gauges[i];
      // Only earlier gauges are compared, so a pair is reported once, at the gauge drawn later.
      // The break keeps it to one warning a gauge, naming the first it covers.
      for (size_t j = 0; j < i; ++j) {
        if (overlap(g, w.gauges[j])) {
          warn(g.line, placement_name(g) + " " + box(g) + " overlaps " + placement_name(w.gauges[j]) + " " +
                           box(w.gauges[j]) + " (line " + std::to_string(w.gauges[j].line) + "), and is drawn over it");
          break;
        }
      }
      // The width test also skips gauges that were not resolved, and keeps the division below from
      // a zero width.
      if (g.design_width > 0 && (g.width > g.design_width || g.height > g.design_height)) {
        if (each) {
          warn(g.line, placement_name(g) + " is shown " + std::to_string(g.width) + " x " + std::to_string(g.height) +
                           ", larger than its pictures (" + std::to_string(g.design_width) + " x " +
                           std::to_string(g.design_height) + "): they are drawn enlarged");
        }
        if (!enlarged_count++) first_line = g.line;
        // The factor is that of the axis enlarged more: 300 x 200 pictures shown at 450 x 200 give
        // 1.5x.
        enlarged += format("%s%s (line %d) %.2gx", enlarged.empty() ? "" : ", ", g.name.c_str(), g.line,
                           std::max(double(g.width) / g.design_width, double(g.height) / g.design_height));
      }
    }
  }
  if (!each && enlarged_count) {
    warn(first_line, format("%d gauge%s shown larger than %s pictures, drawn enlarged: %s (validate --panel lists each)",
                            enlarged_count, enlarged_count == 1 ? " is" : "s are", enlarged_count == 1 ? "its" : "their",
                            enlarged.c_str()));
  }
}

void check_window_references(PanelHost& host, const PanelFile& file, PanelProblems* problems) {
  auto warn = [&](int line, const std::string& what) {
    problems->warnings.push_back(file.source + ":" + std::to_string(line) + ": " + what);
  };
  // Taken before the first click, since the clicks toggle windows; the loop after the probing puts
  // these states back.
  std::map<uint32_t, bool> was_open;
  for (const PanelWindow& w : file.windows) {
    if (!w.main) was_open[w.ident] = host.services().window_open(w.ident);
  }
  std::set<uint32_t> opened;
  std::set<const GAUGEHDR*> probed;
  for (const PanelWindow& w : file.windows) {
    for (const PanelGauge& g : w.gauges) {
      // A gauge on several lines is clicked once, and its warnings carry the first of those lines.
      // It is marked before the install, so one that fails to install is not tried again.
      if (!g.gauge || !probed.insert(g.gauge).second) continue;
      // Remembers whether this function installed the gauge, so that one the caller had installed
      // is not removed at the end.
      const bool ours = !host.installed(g.gauge);
      if (ours && !host.install(g.gauge, 1.0f)) continue;
      const ModuleLog& log = host.owner(g.gauge).module.log();
      host.clock().tick(0.0);
      Mouse mouse(host);
      const float scale = g.gauge->display_scale_x > 0 ? g.gauge->display_scale_x : 1.0f;
      for (const MouseRegion& r : mouse_regions(g.gauge, g.design_width, g.design_height)) {
        if (r.record->type != MOUSE_RECT_CHILD || !(r.record->mouse_flags & MOUSE_LEFT_SINGLE)) continue;
        // The count of toggles before the click marks where this click's own begin, so
        // since(before) leaves out those of earlier rectangles.
        const size_t before = log.window_toggles().given();
        // Regions are in design pixels and a press in displayed ones: a rectangle at x 100, 20
        // wide, at scale 0.5 is pressed at (100 + 10) * 0.5 = 55.
        mouse.press(g.gauge, static_cast<int>((r.x + r.width / 2) * scale), static_cast<int>((r.y + r.height / 2) * scale));
        mouse.release();
        for (uint32_t ident : log.window_toggles().since(before)) {
          opened.insert(ident);
          const PanelWindow* target = file.by_ident(ident);
          if (!target) {
            warn(g.line, placement_name(g) + ": its rectangle at (" + std::to_string(r.x) + ", " + std::to_string(r.y) +
                             "), " + std::to_string(r.width) + " x " + std::to_string(r.height) +
                             " of its design pixels opens window " + std::to_string(ident) +
                             ", which the panel file does not have");
          }
        }
      }
      if (ours) host.remove(g.gauge);
    }
  }
  for (const auto& [ident, open] : was_open) host.services().set_window_open(ident, open);
  for (const PanelWindow& w : file.windows) {
    if (!w.main && !opened.count(w.ident)) {
      warn(w.line, format("[Window%02d] \"%s\", ident %u, is opened by no gauge's click%s", w.number, w.title.c_str(),
                          w.ident, w.visible ? " (it opens at the start; once closed, only view's keyboard opens it)"
                                             : ": only view's keyboard opens it"));
    }
  }
}

}  // namespace panel
