// panelhost render: draw one gauge into a PNG.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/session.h"
#include "render/render.h"

namespace panel::cli {

namespace {

struct RenderOptions {
  GaugeOptions gauge;
  std::string out;
  bool mouse = false;
};

int run_render(const RenderOptions& o) {
  Session session;
  double scale = 0;
  int status = kExitOk;
  GAUGEHDR* gauge = session.begin(o.gauge, &scale, &status);
  if (!gauge) return status;
  Renderer renderer(session.host);
  int width = 0, height = 0;
  if (!renderer.picture_size(gauge, scale, &width, &height)) {
    std::fprintf(stderr, "panelhost render: at scale %g the picture would be %d x %d pixels; the host draws at most %d a side\n",
                 scale, width, height, Renderer::kMaxPictureSide);
    return kExitBadInput;
  }
  Canvas canvas = renderer.render(gauge, scale);
  if (o.mouse) {
    int w = 0, h = 0;
    renderer.design_size(gauge, &w, &h);
    canvas = outline_mouse_rects(canvas, gauge, scale, w, h);
  }
  for (int id : renderer.missing_bitmaps()) {
    std::fprintf(stderr, "panelhost: bitmap %d cannot be drawn: %s\n", id, session.host.module().bitmaps().problem(id).c_str());
    status = kExitFailed;
  }
  if (!canvas.write_png(o.out)) {
    std::fprintf(stderr, "panelhost: cannot write %s\n", o.out.c_str());
    return session.finish(kExitFailed);
  }
  std::printf("%s: \"%s\" at scale %g, %d x %d pixels\n", o.out.c_str(), gauge->name, scale, canvas.width(),
              canvas.height());
  return session.finish(status);
}

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<RenderOptions>();
  add_gauge_options(command, o->gauge, true);
  command.add_option("OUT", o->out, "the PNG file to write")->required();
  command.add_flag("--mouse", o->mouse, "outline the mouse rectangles, labelled with cursor, help id and action");
  return [o] { return run_render(*o); };
}

}  // namespace

extern const Command render_command = {"render", "draw a gauge into a PNG after the given variables and frames",
                                        define};

}  // namespace panel::cli
