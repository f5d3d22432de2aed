// panelhost tooltip: rest the pointer on a gauge and print the tooltip shown there.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/session.h"
#include "cli/values.h"
#include "input/mouse.h"
#include "input/tooltip.h"

namespace panel::cli {

namespace {

struct TooltipOptions {
  std::string module;
  std::string gauge;
  int x = 0, y = 0;
  double scale = 0.0;  // 0: the header's design width
  WorldOptions world;
  int frames = 1;
};

int run_tooltip(const TooltipOptions& o) {
  Session session;
  if (!session.open(o.module)) return kExitBadInput;
  GAUGEHDR* gauge = session.gauge(o.gauge);
  if (!gauge) return kExitBadInput;
  session.apply(o.world);
  double scale = o.scale;
  session.start(gauge, &scale, o.frames);
  Mouse mouse(session.host);
  const std::string text = mouse.hover(gauge, o.x, o.y);
  if (text.empty()) {
    std::printf("\"%s\" at (%d, %d): no tooltip\n", gauge->name, o.x, o.y);
  } else {
    std::printf("\"%s\" at (%d, %d): %s\n", gauge->name, o.x, o.y, cp1252_to_utf8(text).c_str());
  }
  return session.report_violations();
}

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<TooltipOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("GAUGE", o->gauge, "the gauge's name, as its header has it")->required();
  command.add_option("X", o->x, "displayed pixels from the gauge's left edge")->required()->check(integer_in(-100000, 100000));
  command.add_option("Y", o->y, "displayed pixels from the gauge's top edge")->required()->check(integer_in(-100000, 100000));
  add_scale_option(command, o->scale);
  add_world_options(command, o->world);
  add_frames_option(command, o->frames);
  return [o] { return run_tooltip(*o); };
}

}  // namespace

extern const Command tooltip_command = {"tooltip", "rest the pointer at a displayed point; print the tooltip shown there",
                                         define};

}  // namespace panel::cli
