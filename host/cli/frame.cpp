// panelhost frame: install a gauge, run frames and print what each element shows.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/session.h"

namespace panel::cli {

namespace {

struct FrameOptions {
  std::string module;
  std::string gauge;
  WorldOptions world;
  int frames = 1;
};

void print_element(ELEMENT_HEADER* e) {
  if (auto* s = element_cast<ELEMENT_STATIC_IMAGE>(e)) {
    std::printf("  static image %5d\n", s->header.bitmap_id);
  } else if (auto* n = element_cast<ELEMENT_NEEDLE>(e)) {
    std::printf("  needle       %5d  value %.17g\n", e->bitmap_id, n->host_value);
  } else if (auto* s = element_cast<ELEMENT_STRING>(e)) {
    std::printf("  string          -1  text \"%s\" value %.17g\n", s->text ? s->text : "", s->host_value);
  } else if (auto* s = element_cast<ELEMENT_SLIDER>(e)) {
    std::printf("  slider       %5d  x %.17g y %.17g\n", e->bitmap_id, s->host_x, s->host_y);
  } else if (auto* i = element_cast<ELEMENT_ICON>(e)) {
    std::printf("  icon         %5d  image %d\n", e->bitmap_id, i->host_index);
  } else if (auto* m = element_cast<ELEMENT_MOVING_IMAGE>(e)) {
    std::printf("  moving image %5d  x %.17g y %.17g\n", e->bitmap_id, m->host_x, m->host_y);
  } else if (auto* s = element_cast<ELEMENT_SPRITE>(e)) {
    std::printf("  sprite       %5d  x %.17g y %.17g rotation %.17g\n", e->bitmap_id, s->host_x, s->host_y,
                s->host_rotation);
  }
  if (e->host_state & HOST_ELEMENT_HIDDEN) std::printf("               (not drawn: failure)\n");
}

int run_frame(const FrameOptions& o) {
  Session session;
  if (!session.open(o.module)) return kExitBadInput;
  GAUGEHDR* gauge = session.gauge(o.gauge);
  if (!gauge) return kExitBadInput;
  session.apply(o.world);
  session.host.install(gauge);
  session.run_frames(o.frames);
  std::printf("\"%s\" after %d frame(s):\n", gauge->name, o.frames);
  for_each_element(gauge->element_list[0], print_element);
  for (const KeyEvent& e : session.host.events) std::printf("  event %u value %d\n", e.event, e.value);
  return session.report_violations();
}

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<FrameOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)")->required();
  command.add_option("GAUGE", o->gauge, "the gauge's name, as its header has it")->required();
  add_world_options(command, o->world);
  add_frames_option(command, o->frames);
  return [o] { return run_frame(*o); };
}

}  // namespace

extern const Command frame_command = {
    "frame", "install a gauge, run frames and print what each element shows, the events sent and any violation",
    define};

}  // namespace panel::cli
