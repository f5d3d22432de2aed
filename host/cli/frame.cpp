// panelhost frame: install a gauge, run frames and print what each element shows.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/session.h"

namespace panel::cli {

namespace {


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

// The gauge is installed at display scale 1.
int run_frame(const GaugeOptions& o) {
  Session session;
  GaugeOptions at_one = o;
  at_one.scale = 1.0;
  double scale = 0;
  int status = kExitOk;
  GAUGEHDR* gauge = session.begin(at_one, &scale, &status);
  if (!gauge) return status;
  std::printf("\"%s\" after %d frame(s):\n", gauge->name, o.frames);
  for_each_element(gauge->element_list[0], print_element);
  for (const KeyEvent& e : session.host.log().events()) std::printf("  event %u value %d\n", e.event, e.value);
  return session.report_violations();
}

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<GaugeOptions>();
  add_gauge_options(command, *o, false);
  return [o] { return run_frame(*o); };
}

}  // namespace

extern const Command frame_command = {
    "frame", "install a gauge, run frames and print what each element shows, the events sent and any violation",
    define};

}  // namespace panel::cli
