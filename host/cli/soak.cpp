// panelhost soak: the whole panel flown for many frames under seeded random
// input, every frame checked.
#include <string.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "cli/command.h"
#include "cli/contract_checks.h"
#include "cli/expect.h"
#include "cli/panel_open.h"
#include "cli/values.h"
#include "support/format.h"
#include "panel/panel_drawing.h"
#include "scenario/soak.h"

namespace panel::cli {

namespace {

struct SoakCommandOptions {
  std::string panel;
  ModuleOptions modules;
  int frames = 100000;
  std::string seed;  // empty: one from the clock, printed
  int draw_every = 1000;
  std::string expect;  // empty: each module's default (validate's)
};

std::string count(int64_t n) { return number_text(static_cast<double>(n)); }
// A count and its noun, one or many.
std::string count(int64_t n, const char* one, const char* many) { return count(n) + " " + (n == 1 ? one : many); }

// What the soak made and found, after a run that passed.
void print_figures(const scenario::SoakResult& r) {
  std::printf("  input: %s (%s held, %s anywhere on a gauge or just off it), %s, %s set and %s cleared, "
              "%s set, %s written; %s of %s in all; %s drawn\n",
              count(r.clicks, "click", "clicks").c_str(), count(r.holds).c_str(), count(r.misses).c_str(),
              count(r.hovers, "tooltip", "tooltips").c_str(), count(r.failures_set, "failure", "failures").c_str(),
              count(r.failures_cleared).c_str(), count(r.controls, "control", "controls").c_str(),
              count(r.state_writes, "state token", "state tokens").c_str(),
              count(r.quiet_stretches, "quiet stretch", "quiet stretches").c_str(), count(r.quiet_frames, "frame", "frames").c_str(),
              count(r.pictures, "picture", "pictures").c_str());
  // Each roll knob a manifest told of; the gauge named where there are several.
  for (const scenario::SoakResult::KnobFigures& k : r.roll_knobs) {
    const std::string which = r.roll_knobs.size() > 1 ? " of " + k.name : "";
    std::printf("  roll knob%s: %s frames at L, %s centred, %s at R; commands sent:", which.c_str(),
                count(k.frames[0]).c_str(), count(k.frames[1]).c_str(), count(k.frames[2]).c_str());
    if (k.commands.empty()) std::printf(" none");
    for (const auto& [value, n] : k.commands) std::printf(" %d x %s", value, count(n).c_str());
    std::printf("\n");
  }
  std::printf("  buffers (the most held / the bound):\n");
  for (const scenario::BufferSize& b : r.buffers) {
    std::printf("    %-30s %8u / %u\n", b.name, static_cast<unsigned>(b.most), static_cast<unsigned>(b.bound));
  }
  using scenario::mib_text;
  const int64_t gained = static_cast<int64_t>(r.at_end.private_bytes) - static_cast<int64_t>(r.after_warm_up.private_bytes);
  std::printf("  memory: %s private (%s resident) after the warm-up of %s frames, %s (%s) at the end: %s%s, %s\n",
              mib_text(r.after_warm_up.private_bytes).c_str(), mib_text(r.after_warm_up.working_set).c_str(),
              count(r.warm_up_frames).c_str(), mib_text(r.at_end.private_bytes).c_str(),
              mib_text(r.at_end.working_set).c_str(), gained < 0 ? "-" : "+",
              mib_text(static_cast<uint64_t>(gained < 0 ? -gained : gained)).c_str(),
              r.memory_judged ? ("within the " + mib_text(scenario::kSoakMemoryTolerance) + " allowed").c_str()
                              : "not judged in a run of fewer than 20000 frames");
  std::printf("  heap allocations after the warm-up: %s a frame\n", number_text(r.allocations_per_frame, 3).c_str());
  const double frame_us = r.seconds / static_cast<double>(r.frames) * 1e6;
  const double tick_us = r.tick_seconds / static_cast<double>(r.frames) * 1e6;
  std::printf("  speed: %s frames a second, %s us a frame with its input, checks and pictures; floor: the same "
              "frames' ticks alone, %s us; ratio %s\n",
              number_text(1e6 / frame_us, 4).c_str(), number_text(frame_us, 3).c_str(), number_text(tick_us, 3).c_str(),
              tick_us > 0 ? number_text(frame_us / tick_us, 3).c_str() : "-");
}

// After a soak, passed or not: each call into the module that took more
// than a tenth of the frame, named with its times.
void print_slow_calls(const scenario::SoakResult& r) {
  for (const CallCost& c : r.slow_calls) {
    std::printf("  slow call: %s took %s at worst, %s on average over %s calls: more than a tenth of the 1/18 s "
                "frame (%s)\n",
                c.what.c_str(), call_time_text(c.worst).c_str(), call_time_text(c.mean()).c_str(),
                count(static_cast<int64_t>(c.calls)).c_str(), call_time_text(kSlowCallSeconds).c_str());
  }
}

int run_soak(SoakCommandOptions o) {
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  if (!o.seed.empty()) parse_uint32(o.seed, &seed);
  Session session;
  Renderer renderer(session.host);
  PanelFile file;
  int status = kExitOk;
  if (!open_checked_panel("soak", session, renderer, &o.panel, o.modules, &file, &status)) return status;
  std::string error;
  if (!install_panel(session.host, file, &error)) {
    std::fprintf(stderr, "panelhost soak: %s\n", error.c_str());
    return session.finish(kExitFailed);
  }
  session.apply({});
  // The roll knobs watched: those the modules' manifests tell of, on gauges the panel shows.
  std::vector<scenario::SoakOptions::WatchedKnob> knobs;
  for (const auto& m : session.host.modules()) {
    if (!m->module.handle()) continue;
    std::optional<Expectations> expected;
    if (!read_expectations(o.expect.empty() ? default_expectations(m->module.file().path) : o.expect, &expected, &error)) {
      std::fprintf(stderr, "panelhost soak: --expect: %s\n", error.c_str());
      return kExitBadInput;
    }
    // A manifest that names its export directory name applies to that module alone.
    if (!expected || !expected->roll_knob) continue;
    if (!expected->export_name.empty() && _stricmp(expected->export_name.c_str(), m->module.file().export_name.c_str()) != 0) continue;
    const ExpectedRollKnob& k = *expected->roll_knob;
    GAUGEHDR* g = m->module.find_gauge(k.gauge);
    if (!g || !session.host.installed(g)) continue;
    knobs.push_back({.gauge = g,
                     .name = m->module.name() + "!" + k.gauge,
                     .knob = {.command_event = k.command_event, .left = k.left, .right = k.right}});
  }
  std::printf("panelhost soak: %s, %s, %s frames (%s hours of flight), seed %u\n", o.panel.c_str(),
              counted(session.host.all_installed().size(), "gauge").c_str(), count(o.frames).c_str(),
              number_text(static_cast<double>(o.frames) * Clock::kFrameSeconds / 3600, 3).c_str(), seed);
  std::fflush(stdout);
  const scenario::SoakResult result = scenario::soak(
      session.host, {.seed = seed,
                     .frames = o.frames,
                     .draw_every = o.draw_every,
                     .panel = &file,
                     .roll_knobs = knobs,
                     .progress = o.frames >= 100000 ? stdout : nullptr});
  if (!result.passed) {
    std::printf("panelhost soak: frame %s of %s, seed %u: %s\n", count(result.frames).c_str(),
                count(o.frames).c_str(), seed, result.failure.c_str());
    std::printf("  again: panelhost soak --panel %s --seed %u --frames %s\n", o.panel.c_str(), seed,
                count(o.frames).c_str());
    print_slow_calls(result);
    return session.finish(kExitFailed);
  }
  std::printf("panelhost soak: %s frames, seed %u: every token within its range, every element given a "
              "number, %severy buffer within its bound%s\n",
              count(result.frames).c_str(), seed,
              knobs.empty() ? "" : knobs.size() == 1 ? "the roll knob within its states, " : "the roll knobs within their states, ",
              result.memory_judged ? ", the memory flat" : "");
  print_figures(result);
  print_slow_calls(result);
  return session.finish(kExitOk);
}

std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<SoakCommandOptions>();
  add_panel_options(command, o->panel, o->modules);
  command.add_option("--expect", o->expect,
                     "what the modules provide beyond the contract, as validate --expect takes it: VELDAN_GAUGE, none "
                     "or a manifest file; a roll knob it tells of is watched (default: each module's own, VELDAN_GAUGE "
                     "for a module named VELDAN_GAUGE.dll, else none)")
      ->type_name("WHAT");
  command.add_option("--frames", o->frames, "frames of 1/18 s to fly (default 100000)")
      ->type_name("N")
      ->check(integer_in(1, 100000000));
  command.add_option("--seed", o->seed, "the seed of the random input (default: from the clock, printed)")
      ->type_name("S")
      ->check(uint32_value());
  command.add_option("--draw-every", o->draw_every,
                     "draw the open windows every N frames and after the last (default 1000; 0: never)")
      ->type_name("N")
      ->check(integer_in(0, 100000000));
  add_force_option(command);
  command.footer(
      "Installs every gauge of the panel file and flies it for N frames of 1/18 s under seeded random input: clicks "
      "and holds on the gauges' mouse rectangles (and off them), tooltips, failures set and cleared, the pilot's "
      "controls set and the aircraft's state written, and now and then a quiet stretch of up to an hour with no "
      "input at all. After every frame: every token within the range the token "
      "table gives it, every element given a number by the module's callbacks and every icon one of its images, "
      "a roll knob's picture and commands within its states (one the manifest --expect applies tells of), every log "
      "and buffer of the host "
      "within its bound, no fault. In a run of 20000 frames or more, the process's private bytes after the warm-up "
      "(the first tenth, at least 10000 frames) and at the end must lie within " +
      scenario::mib_text(scenario::kSoakMemoryTolerance) + " of each other. Prints the seed first; --seed with the "
      "same --frames replays a run exactly.\nExit status 0 when every check held, 1 at the first frame one did not "
      "(its number, the seed and what was wrong), 2 for a bad command line or panel file.");
  return [o] { return run_soak(*o); };
}

}  // namespace

extern const Command soak_command = {
    "soak", "fly the whole panel for many frames under seeded random input, checking every frame", define};

}  // namespace panel::cli
