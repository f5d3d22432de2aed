// panelhost click: press, hold and release the left button on a gauge.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/names.h"
#include "cli/session.h"
#include "support/format.h"
#include "cli/values.h"
#include "input/mouse.h"

namespace panel::cli {

namespace {

struct ClickOptions {
  GaugeOptions gauge;
  int x = 0, y = 0;
  double hold = 0.0;  // seconds the button is held
};

// Clicks a gauge at a displayed point and reports what the click did.
int run_click(const ClickOptions& o) {
  Session session;
  double scale = 0;
  int status = kExitOk;
  // Also gives the scale the gauge is displayed at, which the outside note needs; where there is
  // no gauge, status already holds the exit status.
  GAUGEHDR* gauge = session.begin(o.gauge, &scale, &status);
  if (!gauge) return status;
  PanelHost& host = session.host;
  // Drops what was logged while the session began, so that the events printed below belong to the
  // click.
  host.log().clear();
  Mouse mouse(host);
  int width = 0, height = 0;
  const bool sized = gauge_extent(host, gauge, &width, &height);
  // Held: the clock runs frames of 1/18 s and rings the repeats as they fall due.
  const MouseHit hit = mouse.press(gauge, o.x, o.y);
  host.clock().run(o.hold);
  mouse.release();
  // One more step after the release and before the log is read, so that what the gauge does about
  // the click in that step is reported too.
  host.clock().tick(o.gauge.step);
  std::printf("\"%s\" at scale %s, point (%d, %d): cursor %s, help id 0x%x\n", gauge->name,
              number_text(scale, 4).c_str(), o.x, o.y, cursor_name(hit.cursor).c_str(), hit.help_id);
  // A point outside the gauge is told first, since it explains by itself why no rectangle
  // answered. Where the gauge's extent is not known, only the second message can appear.
  if (sized && !outside_note(width, height, scale, o.x, o.y).empty()) {
    std::printf("  %s\n", outside_note(width, height, scale, o.x, o.y).c_str());
  } else if (!hit.child) {
    std::printf("  no rectangle answers here\n");
  }
  std::vector<std::string> lines;
  for (const MouseCall& c : mouse.calls()) {
    lines.push_back(format("  mouse function called at (%d, %d), flags 0x%x, result %d", c.click.x, c.click.y,
                           c.mouse_flags, c.result));
  }
  print_folded(lines);
  print_folded(event_lines(host.log().events().entries()));
  for (uint32_t w : host.log().window_toggles()) {
    std::printf("  panel window %u toggled, now %s\n", w, host.services().window_open(w) ? "open" : "closed");
  }
  if (session.world.gps().requests_taken() > 0) {
    std::printf("  GPS took a new flight plan over: %u waypoints\n",
                static_cast<unsigned>(session.world.gps().plan.size()));
  }
  // A click that meets no rectangle is not a failure in itself; the exit status is the one for the
  // violations of the session.
  return session.report_violations();
}

std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<ClickOptions>();
  // Arguments without dashes are read in the order they are declared, so the point must be
  // declared after whatever names the gauge.
  add_gauge_options(command, o->gauge, true);
  add_point_arguments(command, o->x, o->y);
  command.add_option("--hold", o->hold, "seconds of simulated time the button is held (repeating knobs)")
      ->type_name("SECONDS")
      ->check(number_in(0.0, true, 3600.0));
  return [o] { return run_click(*o); };
}

}  // namespace

extern const Command click_command = {
    "click", "press the left button at a displayed point, hold it, release; print what happened", define};

}  // namespace panel::cli
