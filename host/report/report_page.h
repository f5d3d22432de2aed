// The report of a module as one HTML page for the author who receives it,
// read top-down: a contents list; the summary (module, version, verdict,
// counts, duration); the panel file's windows; every gauge at three scales
// beside its mouse map; the flight of a scenario with its pictures (those
// compared with kept ones side by side with the kept one and the
// difference); the validation grouped by gauge, failures open and passes
// folded; the fuzz. The pictures are drawn
// here into the page's folder; the command gathers what the page shows.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "panel/panel_file.h"

namespace panel {
class PanelHost;
class Renderer;
}  // namespace panel

namespace panel::report {

// The scales every gauge is drawn at.
inline constexpr double kScales[] = {0.5, 1.0, 2.0};

// One window of the panel file as the page shows it.
struct WindowPicture {
  std::string title;
  std::string what;  // "the main panel", "ident 1003"
  std::string file;  // relative to the page
};

// What the page shows; sections without their input are left out.
struct PageContents {
  std::string module;
  nlohmann::ordered_json validation;  // as validate --format json has it
  nlohmann::ordered_json info;        // as info --format json has it
  std::string panel;                  // the panel file; empty: no panel section
  std::vector<WindowPicture> windows;
  std::string scenario;               // empty: no flight section
  nlohmann::ordered_json flight;      // as fly --format json has it
  // Each picture compared with a kept one, the kept one copied beside the
  // page (relative to it), in the order of flight["pictures"].
  std::vector<std::string> kept_copies;
  double seconds = 0;                 // how long the report took
};

// A duration as a person reads it: "2.4 s", "12 ms" where seconds round to
// zero, "40 µs" below a millisecond.
std::string duration_text(double seconds);

// Called once the module is described, in the host that described it:
// draws every gauge of the description at each scale into dir/gauges
// (installed at scale 1, one frame run). False, with "cannot write PATH:
// REASON" in *error, when a picture cannot be written.
bool draw_gauges(PanelHost& host, const nlohmann::ordered_json& info, const std::string& dir, std::string* error);

// Called with the panel file's gauges installed and run: draws each of its
// windows into dir/panel. False, with the reason in *error, as draw_gauges.
bool draw_windows(Renderer& renderer, const PanelHost& host, const PanelFile& file, const std::string& dir,
                  std::vector<WindowPicture>* out, std::string* error);

// The page, its pictures named relative to dir, the folder it goes into.
std::string page_html(const PageContents& page, const std::string& dir);

}  // namespace panel::report
