// panelhost click: press, hold and release the left button on a gauge.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/session.h"
#include "cli/values.h"
#include "input/mouse.h"

namespace panel::cli {

namespace {

struct ClickOptions {
  std::string module;
  std::string gauge;
  int x = 0, y = 0;
  double hold = 0.0;   // seconds the button is held
  double scale = 0.0;  // 0: the header's design width
  WorldOptions world;
  int frames = 1;
};

// Clicks a gauge at a displayed point and reports what the click did.
int run_click(const ClickOptions& o) {
  Session session;
  if (!session.open(o.module)) return kExitBadInput;
  GAUGEHDR* gauge = session.gauge(o.gauge);
  if (!gauge) return kExitBadInput;
  session.apply(o.world);
  double scale = o.scale;
  session.start(gauge, &scale, o.frames);
  PanelHost& host = session.host;
  host.clear_logs();
  Mouse mouse(host);
  const MouseHit hit = mouse.press(gauge, o.x, o.y);
  mouse.advance(o.hold);
  mouse.release();
  host.frame(kFrameSeconds);
  std::printf("\"%s\" at scale %g, point (%d, %d): cursor %d, help id 0x%x\n", gauge->name, scale, o.x, o.y,
              hit.cursor, hit.help_id);
  if (!hit.child) std::printf("  no rectangle answers here\n");
  for (const MouseCall& c : mouse.calls) {
    std::printf("  mouse function called at (%d, %d), flags 0x%x, result %d\n", c.click.x, c.click.y, c.mouse_flags,
                c.result);
  }
  for (const KeyEvent& e : host.events) std::printf("  event %u value %d\n", e.event, e.value);
  for (uint32_t w : host.window_toggles) {
    std::printf("  panel window %u toggled, now %s\n", w, host.window_open(w) ? "open" : "closed");
  }
  if (session.world.gps().requests_taken() > 0) {
    std::printf("  GPS took a new flight plan over: %u waypoints\n",
                static_cast<unsigned>(session.world.gps().plan.size()));
  }
  return session.report_violations();
}

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<ClickOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("GAUGE", o->gauge, "the gauge's name, as its header has it")->required();
  command.add_option("X", o->x, "displayed pixels from the gauge's left edge")->required()->check(integer_in(-100000, 100000));
  command.add_option("Y", o->y, "displayed pixels from the gauge's top edge")->required()->check(integer_in(-100000, 100000));
  command.add_option("--hold", o->hold, "seconds of simulated time the button is held (repeating knobs)")
      ->type_name("SECONDS")
      ->check(number_in(0.0, true, 3600.0));
  add_scale_option(command, o->scale);
  add_world_options(command, o->world);
  add_frames_option(command, o->frames);
  return [o] { return run_click(*o); };
}

}  // namespace

extern const Command click_command = {
    "click", "press the left button at a displayed point, hold it, release; print what happened", define};

}  // namespace panel::cli
