// panelhost frame: install a gauge, run frames and print what each element shows.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/names.h"
#include "cli/session.h"
#include "support/format.h"
#include "scenario/soak.h"
#include "sim/tokens.h"

namespace panel::cli {

namespace {

// The tokens an element's callbacks read, by number and name: "  from 74
// INDICATED_ALTITUDE"; empty for one that reads none.
std::string sources_text(ELEMENT_HEADER* e) {
  // Stays empty until the first token, which is how the loop knows whether to write "  from " or a
  // comma. Variables with token 0 are skipped, and a number without a row in the token table is
  // printed without a name.
  std::string out;
  for_each_source(e, [&](MODULE_VAR& v) {
    if (v.token == 0) return;
    const sim::Token* row = sim::find_token(v.token);
    out += (out.empty() ? "  from " : ", ") + std::to_string(v.token) + (row ? std::string(" ") + row->name : "");
  });
  return out;
}

// Tries each kind in turn and prints the values the host holds for the first cast that succeeds.
// An element of no kind listed here prints no line of its own.
void print_element(ELEMENT_HEADER* e) {
  const std::string sources = sources_text(e);
  auto n = [](double v) { return number_text(v); };
  if (auto* s = element_cast<ELEMENT_STATIC_IMAGE>(e)) {
    std::printf("  static image %5d\n", s->header.bitmap_id);
  } else if (auto* ne = element_cast<ELEMENT_NEEDLE>(e)) {
    std::printf("  needle       %5d  value %s%s\n", e->bitmap_id, n(ne->host_value).c_str(), sources.c_str());
  } else if (auto* s = element_cast<ELEMENT_STRING>(e)) {
    // A null text is printed as empty, since passing null to %s is undefined.
    std::printf("  string          -1  text \"%s\" value %s%s\n", s->text ? s->text : "", n(s->host_value).c_str(),
                sources.c_str());
  } else if (auto* s = element_cast<ELEMENT_SLIDER>(e)) {
    std::printf("  slider       %5d  x %s y %s%s\n", e->bitmap_id, n(s->host_x).c_str(), n(s->host_y).c_str(),
                sources.c_str());
  } else if (auto* i = element_cast<ELEMENT_ICON>(e)) {
    std::printf("  icon         %5d  image %d%s\n", e->bitmap_id, i->host_index, sources.c_str());
  } else if (auto* m = element_cast<ELEMENT_MOVING_IMAGE>(e)) {
    std::printf("  moving image %5d  x %s y %s%s\n", e->bitmap_id, n(m->host_x).c_str(), n(m->host_y).c_str(),
                sources.c_str());
  } else if (auto* s = element_cast<ELEMENT_SPRITE>(e)) {
    std::printf("  sprite       %5d  x %s y %s rotation %s%s\n", e->bitmap_id, n(s->host_x).c_str(), n(s->host_y).c_str(),
                n(s->host_rotation).c_str(), sources.c_str());
  }
  // Added under the element's line and not in place of it, so the values of a hidden element can
  // still be read.
  if (e->host_state & HOST_ELEMENT_HIDDEN) std::printf("               (not drawn: failure)\n");
}

// The gauge is installed at display scale 1.
int run_frame(const GaugeOptions& o) {
  Session session;
  // The options are const, so the scale is forced on a copy; whatever scale they held has no
  // effect.
  GaugeOptions at_one = o;
  at_one.scale = 1.0;
  double scale = 0;
  int status = kExitOk;
  GAUGEHDR* gauge = session.begin(at_one, &scale, &status);
  // A null gauge means begin has failed and put the exit status into status.
  if (!gauge) return status;
  std::printf("\"%s\" after %d %s:\n", gauge->name, o.frames, o.frames == 1 ? "frame" : "frames");
  // Walks the elements from the first entry of the gauge's list, with print_element called for
  // each.
  for_each_element(gauge->element_list[0], print_element);
  print_folded(event_lines(session.host.log().events().entries()));
  // Reported before the values are examined, so a frame with both kinds of trouble prints both.
  const int violations = session.report_violations();
  // A value the host cannot show fails the frame as it fails a soak.
  if (const std::string problem = scenario::element_problem(gauge); !problem.empty()) {
    std::fprintf(stderr, "panelhost frame: %s\n", problem.c_str());
    // The status from the violations goes first; the bad value decides it only when there were
    // none.
    return violations != kExitOk ? violations : kExitFailed;
  }
  return violations;
}

std::function<int()> define(Arguments& command) {
  // Shared with the returned lambda, since the options are filled in after define has returned.
  auto o = std::make_shared<GaugeOptions>();
  add_gauge_options(command, *o, false);
  return [o] { return run_frame(*o); };
}

}  // namespace

// Needs extern, or the const would be private to this source file.
extern const Command frame_command = {
    "frame", "install a gauge, run frames and print what each element shows, the events sent and any violation",
    define};

}  // namespace panel::cli
