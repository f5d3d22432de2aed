// panelhost render: draw one gauge into a PNG.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/session.h"
#include "render/render.h"

namespace panel::cli {

namespace {

struct RenderOptions {
  std::string module;
  std::string gauge;
  std::string out;
  double scale = 0.0;  // 0: the header's design width
  bool mouse = false;
  WorldOptions world;
  int frames = 1;
};

int run_render(const RenderOptions& o) {
  Session session;
  if (!session.open(o.module)) return kExitBadInput;
  GAUGEHDR* gauge = session.gauge(o.gauge);
  if (!gauge) return kExitBadInput;
  session.apply(o.world);
  double scale = o.scale;
  session.start(gauge, &scale, o.frames);
  Renderer renderer(session.host);
  Canvas canvas = renderer.render(gauge, scale);
  if (o.mouse) {
    int w = 0, h = 0;
    renderer.design_size(gauge, &w, &h);
    canvas = outline_mouse_rects(canvas, gauge, scale, w, h);
  }
  for (int id : renderer.missing_bitmaps()) std::fprintf(stderr, "panelhost: bitmap %d is missing\n", id);
  if (!canvas.write_png(o.out)) {
    std::fprintf(stderr, "panelhost: cannot write %s\n", o.out.c_str());
    return kExitFailed;
  }
  std::printf("%s: \"%s\" at scale %g, %d x %d pixels\n", o.out.c_str(), gauge->name, scale, canvas.width(),
              canvas.height());
  return kExitOk;
}

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<RenderOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("GAUGE", o->gauge, "the gauge's name, as its header has it")->required();
  command.add_option("OUT", o->out, "the PNG file to write")->required();
  add_scale_option(command, o->scale);
  command.add_flag("--mouse", o->mouse, "outline the mouse rectangles, labelled with cursor, help id and action");
  add_world_options(command, o->world);
  add_frames_option(command, o->frames);
  return [o] { return run_render(*o); };
}

}  // namespace

extern const Command render_command = {"render", "draw a gauge into a PNG after the given variables and frames",
                                        define};

}  // namespace panel::cli
