#include "scenario/soak.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <random>

#include "core/elements.h"
#include "support/format.h"
#include "core/wall_clock.h"
#include "event_table.h"
#include "failure_keys.h"
#include "input/mouse.h"
#include "panel/panel_drawing.h"
#include "probe/allocations.h"
#include "render/render.h"
#include "sim/quantities.h"

namespace panel::scenario {

namespace {

constexpr int kKnobLeft = 0, kKnobCentre = 1, kKnobRight = 2;

// The odds of each input in a frame: about one click a second of flight, a
// failure set or cleared every ten seconds.
constexpr double kClickOdds = 1.0 / 18;
constexpr double kHoldOdds = 0.25;          // of the clicks: held for up to five seconds
constexpr int kLongestHoldFrames = 90;
constexpr double kMissOdds = 0.1;           // of the clicks: anywhere on a gauge or just outside it
constexpr double kHoverOdds = 1.0 / 90;
constexpr double kFailureOdds = 1.0 / 180;
constexpr double kControlOdds = 1.0 / 90;   // a quantity of the world set
constexpr double kStateWriteOdds = 1.0 / 180;  // a state token of the aircraft written
// The run goes in stretches: busy ones of up to ten minutes with the input
// above, and now and then a quiet one, up to an hour (and a tenth of the
// run) of no input at all, where what drifts in a long flight shows.
constexpr int64_t kLongestBusyFrames = 18 * 600;
constexpr double kQuietOdds = 0.2;
constexpr int64_t kLongestQuietFrames = 18 * 3600;

// The warm-up: a tenth of the run, and at least this many frames, by when
// the host's logs have reached their bounds; the memory is judged only
// in a run at least twice as long.
constexpr int64_t kLeastWarmUpFrames = 10000;
// The first second of a soak is not timed: a gauge's first calls may make what it keeps.
constexpr int64_t kFramesBeforeTiming = 18;

// The aircraft's state tokens as a pilot or a test writes them from
// outside, each with the values written.
struct StateWrite {
  uint32_t token;
  double min, max;
};
constexpr StateWrite kStateWrites[] = {
    {token::bank, -180, 180},       {token::pitch, -45, 45},          {token::compass_heading, 0, 360},
    {token::fuel_quantity, 0, 60},  {token::elevator_trim, -0.36, 0.36},
};

// A gauge as the soak clicks it: its installed scale and its extent,
// design pixels.
struct Target {
  GAUGEHDR* gauge;
  double scale_x, scale_y;
  int width, height;
};
// A child rectangle of one of them, its box in design pixels.
struct Child {
  size_t target;
  MouseRegion region;
};

void find_targets(PanelHost& host, std::vector<Target>* gauges, std::vector<Child>* children) {
  for (GAUGEHDR* g : host.all_installed()) {
    Target t{g, g->display_scale_x > 0 ? g->display_scale_x : 1.0, g->display_scale_y > 0 ? g->display_scale_y : 1.0,
             0, 0};
    if (!gauge_extent(host, g, &t.width, &t.height)) continue;
    for (const MouseRegion& r : mouse_regions(g, t.width, t.height)) {
      if (r.record->type == MOUSE_RECT_CHILD && r.width > 0 && r.height > 0) children->push_back({gauges->size(), r});
    }
    gauges->push_back(t);
  }
}

// The seeded draws of one soak: the same seed, the same input.
class Draws {
 public:
  explicit Draws(uint64_t seed) : engine_(seed) {}
  // A number in [0, 1).
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  bool chance(double odds) { return unit() < odds; }
  // A whole number in [0, n).
  size_t below(size_t n) { return static_cast<size_t>(unit() * static_cast<double>(n)); }
  double between(double low, double high) { return low + (high - low) * unit(); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace

std::string element_problem(const GAUGEHDR* gauge) {
  if (!gauge || !readable_memory(gauge->element_list, sizeof(void*))) return "";
  std::string problem;
  for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
    if (!problem.empty()) return;
    // A value that is no ordinary input, handed in and passed through, is the host's to hold.
    bool ordinary = true;
    for_each_source(e, [&](const MODULE_VAR& v) {
      if (v.token && v.value_type == VAR_TYPE_DOUBLE && !ordinary_input(v.value.d)) ordinary = false;
    });
    auto not_a_number = [&](std::initializer_list<double> values) {
      if (!ordinary) return false;
      for (double v : values) {
        if (const char* why = unshowable(e->element_type, v)) {
          return problem = element_name(e) + " was given " + number_text(v) + ": " + why, true;
        }
      }
      return false;
    };
    switch (e->element_type) {
      case ELEMENT_TYPE_NEEDLE: {
        const auto* n = element_cast<ELEMENT_NEEDLE>(e);
        not_a_number({n->host_value, n->host_angle});
        break;
      }
      case ELEMENT_TYPE_SLIDER: {
        const auto* s = element_cast<ELEMENT_SLIDER>(e);
        not_a_number({s->host_x, s->host_y});
        break;
      }
      case ELEMENT_TYPE_MOVING_IMAGE: {
        const auto* m = element_cast<ELEMENT_MOVING_IMAGE>(e);
        not_a_number({m->host_x, m->host_y});
        break;
      }
      case ELEMENT_TYPE_SPRITE: {
        const auto* s = element_cast<ELEMENT_SPRITE>(e);
        not_a_number({s->host_x, s->host_y, s->host_rotation});
        break;
      }
      case ELEMENT_TYPE_ICON: {
        const auto* i = element_cast<ELEMENT_ICON>(e);
        if (i->host_index < -1 || i->host_index >= i->picture_count) {
          problem = format("%s shows image %d of its %d", element_name(e).c_str(), i->host_index, i->picture_count);
        }
        break;
      }
      default:
        break;
    }
  });
  return problem;
}

uint64_t flight_seed(uint64_t seed, unsigned flight) {
  if (flight <= 1) return seed;
  // Two rounds of a 64-bit mix over the seed and the flight's number.
  uint64_t z = seed ^ (static_cast<uint64_t>(flight) * 0x9E3779B97F4A7C15ull);
  for (int round = 0; round < 2; ++round) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
  }
  return z;
}

std::string mib_text(uint64_t bytes) { return number_text(static_cast<double>(bytes) / (1 << 20), 4) + " MiB"; }

RollKnobWatch::RollKnobWatch(const GAUGEHDR* gauge, RollKnob knob) : expected_(std::move(knob)) {
  if (!gauge || !readable_memory(gauge->element_list, sizeof(void*))) return;
  for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
    if (!knob_ && e->element_type == ELEMENT_TYPE_ICON && reinterpret_cast<const ELEMENT_ICON*>(e)->picture_count == 3) {
      knob_ = reinterpret_cast<const ELEMENT_ICON*>(e);
    }
  });
}

int RollKnobWatch::knob() const { return knob_ ? knob_->host_index : -1; }

std::string RollKnobWatch::check(const std::vector<KeyEvent>& events, double autopilot_engaged) {
  if (!knob_) return "";
  const int at = knob();
  if (at != kKnobLeft && at != kKnobCentre && at != kKnobRight) {
    return format("the roll knob shows image %d, not one of its three (0 L, 1 centre, 2 R)", at);
  }
  static constexpr const char* kSides[] = {"at L", "centred", "at R"};
  for (const KeyEvent& e : events) {
    if (e.event != expected_.command_event) continue;
    ++commands_[e.value];
    const bool allowed = at == kKnobLeft    ? std::ranges::count(expected_.left, e.value) > 0
                         : at == kKnobRight ? std::ranges::count(expected_.right, e.value) > 0
                                            : e.value == 0;
    if (!allowed) return format("the roll knob %s sent the roll command %d", kSides[at], e.value);
    if (e.value != 0 && autopilot_engaged != 1.0) {
      return format("the roll knob %s sent the roll command %d with the autopilot off (%s)", kSides[at], e.value,
                    number_text(autopilot_engaged).c_str());
    }
  }
  return "";
}

SoakResult soak(PanelHost& host, const SoakOptions& options) {
  SoakResult result;
  sim::World& world = host.world();
  Draws draws(options.seed);
  Mouse mouse(host);
  Renderer renderer(host);
  std::vector<Target> gauges;
  std::vector<Child> children;  // every child rectangle of every gauge: each as likely as another
  find_targets(host, &gauges, &children);
  std::vector<RollKnobWatch> knobs;
  for (const SoakOptions::WatchedKnob& k : options.roll_knobs) {
    knobs.emplace_back(k.gauge, k.knob);
    result.roll_knobs.push_back({.name = k.name});
  }
  // Each module's log; a buffer's size is the largest of any module's.
  std::vector<ModuleLog*> logs;
  for (const auto& m : host.modules()) {
    if (m->module.handle()) logs.push_back(&m->module.log());
  }
  auto largest = [&](auto size) {
    size_t most = 0;
    for (const ModuleLog* l : logs) most = std::max(most, size(*l));
    return most;
  };

  // The buffers watched: each one's size now, and its bound.
  struct Watched {
    const char* name;
    std::function<size_t()> size;
    size_t bound;
  };
  const std::vector<Watched> watched = {
      {"service calls logged", [&] { return largest([](const ModuleLog& l) { return l.service_calls().size(); }); }, ModuleLog::kMaxEntries},
      {"GDI calls logged", [&] { return largest([](const ModuleLog& l) { return l.gdi_calls().size(); }); }, ModuleLog::kMaxEntries},
      {"window toggles logged", [&] { return largest([](const ModuleLog& l) { return l.window_toggles().size(); }); }, ModuleLog::kMaxEntries},
      {"module faults logged", [&] { return largest([](const ModuleLog& l) { return l.module_faults().size(); }); }, ModuleLog::kMaxFaults},
      {"mouse function calls kept", [&] { return mouse.calls().size(); }, Mouse::kMaxCalls},
      {"alarms waiting", [&] { return host.clock().pending_alarms(); }, 1},
      {"waypoints in the flight plan", [&] { return world.gps().plan.size(); }, GPS_MAX_WAYPOINTS},
      {"failures active", [&] { return world.failures().size(); }, std::size(veldan::kFailureKeys)},
  };
  for (const Watched& w : watched) result.buffers.push_back({w.name, 0, w.bound});

  int64_t release_at = -1;  // the frame a held press is let go at
  int64_t stretch_end = 0;  // the first frame of the next stretch
  bool quiet = false;
  result.memory_judged = options.frames >= 2 * kLeastWarmUpFrames;
  result.warm_up_frames = std::max(options.frames / 10, std::min(kLeastWarmUpFrames, options.frames));
  uint64_t allocations_at_warm_up = 0;
  CallCosts costs;
  const double started = now_seconds();

  // Draws every window that stands open.
  auto draw = [&] {
    if (!options.panel) return;
    for (const PanelWindow& w : options.panel->windows) {
      if (w.main || host.services().window_open(w.ident)) {
        draw_window(renderer, host, w);
        ++result.pictures;
      }
    }
  };
  // One frame's input, before its tick.
  auto input = [&](int64_t frame) {
    if (release_at == frame) {
      mouse.release();
      release_at = -1;
    }
    if (frame >= stretch_end) {
      quiet = release_at < 0 && draws.chance(kQuietOdds);
      const int64_t longest = quiet ? std::min(kLongestQuietFrames, options.frames / 10) : kLongestBusyFrames;
      stretch_end = frame + 1 + static_cast<int64_t>(draws.below(static_cast<size_t>(std::max<int64_t>(longest, 1))));
      if (quiet) {
        ++result.quiet_stretches;
        result.quiet_frames += std::min(stretch_end, options.frames + 1) - frame;
      }
    }
    if (quiet) return;
    if (release_at < 0 && !gauges.empty() && draws.chance(kClickOdds)) {
      double x, y;
      const Target* at;
      if (children.empty() || draws.chance(kMissOdds)) {
        at = &gauges[draws.below(gauges.size())];
        x = draws.between(-0.1, 1.1) * at->width;
        y = draws.between(-0.1, 1.1) * at->height;
        ++result.misses;
      } else {
        const Child& c = children[draws.below(children.size())];
        at = &gauges[c.target];
        x = c.region.x + draws.unit() * c.region.width;
        y = c.region.y + draws.unit() * c.region.height;
      }
      const Target& t = *at;
      mouse.press(t.gauge, static_cast<int>(std::floor(x * t.scale_x)), static_cast<int>(std::floor(y * t.scale_y)));
      ++result.clicks;
      if (draws.chance(kHoldOdds)) {
        release_at = frame + 2 + static_cast<int64_t>(draws.below(kLongestHoldFrames));
        ++result.holds;
      } else {
        release_at = frame + 1;
      }
    }
    if (!gauges.empty() && draws.chance(kHoverOdds)) {
      const Target& t = gauges[draws.below(gauges.size())];
      mouse.hover(t.gauge, static_cast<int>(draws.unit() * t.width * t.scale_x),
                  static_cast<int>(draws.unit() * t.height * t.scale_y));
      ++result.hovers;
    }
    if (draws.chance(kFailureOdds)) {
      const uint32_t key = veldan::kFailureKeys[draws.below(std::size(veldan::kFailureKeys))].key;
      const bool active = world.failures().count(key) == 0;
      world.set_failure(key, active);
      ++(active ? result.failures_set : result.failures_cleared);
    }
    if (draws.chance(kControlOdds)) {
      const sim::Quantity& q = sim::quantities()[draws.below(sim::quantities().size())];
      const double value = draws.between(q.min, q.max);
      world.set_quantity(q.name, q.whole ? std::floor(value) : value);
      ++result.controls;
    }
    if (draws.chance(kStateWriteOdds)) {
      const StateWrite& s = kStateWrites[draws.below(std::size(kStateWrites))];
      world.write(s.token, draws.between(s.min, s.max));
      ++result.state_writes;
    }
  };
  // What is wrong after a frame, or empty.
  auto check = [&]() -> std::string {
    for (const auto& m : host.modules()) {
      const ModuleLog& log = m->module.log();
      const std::string& who = m->module.name();
      if (!log.module_faults().empty()) return "the module " + who + " faulted: " + log.module_faults().front();
      if (!log.violations().empty()) return format("the module %s called service slot %u", who.c_str(), log.violations().front());
      if (!log.element_violations().empty()) return "contract violation: " + who + ": " + log.element_violations().front();
    }
    if (const sim::Token* t = world.vars().first_out_of_range()) {
      return format("token %u %s is %s, outside its range %s to %s", t->id, t->name,
                    number_text(world.vars().get(t->id)).c_str(), number_text(t->min).c_str(),
                    number_text(t->max).c_str());
    }
    for (RollKnobWatch& watch : knobs) {
      const ModuleLog& log = host.owner(options.roll_knobs[&watch - knobs.data()].gauge).module.log();
      std::string knob = watch.check(log.events().entries(), world.vars().get(token::autopilot_engaged));
      if (!knob.empty()) return knob;
    }
    for (const Target& t : gauges) {
      if (std::string shown = element_problem(t.gauge); !shown.empty()) return shown;
    }
    for (size_t k = 0; k < watched.size(); ++k) {
      const size_t size = watched[k].size();
      result.buffers[k].most = std::max(result.buffers[k].most, size);
      if (size > watched[k].bound) {
        return format("%s: %u, past its bound of %u", watched[k].name, static_cast<unsigned>(size),
                      static_cast<unsigned>(watched[k].bound));
      }
    }
    return "";
  };

  for (int64_t frame = 1; frame <= options.frames; ++frame) {
    for (ModuleLog* log : logs) log->clear_events();
    input(frame);
    const bool read_memory = frame > result.warm_up_frames && frame % kMemoryReadEvery == 0;
    costs.set_read_memory(read_memory);
    const double tick_started = now_seconds();
    host.clock().tick(Clock::kFrameSeconds);
    result.tick_seconds += now_seconds() - tick_started;
    costs.set_read_memory(false);
    if (frame == kFramesBeforeTiming) costs.clear();
    result.frames = frame;
    for (size_t k = 0; k < knobs.size(); ++k) {
      if (const int at = knobs[k].knob(); at >= 0 && at <= 2) ++result.roll_knobs[k].frames[at];
    }
    if (std::string wrong = check(); !wrong.empty()) {
      result.passed = false;
      result.failure = std::move(wrong);
      break;
    }
    if (options.draw_every > 0 && (frame == 1 || frame % options.draw_every == 0 || frame == options.frames)) draw();
    if (frame == result.warm_up_frames) {
      result.after_warm_up = process_memory();
      allocations_at_warm_up = heap_allocations();
    }
    if (options.progress && frame % std::max<int64_t>(options.frames / 10, 1) == 0) {
      std::fprintf(options.progress, "  frame %lld: %.0f frames a second, %s private\n", static_cast<long long>(frame),
                   static_cast<double>(frame) / (now_seconds() - started), mib_text(process_memory().private_bytes).c_str());
      std::fflush(options.progress);
    }
  }
  result.seconds = now_seconds() - started;
  mouse.release();
  if (result.frames > kFramesBeforeTiming) result.slow_calls = costs.slow_calls();
  result.grew_memory = costs.most_grown();
  for (size_t k = 0; k < knobs.size(); ++k) result.roll_knobs[k].commands = knobs[k].commands();
  if (!result.passed) return result;

  result.at_end = process_memory();
  const int64_t after = result.frames - result.warm_up_frames;
  if (after > 0) {
    result.allocations_per_frame =
        static_cast<double>(heap_allocations() - allocations_at_warm_up) / static_cast<double>(after);
  }
  if (result.memory_judged && result.at_end.private_bytes > result.after_warm_up.private_bytes + kSoakMemoryTolerance) {
    result.passed = false;
    result.failure = "the private bytes grew from " + mib_text(result.after_warm_up.private_bytes) + " after the warm-up to " +
                     mib_text(result.at_end.private_bytes) + ", past the " + mib_text(kSoakMemoryTolerance) + " allowed";
    if (result.grew_memory.calls > 0) {
      result.failure += "; the call that grew them: " + result.grew_memory.what + " (" +
                        mib_text(static_cast<uint64_t>(result.grew_memory.grown_bytes)) + " in the frames read)";
    }
  }
  return result;
}

}  // namespace panel::scenario
