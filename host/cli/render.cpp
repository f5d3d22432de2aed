// panelhost render: draw one gauge into a PNG.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/contract_checks.h"
#include "cli/panel_open.h"
#include "cli/session.h"
#include "support/format.h"
#include "panel/panel_drawing.h"
#include "render/render.h"
#include "support/near_miss.h"

namespace panel::cli {

namespace {

// Whether OUT names a PNG; else says so, the one line of a bad command line.
bool png_name(const std::string& out) {
  // The check takes its text by non-const reference, so it gets a copy.
  std::string name = out;
  const std::string problem = png_file_name().refuse(name);
  if (problem.empty()) return true;
  std::fprintf(stderr, "panelhost render: OUT: %s (see panelhost render --help)\n", problem.c_str());
  return false;
}

// As parsed, the panel form has OUT in gauge.module; run_render moves it to out before anything
// reads it there.
struct RenderOptions {
  GaugeOptions gauge;
  std::string out;
  bool mouse = false;
  std::string panel;   // a panel file: draw one of its windows instead of one gauge
  std::string window;  // which (default: the main panel)
  ModuleOptions modules;  // the panel's modules (default: those its gauge lines name, found)
};

// One window of a panel file, at its size, after the world options and frames.
int run_render_panel(const RenderOptions& o) {
  Session session;
  // Built on session.host, so it is declared after the session and destroyed before it.
  Renderer renderer(session.host);
  PanelFile file;
  int status = kExitOk;
  if (!open_panel("render", session, renderer, o.panel, o.modules, &file, &status)) return status;
  if (!every_module_allowed("render", session.host, &status)) return status;
  const PanelWindow* window = o.window.empty() ? file.main_window() : file.find(o.window);
  if (!window) {
    std::string names;
    std::vector<std::string> known;
    for (const PanelWindow& w : file.windows) {
      const std::string ident = w.main ? std::string("MAIN_PANEL") : std::to_string(w.ident);
      names += (names.empty() ? "" : ", ") + ident + " \"" + w.title + "\"";
      // All three spellings feed the near-miss hint, while the message lists only ident and title.
      // Window 3 with ident 120 and title Radio is listed as 120 "Radio" and adds 120, Radio and
      // Window03 to the candidates.
      known.insert(known.end(), {ident, w.title, "Window" + format("%02d", w.number)});
    }
    std::fprintf(stderr, "panelhost render: %s has no window \"%s\" (it has: %s)%s\n", o.panel.c_str(), o.window.c_str(),
                 names.c_str(), did_you_mean(o.window, known).c_str());
    return kExitBadInput;
  }
  // Applied before the gauges are installed, so that they start in the world the options describe.
  session.apply(o.gauge.world);
  std::string error;
  // From here on each return goes through session.finish, so that violations logged by the gauges
  // are reported even when the drawing fails.
  if (!install_panel(session.host, file, &error)) {
    std::fprintf(stderr, "panelhost render: %s\n", error.c_str());
    return session.finish(kExitFailed);
  }
  session.run_frames(o.gauge.frames, o.gauge.step);
  Canvas canvas = draw_window(renderer, session.host, *window);
  if (o.mouse) {
    // Each gauge's mouse map in its box, the later gauges over the earlier as they are drawn.
    for (const PanelGauge& g : window->gauges) {
      // An unresolved gauge has no rectangles to outline, and design_width is the divisor of the
      // scale below.
      if (!g.gauge || g.design_width <= 0) continue;
      // The outliner works on a picture of one gauge with its corner at 0,0, so the box is cut
      // out, outlined and put back.
      Canvas part(g.width, g.height);
      for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
          // A box may hang over the window's edge, so each pixel is tested. With g.x = -10 and a
          // width of 100, columns 0 to 9 of the part stay as the new canvas has them and columns
          // 10 to 99 come from canvas columns 0 to 89.
          if (g.x + x >= 0 && g.x + x < canvas.width() && g.y + y >= 0 && g.y + y < canvas.height()) {
            part.at(x, y) = canvas.at(g.x + x, g.y + y);
          }
        }
      }
      // The scale is taken from the width: a box 150 wide for a design width of 300 gives 0.5. The
      // cast matters, as integer division would give 0.
      const Canvas mapped = outline_mouse_rects(part, g.gauge, double(g.width) / g.design_width, g.design_width,
                                                g.design_height);
      for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
          if (g.x + x >= 0 && g.x + x < canvas.width() && g.y + y >= 0 && g.y + y < canvas.height()) {
            // Written back before the next gauge is cut out, so a gauge that overlaps this one
            // starts from pixels that already hold these outlines.
            canvas.at(g.x + x, g.y + y) = mapped.at(x, y);
          }
        }
      }
    }
  }
  // Asked after the drawing. A bitmap that cannot be drawn does not hold back the picture: the
  // file is still written, and the status tells of the failure.
  for (int id : renderer.missing_bitmaps()) {
    std::fprintf(stderr, "panelhost: bitmap %d cannot be drawn: %s\n", id, session.host.module().bitmaps().problem(id).c_str());
    status = kExitFailed;
  }
  if (!write_png_file("render", canvas, o.out)) return session.finish(kExitFailed);
  std::printf("%s: window \"%s\" of %s, %d x %d pixels, %s\n", o.out.c_str(), window->title.c_str(),
              o.panel.c_str(), canvas.width(), canvas.height(), counted(window->gauges.size(), "gauge").c_str());
  return session.finish(status);
}

// Taken by value because the panel form rewrites it. Command line mistakes are refused in both
// forms before a Session exists, so no module is loaded for them.
int run_render(RenderOptions o) {
  if (!o.panel.empty()) {
    // With a panel file the one argument given lands in MODULE's place.
    if (o.gauge.module.empty()) {
      std::fprintf(stderr, "panelhost render: OUT is required (render --panel FILE [--window W] OUT)\n");
      return kExitBadInput;
    }
    // Positionals fill MODULE, GAUGE, OUT in turn, so a second argument after --panel shows up in
    // gauge.gauge.
    if (!o.gauge.gauge.empty() || !o.out.empty()) {
      std::fprintf(stderr, "panelhost render: with --panel give only OUT (render --panel FILE [--window W] OUT)\n");
      return kExitBadInput;
    }
    // Zero stands for the default scale, so only a value above it means that one was asked for.
    if (o.gauge.scale > 0) {
      std::fprintf(stderr, "panelhost render: --panel draws a window at its own size: no --scale with it\n");
      return kExitBadInput;
    }
    o.out = o.gauge.module;
    if (!png_name(o.out)) return kExitBadInput;
    return run_render_panel(o);
  }
  // Checked by hand: the parser cannot require these three, since the panel form fills only the
  // first.
  if (o.gauge.gauge.empty() || o.out.empty()) {
    std::fprintf(stderr, "panelhost render: MODULE, GAUGE and OUT are required (or --panel FILE OUT)\n");
    return kExitBadInput;
  }
  // Refused and not ignored, so that a forgotten --panel does not quietly draw something else.
  if (!o.window.empty() || !o.modules.files.empty() || !o.modules.folders.empty()) {
    std::fprintf(stderr, "panelhost render: --window, --module and --module-path go with --panel\n");
    return kExitBadInput;
  }
  if (!png_name(o.out)) return kExitBadInput;
  Session session;
  double scale = 0;
  int status = kExitOk;
  // On success the frames have already run and scale holds the one in use, the default filled in
  // where none was given. On null the message is printed and status is set.
  GAUGEHDR* gauge = session.begin(o.gauge, &scale, &status);
  if (!gauge) return status;
  Renderer renderer(session.host);
  int width = 0, height = 0;
  // Asked before rendering, so that an oversized picture is refused before it is drawn. The
  // message needs width and height, so they must be filled on refusal too.
  if (!renderer.picture_size(gauge, scale, &width, &height)) {
    std::fprintf(stderr, "panelhost render: at scale %s the picture would be %d x %d pixels; the host draws at most %d a side\n",
                 number_text(scale, 4).c_str(), width, height, Renderer::kMaxPictureSide);
    return kExitBadInput;
  }
  Canvas canvas = renderer.render(gauge, scale);
  if (o.mouse) {
    // The rectangles are outlined at the same scale the picture was drawn at, or they would not
    // sit on what they cover.
    int w = 0, h = 0;
    renderer.design_size(gauge, &w, &h);
    canvas = outline_mouse_rects(canvas, gauge, scale, w, h);
  }
  for (int id : renderer.missing_bitmaps()) {
    std::fprintf(stderr, "panelhost: bitmap %d cannot be drawn: %s\n", id, session.host.module().bitmaps().problem(id).c_str());
    status = kExitFailed;
  }
  if (!write_png_file("render", canvas, o.out)) return session.finish(kExitFailed);
  std::printf("%s: \"%s\" at scale %s, %d x %d pixels\n", o.out.c_str(), gauge->name, number_text(scale, 4).c_str(),
              canvas.width(), canvas.height());
  return session.finish(status);
}

// The parser writes through references into *o after this function has returned, and the returned
// function reads it later still. Its captured shared_ptr is what keeps the options alive until
// then.
std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<RenderOptions>();
  command.usage({"[OPTIONS] MODULE GAUGE OUT", "--panel FILE [--window W] [OPTIONS] OUT"});
  command.add_option("MODULE", o->gauge.module, "the gauge module (a 32-bit DLL); with --panel, OUT");
  command.add_option("GAUGE", o->gauge.gauge, "the gauge's name, as its header has it");
  command.add_option("OUT", o->out, "the PNG file to write (its folder is made if missing)");
  add_scale_option(command, o->gauge.scale);
  add_world_options(command, o->gauge.world);
  add_frames_option(command, o->gauge.frames, o->gauge.step);
  command.add_flag("--mouse", o->mouse,
                   "outline the mouse rectangles, labelled with cursor, help id and action (with --panel: every gauge's, in its box)");
  command.add_option("--panel", o->panel, "a panel file: draw one of its windows (render --panel FILE OUT)");
  command.add_option("--window", o->window,
                     "with --panel: the window, by ident, MAIN_PANEL, section name or title (default: the main panel)");
  add_module_options(command, o->modules, "with --panel: ");
  return [o] { return run_render(*o); };
}

}  // namespace

// Without extern a const at namespace scope would be visible in this file alone.
extern const Command render_command = {"render", "draw a gauge, or a window of a panel file, into a PNG after the given variables and frames",
                                        define};

}  // namespace panel::cli
