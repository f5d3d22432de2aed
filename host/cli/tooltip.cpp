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
  GaugeOptions gauge;
  int x = 0, y = 0;
};

int run_tooltip(const TooltipOptions& o) {
  Session session;
  double scale = 0;
  int status = kExitOk;
  // The scale that comes back is the one in use, also when the options left it at 0; outside_note
  // needs it for the point.
  GAUGEHDR* gauge = session.begin(o.gauge, &scale, &status);
  if (!gauge) return status;
  Mouse mouse(session.host);
  const std::string text = mouse.hover(gauge, o.x, o.y);
  int width = 0, height = 0;
  // When the extent cannot be told, the note stays empty and the answer rests on the text alone.
  const std::string outside =
      gauge_extent(session.host, gauge, &width, &height) ? outside_note(width, height, scale, o.x, o.y) : "";
  // The note comes first: for a point outside the gauge, a text that hover may have returned is
  // not printed.
  if (!outside.empty()) {
    std::printf("\"%s\" at (%d, %d): no tooltip: %s\n", gauge->name, o.x, o.y, outside.c_str());
  } else if (text.empty()) {
    std::printf("\"%s\" at (%d, %d): no tooltip\n", gauge->name, o.x, o.y);
  } else {
    std::printf("\"%s\" at (%d, %d): %s\n", gauge->name, o.x, o.y, cp1252_to_utf8(text).c_str());
  }
  // Called after the hover, so that what the module did during it is reported too. Finding no
  // tooltip is an answer, not a failure.
  return session.report_violations();
}

std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<TooltipOptions>();
  add_gauge_options(command, o->gauge, true);
  add_point_arguments(command, o->x, o->y);
  return [o] { return run_tooltip(*o); };
}

}  // namespace

extern const Command tooltip_command = {"tooltip", "rest the pointer at a displayed point; print the tooltip shown there",
                                         define};

}  // namespace panel::cli
