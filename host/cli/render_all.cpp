// panelhost render-all: every gauge, its mouse outline and the whole panel into a folder.
#include <windows.h>

#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/session.h"
#include "panel/layout.h"
#include "render/render.h"

namespace panel::cli {

namespace {

struct RenderAllOptions {
  std::string module;
  std::string dir;
  WorldOptions world;
  int frames = 1;
  double step = 0.0;
};

// Writes every gauge the module has, at design scale and with its mouse
// rectangles outlined, and the whole panel at the gauges' design widths.
int run_render_all(const RenderAllOptions& o) {
  Session session;
  int open_status = kExitOk;
  if (!session.open(o.module, &open_status)) return open_status;
  CreateDirectoryA(o.dir.c_str(), nullptr);
  session.apply(o.world);
  Renderer renderer(session.host);
  std::vector<GAUGEHDR*> gauges;
  for (size_t i = 0; i < GAUGE_COUNT; ++i) {
    if (GAUGEHDR* g = session.host.module().gauge(i)) gauges.push_back(g);
  }
  for (GAUGEHDR* g : gauges) session.host.gauges().install(g, static_cast<float>(renderer.default_scale(g)));
  session.run_frames(o.frames, o.step);
  int status = kExitOk;
  std::vector<Canvas> parts;
  for (GAUGEHDR* g : gauges) {
    int w = 0, h = 0;
    renderer.design_size(g, &w, &h);
    const Canvas design = renderer.render(g, 1.0);
    const std::string base = o.dir + "/" + g->name;
    if (!design.write_png(base + ".png") || !outline_mouse_rects(design, g, 1.0, w, h).write_png(base + "_mouse.png")) {
      status = kExitFailed;
    }
    parts.push_back(renderer.render(g, renderer.default_scale(g)));
    std::printf("%s.png, %s_mouse.png\n", base.c_str(), base.c_str());
  }
  if (!compose_panel(parts).write_png(o.dir + "/panel.png")) status = kExitFailed;
  std::printf("%s/panel.png: %u gauges\n", o.dir.c_str(), static_cast<unsigned>(gauges.size()));
  for (int id : renderer.missing_bitmaps()) std::fprintf(stderr, "panelhost: bitmap %d is missing\n", id);
  return session.finish(status);
}

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<RenderAllOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("OUTDIR", o->dir, "the folder to write into (made if missing)")->required();
  add_world_options(command, o->world);
  add_frames_option(command, o->frames, o->step);
  return [o] { return run_render_all(*o); };
}

}  // namespace

extern const Command render_all_command = {
    "render-all", "draw every gauge, its mouse rectangles and the whole panel into a folder", define};

}  // namespace panel::cli
