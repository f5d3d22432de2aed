// panelhost sheet: every gauge at scale 1, in the poses the gauge sheet draws of it.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/contract_checks.h"
#include "cli/session.h"
#include "render/gauge_sheet.h"
#include "render/render.h"

namespace panel::cli {

namespace {

// Loads one module, draws its gauges onto a single canvas and writes that as a PNG. define binds
// the arguments to a SheetOptions shared with the returned function, and run_sheet passes one
// Session through loading, contract checks, world options and drawing. A failure before the
// drawing returns its own status; later exits go through session.finish.
struct SheetOptions {
  std::string module;
  std::string out;
  WorldOptions world;
  int frames = 1;
  double step = 0.0;
};

// Writes the gauge sheet of every gauge the module has.
int run_sheet(const SheetOptions& o) {
  Session session;
  int open_status = kExitOk;
  if (!session.open(o.module, &open_status)) return open_status;
  if (!contract_checks_allow("sheet", session.host, all_gauges(session.host.module()), &open_status)) return open_status;
  session.apply(o.world);
  Renderer renderer(session.host);
  // The frames are passed as a callback, so gauge_sheet decides when they run. By default that is
  // one frame with a step of 0, during which the world stands still.
  const Canvas sheet = gauge_sheet(session.host, renderer, [&] { session.run_frames(o.frames, o.step); });
  // Read only after the drawing. A missing bitmap is told on stderr and leaves the exit status as
  // it is.
  for (int id : renderer.missing_bitmaps()) std::fprintf(stderr, "panelhost: bitmap %d is missing\n", id);
  if (!write_png_file("sheet", sheet, o.out)) return session.finish(kExitFailed);
  std::printf("%s: %d x %d pixels\n", o.out.c_str(), sheet.width(), sheet.height());
  return session.finish(kExitOk);
}

std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<SheetOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("OUT", o->out, "the PNG to write (its folder is made if missing)")->required()->check(png_file_name());
  add_world_options(command, o->world);
  add_frames_option(command, o->frames, o->step);
  return [o] { return run_sheet(*o); };
}

}  // namespace

extern const Command sheet_command = {
    "sheet", "draw every gauge at scale 1: what moves at three places of its travel, each image of its icons, a gauge where nothing moves once", define};

}  // namespace panel::cli
