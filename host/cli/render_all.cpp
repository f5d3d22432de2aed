// panelhost render-all: every gauge, its mouse outline and the whole panel into a folder.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/contract_checks.h"
#include "cli/panel_open.h"
#include "cli/session.h"
#include "support/format.h"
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
  std::vector<std::string> module_folders;  // where the panel's other modules are looked for
  double scale = 0.0;  // 0: each gauge at its header's design width
};

// The file a panel window is drawn into: panel.png for the main panel,
// panel_IDENT.png for each other.
std::string window_file(const std::string& dir, const PanelWindow& w) {
  return dir + "/panel" + (w.main ? std::string() : std::string("_") + std::to_string(w.ident)) + ".png";
}

// Writes every gauge the module has, alone and with its mouse rectangles
// outlined, at the scale (by default its header's design width), and each
// window of the panel file if one is given, saying which file it writes as
// it goes.
int run_render_all(const RenderAllOptions& o) {
  Session session;
  Renderer renderer(session.host);
  PanelFile panel_file;
  int open_status = kExitOk;
  if (!o.panel.empty()) {
    // MODULE is one of the panel's modules (the gauge lines that name it take it); the others are found.
    const ModuleOptions modules{.files = {o.module}, .folders = o.module_folders};
    if (!open_panel("render-all", session, renderer, o.panel, modules, &panel_file, &open_status)) return open_status;
  } else if (!session.open(o.module, &open_status)) {
    return open_status;
  }
  if (!every_module_allowed("render-all", session.host, &open_status)) return open_status;
  if (!make_folder("render-all", o.dir)) return kExitFailed;
  session.apply(o.world);
  LoadedModule& module = *session.host.module_named(module_name(o.module));
  std::vector<GAUGEHDR*> gauges = all_gauges(module);
  for (GAUGEHDR* g : gauges) {
    const double panel_scale = install_scale(panel_file, g);
    session.host.install(g, static_cast<float>(panel_scale > 0 ? panel_scale : renderer.default_scale(g)));
  }
  // The other modules' gauges the panel shows.
  std::string error;
  if (!o.panel.empty() && !install_panel(session.host, panel_file, &error)) {
    std::fprintf(stderr, "panelhost render-all: %s\n", error.c_str());
    return session.finish(kExitFailed);
  }
  session.run_frames(o.frames, o.step);
  int status = kExitOk;
  for (GAUGEHDR* g : gauges) {
    int w = 0, h = 0;
    renderer.design_size(g, &w, &h);
    const double scale = o.scale > 0 ? o.scale : renderer.default_scale(g);
    const Canvas picture = renderer.render(g, scale);
    const std::string base = o.dir + "/" + g->name;
    if (!write_png_file("render-all", picture, base + ".png") ||
        !write_png_file("render-all", outline_mouse_rects(picture, g, scale, w, h), base + "_mouse.png")) {
      return session.finish(kExitFailed);
    }
    std::printf("%s.png, %s_mouse.png: \"%s\" at scale %s, %d x %d pixels\n", base.c_str(), base.c_str(), g->name,
                number_text(scale, 4).c_str(), picture.width(), picture.height());
    std::fflush(stdout);
  }
  for (const PanelWindow& w : panel_file.windows) {
    const std::string path = window_file(o.dir, w);
    if (!write_png_file("render-all", draw_window(renderer, session.host, w), path)) return session.finish(kExitFailed);
    std::printf("%s: window \"%s\", %d x %d pixels, %s\n", path.c_str(), w.title.c_str(), w.width, w.height,
                counted(w.gauges.size(), "gauge").c_str());
  }
  for (int id : renderer.missing_bitmaps()) {
    std::fprintf(stderr, "panelhost render-all: bitmap %d cannot be drawn: %s\n", id,
                 module.bitmaps().problem(id).c_str());
    status = kExitFailed;
  }
  return session.finish(status);
}

std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<RenderAllOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("OUTDIR", o->dir, "the folder to write into (made if missing)")->required();
  add_scale_option(command, o->scale);
  add_world_options(command, o->world);
  add_frames_option(command, o->frames, o->step);
  command.add_option("--module-path", o->module_folders,
                     "with --panel: a folder to look for the panel's other modules in, after the panel file's own "
                     "(repeatable; panelhost.exe's folder last)")
      ->type_name("DIR")
      ->allow_extra_args(false);
  command.add_option("--panel", o->panel,
                     "a panel file: each of its windows drawn too (panel.png for the main one, panel_IDENT.png)");
  return [o] { return run_render_all(*o); };
}

}  // namespace

extern const Command render_all_command = {
    "render-all", "draw every gauge, its mouse rectangles and the windows of a panel file into a folder", define};

}  // namespace panel::cli
