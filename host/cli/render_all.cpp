// panelhost render-all: every gauge, its mouse outline and the whole panel into a folder.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/panel_open.h"
#include "cli/session.h"
#include "panel/panel_drawing.h"
#include "render/render.h"

namespace panel::cli {

namespace {

struct RenderAllOptions {
  std::string module;
  std::string dir;
  WorldOptions world;
  int frames = 1;
  double step = 0.0;
  std::string panel;  // a panel file whose windows are drawn too
};

// The file a panel window is drawn into: panel.png for the main panel,
// panel_IDENT.png for each other.
std::string window_file(const std::string& dir, const PanelWindow& w) {
  return dir + "/panel" + (w.main ? std::string() : "_" + std::to_string(w.ident)) + ".png";
}

// Writes every gauge the module has, at design scale and with its mouse
// rectangles outlined, and each window of the panel file if one is given.
int run_render_all(const RenderAllOptions& o) {
  Session session;
  Renderer renderer(session.host);
  PanelFile panel_file;
  int open_status = kExitOk;
  if (!o.panel.empty()) {
    if (!open_panel("render-all", session, renderer, o.panel, o.module, &panel_file, &open_status)) return open_status;
  } else if (!session.open(o.module, &open_status)) {
    return open_status;
  }
  CreateDirectoryA(o.dir.c_str(), nullptr);
  session.apply(o.world);
  std::vector<GAUGEHDR*> gauges;
  for (size_t i = 0; i < GAUGE_COUNT; ++i) {
    if (GAUGEHDR* g = session.host.module().gauge(i)) gauges.push_back(g);
  }
  for (GAUGEHDR* g : gauges) {
    const double panel_scale = install_scale(panel_file, g);
    session.host.gauges().install(g, static_cast<float>(panel_scale > 0 ? panel_scale : renderer.default_scale(g)));
  }
  session.run_frames(o.frames, o.step);
  int status = kExitOk;
  for (GAUGEHDR* g : gauges) {
    int w = 0, h = 0;
    renderer.design_size(g, &w, &h);
    const Canvas design = renderer.render(g, 1.0);
    const std::string base = o.dir + "/" + g->name;
    if (!design.write_png(base + ".png") || !outline_mouse_rects(design, g, 1.0, w, h).write_png(base + "_mouse.png")) {
      status = kExitFailed;
    }
    std::printf("%s.png, %s_mouse.png\n", base.c_str(), base.c_str());
  }
  for (const PanelWindow& w : panel_file.windows) {
    const std::string path = window_file(o.dir, w);
    if (!draw_window(renderer, session.host, w).write_png(path)) status = kExitFailed;
    std::printf("%s: window \"%s\", %d x %d pixels, %u gauges\n", path.c_str(), w.title.c_str(), w.width, w.height,
                static_cast<unsigned>(w.gauges.size()));
  }
  for (int id : renderer.missing_bitmaps()) std::fprintf(stderr, "panelhost: bitmap %d is missing\n", id);
  return session.finish(status);
}

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<RenderAllOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("OUTDIR", o->dir, "the folder to write into (made if missing)")->required();
  add_world_options(command, o->world);
  add_frames_option(command, o->frames, o->step);
  command.add_option("--panel", o->panel,
                     "a panel file: each of its windows drawn too (panel.png for the main one, panel_IDENT.png)");
  return [o] { return run_render_all(*o); };
}

}  // namespace

extern const Command render_all_command = {
    "render-all", "draw every gauge, its mouse rectangles and the windows of a panel file into a folder", define};

}  // namespace panel::cli
