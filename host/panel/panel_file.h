// Panel configuration files: the INI file an aircraft carries beside its
// gauge modules, saying which panel windows there are, how large each is,
// where it opens and which gauges stand where in it.
//
//   [Window Titles]
//   Window00=Main panel
//   Window01=Altimeter
//
//   [Window00]
//   size_mm=1600,1000             the window's size, in the host's pixels
//   position=7                    or window_pos=X,Y (screen pixels)
//   visible=1
//   ident=MAIN_PANEL              or a number: the ident gauges toggle
//   background_color=40,40,44
//   file=main_panel.png           a picture beside the panel file (PNG or BMP), under the gauges
//   gauge00=MYGAUGE!MyGauge, 330, 150, 302           MODULE!Gauge, x, y, w[, h]
//
// Comments start with // or ; anywhere on a line. Section and key names are
// read without regard to case. Reading happens in two stages: the text alone
// (read_panel), then against the loaded module (resolve_panel), which finds
// each gauge, gives a missing height from the gauge's aspect and checks that
// every gauge lies inside its window. Every error names the file, the line
// and what is wrong; unknown keys are warned about and ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image/canvas.h"

struct GAUGEHDR;

namespace panel {

// One gaugeNN line.
struct PanelGauge {
  int line = 0;
  int number = 0;      // NN of gaugeNN: gauges are drawn in this order
  std::string module;  // the module's file name without .dll (a line that gives .dll is read without it)
  std::string name;    // the gauge's name in the module
  int x = 0, y = 0, width = 0, height = 0;  // window pixels; height 0 until resolved when not given
  bool height_given = false;
  GAUGEHDR* gauge = nullptr;  // set by resolve_panel
  int design_width = 0, design_height = 0;  // the gauge's own size, set by resolve_panel
};

// One [WindowNN] section.
struct PanelWindow {
  int line = 0;        // the section's head
  int number = 0;      // NN
  std::string title;   // from [Window Titles], else "WindowNN"
  int width = 0, height = 0;
  int position = -1;   // 0 .. 8, the screen in three rows of three, or -1
  bool has_window_pos = false;
  int window_x = 0, window_y = 0;
  bool visible = false;
  bool main = false;   // ident=MAIN_PANEL
  uint32_t ident = 0;  // a numeric ident (0 for the main panel)
  Rgba background{40, 40, 44, 255};
  // file=: a picture beside the panel file, drawn over the background and
  // under the gauges, stretched to the window's size where it differs;
  // read by read_panel_file (empty until then, and for none).
  std::string picture_file;
  int picture_line = 0;
  Canvas picture;
  std::vector<PanelGauge> gauges;  // in gaugeNN order
};

struct PanelFile {
  std::string source;  // the file's name, as errors give it
  std::vector<PanelWindow> windows;  // in WindowNN order

  const PanelWindow* main_window() const;
  const PanelWindow* by_ident(uint32_t ident) const;
  // The window a --window argument names: an ident number, MAIN_PANEL, the
  // section's name (Window01) or its title, case ignored; null for none.
  const PanelWindow* find(std::string_view what) const;
};

struct PanelProblems {
  std::vector<std::string> errors;    // each "SOURCE:LINE: what is wrong"
  std::vector<std::string> warnings;  // likewise
};

// Reads the text of a panel file; false with the errors when it has any (and
// then *out is not to be used).
bool read_panel(std::string_view text, const std::string& source, PanelFile* out, PanelProblems* problems);
// Reads the file PATH (errors name it as given).
bool read_panel_file(const std::string& path, PanelFile* out, PanelProblems* problems);

// What the loaded module offers: its file name without .dll and, for a
// gauge name, the gauge and its size in design pixels (null for none).
struct PanelModule {
  std::string name;
  std::function<GAUGEHDR*(std::string_view gauge, int* width, int* height)> find;
  std::vector<std::string> gauges;  // every gauge name it has, for the name a mistyped one meant
};

// Finds every gauge line's gauge in its module among those given (the
// module name matched without regard to case, the gauge name exactly),
// gives missing heights from the gauge's aspect and checks that each gauge
// lies inside its window.
bool resolve_panel(PanelFile* file, const std::vector<PanelModule>& modules, PanelProblems* problems);
inline bool resolve_panel(PanelFile* file, const PanelModule& module, PanelProblems* problems) {
  return resolve_panel(file, std::vector<PanelModule>{module}, problems);
}

// The modules a panel file's gauge lines name, each once, in the order of
// their first lines (the main window's first), with that line.
struct NamedModule {
  std::string name;
  int line = 0;
};
std::vector<NamedModule> named_modules(const PanelFile& file);

}  // namespace panel
