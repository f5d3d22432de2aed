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
#include "support/shard.h"

namespace panel::cli {

namespace {

// Turns a command line into one or more soak flights and a single exit status. define binds the
// options, run_soak settles the seed, the shard and the number of flights, and fly_flight flies
// each flight in a session of its own for its share of the frames. Flights have the options and
// the run's seed in common but no session, so one that fails can be flown again alone by the
// command replay_line builds.
struct SoakCommandOptions {
  std::string panel;
  ModuleOptions modules;
  int frames = 100000;
  std::string seed;  // empty: one from the clock, printed
  int draw_every = 1000;
  std::string expect;  // empty: each module's default (validate's)
  int flights = 0;     // the run flown as this many flights; 0: one, or with --shard one per shard
  std::string shard;   // K/N: the K-th of N shares of the flights
};

// The command that flies one flight of the run again: every option that
// shapes it, and of a run of several flights the one alone (shard J of as
// many shards as flights).
std::string replay_line(const SoakCommandOptions& o, uint32_t seed, unsigned flight, unsigned flights) {
  std::string out = "panelhost soak --panel " + command_word(o.panel);
  for (const std::string& m : o.modules.files) out += " --module " + command_word(m);
  for (const std::string& d : o.modules.folders) out += " --module-path " + command_word(d);
  if (!o.expect.empty()) out += " --expect " + command_word(o.expect);
  // These are the seed and frame count of the whole run, not of the flight. fly_flight works out
  // the flight's own seed and share from them again, so passing the flight's values here would
  // replay something else.
  out += format(" --seed %u --frames %d", seed, o.frames);
  // Compared with a freshly made options struct, so the test follows the default if that changes.
  if (o.draw_every != SoakCommandOptions{}.draw_every) out += format(" --draw-every %d", o.draw_every);
  // With as many shards as flights, each shard is one flight: flight 3 of 4 becomes --flights 4
  // --shard 3/4, which flies flight 3 alone. A run of one flight needs neither option.
  if (flights > 1) out += format(" --flights %u --shard %u/%u", flights, flight, flights);
  if (force_given()) out += " --force";
  return out;
}

// A double holds every whole number up to 2^53 exactly, so counts below that lose nothing here.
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
  // Signed, because the memory may also shrink. The sign is printed apart from the size: 50 MiB
  // after the warm-up and 48 MiB at the end give -2 MiB, shown as "-" and the text for 2 MiB.
  const int64_t gained = static_cast<int64_t>(r.at_end.private_bytes) - static_cast<int64_t>(r.after_warm_up.private_bytes);
  std::printf("  memory: %s private (%s resident) after the warm-up of %s frames, %s (%s) at the end: %s%s, %s\n",
              mib_text(r.after_warm_up.private_bytes).c_str(), mib_text(r.after_warm_up.working_set).c_str(),
              count(r.warm_up_frames).c_str(), mib_text(r.at_end.private_bytes).c_str(),
              mib_text(r.at_end.working_set).c_str(), gained < 0 ? "-" : "+",
              mib_text(static_cast<uint64_t>(gained < 0 ? -gained : gained)).c_str(),
              r.memory_judged ? ("within the " + mib_text(scenario::kSoakMemoryTolerance) + " allowed").c_str()
                              : "not judged in a run of fewer than 20000 frames");
  std::printf("  heap allocations after the warm-up: %s a frame\n", number_text(r.allocations_per_frame, 3).c_str());
  // Microseconds per frame. 50 s over 100000 frames is 500 us, printed as 1e6 / 500 = 2000 frames
  // a second; with 10 s of ticks the floor is 100 us and the ratio 5. A tick time of zero prints
  // "-" in place of the ratio.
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

// The flights of a shard: "flight 3", "flights 3 to 4".
std::string shard_flights(const Shard& shard, unsigned flights) {
  // The share is a half-open range counted from 0, while flights are named from 1. So from 2 to 4
  // reads "flights 3 to 4", and from 2 to 3 reads "flight 3", for which end is already the right
  // number.
  const auto [from, end] = shard.share(flights);
  if (end - from == 1) return format("flight %llu", static_cast<unsigned long long>(end));
  return format("flights %llu to %llu", static_cast<unsigned long long>(from + 1), static_cast<unsigned long long>(end));
}

// One flight of the run, from the panel's start: the panel opened, its
// modules loaded and its gauges installed anew in a session of its own,
// flown for its share of the frames with its own seed. The first flight a
// command flies prints the run's line first. The exit status.
int fly_flight(SoakCommandOptions& o, uint32_t seed, unsigned flight, unsigned flights, const Shard& shard, bool first) {
  // The renderer is built on the session's host, so the session is declared first and destroyed
  // last. The panel file is lent to the soak by pointer and has to live as long as the run.
  Session session;
  Renderer renderer(session.host);
  PanelFile file;
  int status = kExitOk;
  if (!open_checked_panel("soak", session, renderer, &o.panel, o.modules, &file, &status, first)) return status;
  std::string error;
  if (!install_panel(session.host, file, &error)) {
    std::fprintf(stderr, "panelhost soak: %s\n", error.c_str());
    return session.finish(kExitFailed);
  }
  // Empty options set no variables or failures, but the call is still needed: it is what starts
  // the sample flight for a module with a flight map.
  session.apply({});
  // The roll knobs watched: those the modules' manifests tell of, on gauges the panel shows.
  std::vector<scenario::SoakOptions::WatchedKnob> knobs;
  for (const auto& m : session.host.modules()) {
    if (!m->module.handle()) continue;
    std::optional<Expectations> expected;
    // A given --expect is read for each module in turn; without it each module gets the default
    // for its own path. An unreadable one ends the flight with the bad input status, which also
    // stops the run.
    if (!read_expectations(o.expect.empty() ? default_expectations(m->module.file().path) : o.expect, &expected, &error)) {
      std::fprintf(stderr, "panelhost soak: --expect: %s\n", error.c_str());
      return kExitBadInput;
    }
    // A manifest that names its export directory name applies to that module alone.
    if (!expected || !expected->roll_knob) continue;
    // Names are compared without regard to case. A manifest that names no export directory is not
    // held to one module.
    if (!expected->export_name.empty() && _stricmp(expected->export_name.c_str(), m->module.file().export_name.c_str()) != 0) continue;
    const ExpectedRollKnob& k = *expected->roll_knob;
    GAUGEHDR* g = m->module.find_gauge(k.gauge);
    // The module may have the gauge without the panel showing it; such a knob is left out, and so
    // is one whose gauge is not found.
    if (!g || !session.host.installed(g)) continue;
    knobs.push_back({.gauge = g,
                     .name = m->module.name() + "!" + k.gauge,
                     .knob = {.command_event = k.command_event, .left = k.left, .right = k.right}});
  }
  // Printed once per command, by the first flight it flies, which under --shard need not be flight
  // 1.
  if (first) {
    std::printf("panelhost soak: %s, %s, %s frames (%s hours of flight)%s, seed %u", o.panel.c_str(),
                counted(session.host.all_installed().size(), "gauge").c_str(), count(o.frames).c_str(),
                number_text(static_cast<double>(o.frames) * Clock::kFrameSeconds / 3600, 3).c_str(),
                flights > 1 ? (" in " + count(flights) + " flights").c_str() : "", seed);
    if (!shard.whole()) std::printf("; shard %u of %u: %s", shard.index, shard.count, shard_flights(shard, flights).c_str());
    std::printf("\n");
  }
  // The flight's share of the frames, and what it is called in what is told.
  const auto [from, to] = Shard{.index = flight, .count = flights}.share(static_cast<uint64_t>(o.frames));
  // Only the length of the range matters, as each flight starts anew: 100000 frames in 4 flights
  // give 25000 each.
  const int64_t frames = static_cast<int64_t>(to - from);
  const std::string which = flights > 1 ? format("flight %u of %u: ", flight, flights) : "";
  // The soak can run for a long time, and stdout is usually buffered when sent to a file or pipe.
  // Flushing shows the seed before the first frame is flown.
  std::fflush(stdout);
  // The flight's seed comes from the run's seed and the flight's number alone, so a flight gets
  // the same input whichever shard flies it. Progress depends on the flight's own frames: 100000
  // frames in two flights are 50000 each and show none.
  const scenario::SoakResult result = scenario::soak(
      session.host, {.seed = scenario::flight_seed(seed, flight),
                     .frames = frames,
                     .draw_every = o.draw_every,
                     .panel = &file,
                     .roll_knobs = knobs,
                     .progress = frames >= 100000 ? stdout : nullptr});
  if (!result.passed) {
    // The frame is counted within this flight, while the seed is the run's, the one --seed takes.
    std::printf("panelhost soak: %sframe %s of %s, seed %u: %s\n", which.c_str(), count(result.frames).c_str(),
                count(frames).c_str(), seed, result.failure.c_str());
    std::printf("  again: %s\n", replay_line(o, seed, flight, flights).c_str());
    print_slow_calls(result);
    return session.finish(kExitFailed);
  }
  // The line claims only what was checked: the roll knobs are mentioned when at least one was
  // watched, the memory when the run was long enough to judge it.
  std::printf("panelhost soak: %s%s frames, seed %u: every token within its range, every element given a "
              "number, %severy buffer within its bound%s\n",
              which.c_str(), count(result.frames).c_str(), seed,
              knobs.empty() ? "" : knobs.size() == 1 ? "the roll knob within its states, " : "the roll knobs within their states, ",
              result.memory_judged ? ", the memory flat" : "");
  print_figures(result);
  print_slow_calls(result);
  return session.finish(kExitOk);
}

// Takes its own copy of the options, since fly_flight receives them by non-const reference and
// hands the panel path on by pointer.
int run_soak(SoakCommandOptions o) {
  auto refuse = [](const std::string& why) {
    std::fprintf(stderr, "panelhost soak: %s\n", why.c_str());
    return kExitBadInput;
  };
  // The clock is read once, before any flight, so that all flights of the run derive from one
  // seed. A given --seed replaces it.
  uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  if (!o.seed.empty()) parse_uint32(o.seed, &seed);
  Shard shard;  // as --shard's check let it through
  std::string why;
  if (!o.shard.empty()) read_shard(o.shard, &shard, &why);
  // Without --flights there is one flight per shard: --shard 2/4 makes 4 flights, of which this
  // command flies flight 2.
  const unsigned flights = o.flights ? static_cast<unsigned>(o.flights) : shard.count;
  // Each machine would otherwise take a seed from its own clock, and the shares would belong to
  // different runs.
  if (!shard.whole() && o.seed.empty()) return refuse("--shard: the shards of a soak share its seed: give --seed too");
  // With fewer flights than shards some shard would have nothing to fly.
  if (flights < shard.count) {
    return refuse(format("--shard: %u shards of %s: give --flights %u or more, each shard a flight at least",
                         shard.count, counted(flights, "flight").c_str(), shard.count));
  }
  // A flight without frames would check nothing, and print_figures divides by the number of frames
  // flown. The comparison is made in 64 bits to keep signed and unsigned apart.
  if (static_cast<int64_t>(flights) > o.frames) {
    return refuse(format("--flights: %u flights of %s frames: each flight flies a frame at least", flights,
                         count(o.frames).c_str()));
  }
  // Again a half-open range from 0, shifted to flight numbers from 1 in the loop: shard 2 of 4
  // with 8 flights gets 2 to 4 and flies flights 3 and 4.
  const auto [first, end] = shard.share(flights);
  std::vector<unsigned> failed;
  for (unsigned flight = static_cast<unsigned>(first) + 1; flight <= end; ++flight) {
    const int status = fly_flight(o, seed, flight, flights, shard, flight == first + 1);
    // A failed flight is noted and the next one still flown. Any other bad status, such as
    // unreadable input, ends the run at once without a verdict line, since later flights would
    // open the same files.
    if (status == kExitFailed) {
      failed.push_back(flight);
    } else if (status != kExitOk) {
      return status;
    }
  }
  // Of several flights: how many held, and which failed.
  if (flights > 1) {
    // Counts only the flights of this shard: if flight 4 fails out of flights 3 to 4, the line
    // says 1 held and names flight 4.
    std::string out = format("panelhost soak: %s of %u flown: %s held", shard_flights(shard, flights).c_str(), flights,
                             count(static_cast<int64_t>(end - first - failed.size())).c_str());
    // The first failed flight brings the label with it, so nothing is added when all held.
    for (size_t i = 0; i < failed.size(); ++i) out += format("%s%u", i ? ", " : "; failed: flight ", failed[i]);
    std::printf("%s\n", out.c_str());
  }
  return failed.empty() ? kExitOk : kExitFailed;
}

std::function<int()> define(Arguments& command) {
  // The options are bound to these fields and filled after define has returned. The returned
  // function shares ownership, which keeps them alive until the command runs.
  auto o = std::make_shared<SoakCommandOptions>();
  add_panel_options(command, o->panel, o->modules);
  // No check is attached here; a value that cannot be read is refused in fly_flight, once the
  // modules are loaded.
  command.add_option("--expect", o->expect,
                     "what the modules provide beyond the contract, as validate --expect takes it: VELDAN_GAUGE, none "
                     "or a manifest file; a roll knob it tells of is watched (default: each module's own, VELDAN_GAUGE "
                     "for a module named VELDAN_GAUGE.dll, else none)")
      ->type_name("WHAT");
  command.add_option("--frames", o->frames, "frames of 1/18 s to fly (default 100000)")
      ->type_name("N")
      ->check(integer_in(1, 100000000));
  // Kept as text so that an empty string can mean "not given", which leaves 0 usable as a seed.
  command.add_option("--seed", o->seed, "the seed of the random input (default: from the clock, printed)")
      ->type_name("S")
      ->check(uint32_value());
  command.add_option("--draw-every", o->draw_every,
                     "draw the open windows every N frames and after the last (default 1000; 0: never)")
      ->type_name("N")
      ->check(integer_in(0, 100000000));
  // The check starts at 1, so a 0 in the field can only mean that the option was not given. The
  // upper bound is the one for shards because replay_line uses the number of flights as a number
  // of shards.
  command.add_option("--flights", o->flights,
                     "fly the frames as N flights one after another, each of its share of them from the panel's start "
                     "(the modules loaded anew) with its input drawn from the seed and its number alone (default 1, "
                     "with --shard one a shard)")
      ->type_name("N")
      ->check(integer_in(1, kMostShards));
  // The text is checked here and read into a Shard in run_soak, which also tests it against the
  // seed and the flights, as those may come later on the command line.
  command.add_option("--shard", o->shard,
                     "fly the K-th of N equal shares of the flights of --seed S alone, one machine of N flying each: "
                     "together they fly every flight once, each as the whole run flies it")
      ->type_name("K/N")
      ->check(shard_value());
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
      "same --frames (and --flights) replays a run exactly. Flown as several flights, the run goes on past a "
      "flight that failed to the next and ends with each flight's verdict.\nExit status 0 when every check held, 1 "
      "at the first frame one did not (its number, the seed and what was wrong, in each flight that failed), 2 for a "
      "bad command line or panel file.");
  return [o] { return run_soak(*o); };
}

}  // namespace

// A const at namespace scope is local to its file by default; extern lets other files refer to
// this entry.
extern const Command soak_command = {
    "soak", "fly the whole panel for many frames under seeded random input, checking every frame", define};

}  // namespace panel::cli
