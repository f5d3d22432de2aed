// The checks that run a gauge's code, the way the host would and with the
// values a host may hand it: a frame drawn into each drawing surface; every
// string callback over extreme sources; every value callback with each of
// its sources at zero, typical values and the edges of a double; every
// mouse function at a point inside its rectangle; every tooltip callback;
// the gauge callback at each service point. Each call goes through the host
// (LoadedModule::call): guarded, timed, its floating-point controls and the
// service table pointer checked, and what went wrong is the check's result.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "probe/call_costs.h"
#include "probe/stack_check.h"
#include "core/wall_clock.h"
#include "core/limits.h"
#include "core/variable_binding.h"
#include "input/mouse.h"
#include "input/tooltip.h"
#include "validate/checks.h"

namespace panel::verify {

namespace {

// A value callback of an element, bound to its record, with the sources it reads.
struct Callback {
  ELEMENT_HEADER* element;
  const char* role;
  std::vector<MODULE_VAR*> sources;
  std::function<double()> call;
};

std::vector<Callback> value_callbacks(const CheckContext& c, size_t index) {
  std::vector<Callback> out;
  if (!c.gauge(index)) return out;
  for (ELEMENT_HEADER* h : gauge_elements(c.image(), c.gauge(index))) {
    for_each_callback(h, [&](const ElementCallback& cb) {
      if (!cb.function || cb.role == CallbackRole::String) return;
      const auto fn = reinterpret_cast<double(GAUGE_CALL*)(ELEMENT_HEADER*)>(cb.function);
      out.push_back({h, callback_role_name(cb.role), {cb.source}, [h, fn] { return stdcall_checked(fn, h); }});
    });
  }
  return out;
}

// The values a source may hold: zero, typical ones, and the edges: the
// largest and the subnormals (the smallest above zero and the largest below
// the normal range, either sign), where arithmetic loses its precision and
// may be slow or trap.
const double kInf = std::numeric_limits<double>::infinity();
const double kSmallest = std::numeric_limits<double>::denorm_min();
const double kLargestSubnormal = std::numeric_limits<double>::min() - kSmallest;
const double kValues[] = {0.0,   1.0,    -1.0,    100.0, -100.0, 29.92,
                          1e6,   -1e6,   1e300,   -1e300, kInf,  -kInf,
                          std::numeric_limits<double>::quiet_NaN(), 2147483648.0, -2147483649.0,
                          kSmallest, -kSmallest, kLargestSubnormal, -kLargestSubnormal};

// A value in words; a subnormal with every digit it needs, for its neighbours share the short form.
std::string value_text(double v) {
  if (std::isnan(v)) return "not a number";
  if (std::isinf(v)) return v > 0 ? "+infinity" : "-infinity";
  return format(std::fpclassify(v) == FP_SUBNORMAL ? "%.17g" : "%g", v);
}

// The mouse records of a gauge's list that a check may read, up to the end record.
std::vector<const MOUSERECT*> mouse_records(const CheckContext& c, const GAUGEHDR* g) {
  std::vector<const MOUSERECT*> out;
  if (!g->mouse_rects) return out;
  for (size_t k = 0; k < kMaxMouseRects && c.image().contains(g->mouse_rects + k, sizeof(MOUSERECT)); ++k) {
    const MOUSERECT* r = g->mouse_rects + k;
    if (r->type == MOUSE_RECT_END || r->type > MOUSE_RECT_TOOLTIP) break;
    out.push_back(r);
  }
  return out;
}

// The child rectangles of a gauge whose functions lie in the module's code,
// with their boxes in the gauge installed at scale 1 (the whole gauge is its
// top element's bitmap).
std::vector<MouseRegion> function_regions(CheckContext& c, GAUGEHDR* g) {
  int width = static_cast<int>(g->design_width), height = static_cast<int>(g->design_width);
  if (const Picture* top = c.module().bitmaps().get(g->element_list[0]->bitmap_id)) {
    width = top->width, height = top->height;
  }
  std::vector<MouseRegion> out = mouse_regions(g, width, height);
  std::erase_if(out, [&](const MouseRegion& region) {
    const MOUSERECT* r = region.record;
    return r->type != MOUSE_RECT_CHILD || !r->action.function ||
           !c.image().in_code(reinterpret_cast<const void*>(r->action.function));
  });
  return out;
}

// A click of a mouse function in a result's words.
std::string click_name(const GAUGEHDR* g, const MouseRegion& region, const MOUSE_CLICK& click) {
  return format("the mouse function of %s at (%d, %d, %d x %d), clicked at (%d, %d)", gauge_name(g).c_str(), region.x,
                region.y, region.width, region.height, click.x, click.y);
}

// The tooltip records of a gauge that may be called into: those the mouse
// check finds readable.
std::vector<const MOUSERECT*> readable_tooltips(const CheckContext& c, const GAUGEHDR* g) {
  std::vector<const MOUSERECT*> out;
  for (const MOUSERECT* r : mouse_records(c, g)) {
    if (r->type == MOUSE_RECT_TOOLTIP && r->event_id != 0 && r->event_id <= kMaxTooltipArgs &&
        c.image().contains(r->api_data, r->event_id * sizeof(MOUSE_ARG)) &&
        c.image().holds_string(r->action.tooltip_format, kMaxTooltipFormat)) {
      out.push_back(r);
    }
  }
  return out;
}

// The gauge installed for the length of a check, its variables put back after.
class Installed {
 public:
  Installed(PanelHost& host, GAUGEHDR* g) : host_(host), g_(g), ok_(host.gauges().install(g, 1.0f)) {}
  ~Installed() {
    if (ok_) host_.gauges().remove(g_);
    for (const auto& [token, raw] : kept_) host_.world().write_raw(token, raw);
  }
  bool ok() const { return ok_; }
  void keep(uint32_t token) {
    if (token && !kept_.count(token)) kept_[token] = host_.world().vars().raw(token);
  }

 private:
  PanelHost& host_;
  GAUGEHDR* g_;
  bool ok_;
  std::map<uint32_t, VAR_VALUE> kept_;
};

}  // namespace

bool has_strings(const CheckContext& c, size_t index) {
  if (!c.gauge(index)) return false;
  for (ELEMENT_HEADER* e : gauge_elements(c.image(), c.gauge(index))) {
    if (e->element_type == ELEMENT_TYPE_STRING) return true;
  }
  return false;
}

bool has_drawing_surface(const CheckContext& c, size_t index) {
  if (!c.gauge(index)) return false;
  for (ELEMENT_HEADER* e : gauge_elements(c.image(), c.gauge(index))) {
    if (e->image_flags & IMAGE_DRAWING_SURFACE) return true;
  }
  return false;
}

bool has_value_callbacks(const CheckContext& c, size_t index) { return !value_callbacks(c, index).empty(); }

bool has_mouse_functions(const CheckContext& c, size_t index) {
  if (!c.gauge(index)) return false;
  for (const MOUSERECT* r : mouse_records(c, c.gauge(index))) {
    if (r->type == MOUSE_RECT_CHILD && r->action.function && c.image().in_code(reinterpret_cast<const void*>(r->action.function))) {
      return true;
    }
  }
  return false;
}

bool has_tooltips(const CheckContext& c, size_t index) {
  if (!c.gauge(index)) return false;
  for (const MOUSERECT* r : mouse_records(c, c.gauge(index))) {
    if (r->type == MOUSE_RECT_TOOLTIP) return true;
  }
  return false;
}

bool has_gauge_callback(const CheckContext& c, size_t index) {
  const GAUGEHDR* g = c.gauge(index);
  return g && g->callback && c.image().in_code(reinterpret_cast<const void*>(g->callback));
}

// Each value callback with each of its sources at every value of kValues,
// the sources refreshed by the host first as in a frame. For an ordinary
// input, a result its element cannot show fails the check, as it fails a
// soak and a frame.
Outcome callbacks(CheckContext& c, size_t index) {
  GAUGEHDR* g = c.gauge(index);
  PanelHost& host = c.host();
  const std::vector<Callback> list = value_callbacks(c, index);
  Installed installed(host, g);
  if (!installed.ok()) return {CheckStatus::Skipped, "the gauge cannot be installed (see elements)"};
  sim::World& world = host.world();
  unsigned calls = 0;
  Problems p;
  std::string slow;  // the warnings for callbacks past a tenth of the frame
  for (const Callback& cb : list) {
    const size_t crashes = host.log().crashes();
    double ordinary_seconds = 0;  // the calls with ordinary inputs, timed
    unsigned ordinary_calls = 0;
    std::string unshown;  // "0 gave +infinity, 1 gave +infinity"
    const char* why = nullptr;
    for (MODULE_VAR* source : cb.sources) installed.keep(source->token);
    for (double v : kValues) {
      for (MODULE_VAR* source : cb.sources) {
        if (!source->token) continue;
        world.write(source->token, v);
        refresh_variable(world.vars(), *source);
      }
      const std::string what = element_name(cb.element) + ": its " + cb.role + " with its source at " +
                               value_text(v);
      double result = 0.0;
      const size_t before = host.log().crashes();
      const double started = now_seconds();
      host.module().call(what, [&] { result = cb.call(); });
      if (ordinary_input(v)) ordinary_seconds += now_seconds() - started, ++ordinary_calls;
      ++calls;
      if (host.log().crashes() > crashes) break;  // once is enough to say
      if (host.log().crashes() == before && ordinary_input(v)) {
        if (const char* not_shown = unshowable(cb.element->element_type, result)) {
          why = not_shown;
          unshown += (unshown.empty() ? "" : ", ") + value_text(v) + " gave " + value_text(result);
        }
      }
    }
    if (why) {
      p.add(element_name(cb.element) + ": its " + cb.role + " with its source at " + unshown + ": " + why +
            "; a callback answers an ordinary input with a value its element can show");
    }
    // On average, so that a call the machine held up once is not named.
    const double mean = ordinary_calls ? ordinary_seconds / ordinary_calls : 0;
    if (mean > kSlowCallSeconds) {
      slow += "; warning: " + element_name(cb.element) + ": its " + cb.role + " took " + call_time_text(mean) +
              " a call on average, more than a tenth of the 1/18 s frame (" + call_time_text(kSlowCallSeconds) +
              "): every frame of a panel waits for it";
    }
  }
  Outcome outcome = p.verdict(counted(list.size(), "value callback", "value callbacks") + " called " +
                   counted(calls, "time", "times") + (list.size() == 1 ? " with its sources" : " with their sources") +
                   " at 0, typical values, +-1e300, the subnormals' edges, +-infinity and not a number; each answer "
                   "to an ordinary input one its element can show");
  outcome.detail += slow;
  return outcome;
}

// Each mouse function called at the middle of its rectangle, as a click
// and, where the rectangle repeats, as a repeat.
Outcome mouse_functions(CheckContext& c, size_t index) {
  GAUGEHDR* g = c.gauge(index);
  PanelHost& host = c.host();
  Installed installed(host, g);
  if (!installed.ok()) return {CheckStatus::Skipped, "the gauge cannot be installed (see elements)"};
  unsigned called = 0;
  for (const MouseRegion& region : function_regions(c, g)) {
    const MOUSERECT* r = region.record;
    MOUSE_CLICK click{.x = std::max(0, region.width / 2), .y = std::max(0, region.height / 2), .gauge = g};
    const std::string what = click_name(g, region, click);
    host.module().call(what, [&] { (void)stdcall_checked(r->action.function, &click, MOUSE_LEFT_SINGLE); });
    if (r->mouse_flags & MOUSE_REPEAT) {
      host.module().call(what + ", repeated", [&] { (void)stdcall_checked(r->action.function, &click, MOUSE_LEFT_SINGLE | MOUSE_REPEAT); });
    }
    ++called;
  }
  return {CheckStatus::Pass, counted(called, "mouse function", "mouse functions") +
                                (called == 1 ? " called at a point inside its rectangle" : " called at a point inside their rectangles")};
}

// Each tooltip's text made, every argument callback called.
Outcome tooltips(CheckContext& c, size_t index) {
  GAUGEHDR* g = c.gauge(index);
  PanelHost& host = c.host();
  Installed installed(host, g);
  if (!installed.ok()) return {CheckStatus::Skipped, "the gauge cannot be installed (see elements)"};
  unsigned made = 0;
  for (const MOUSERECT* r : readable_tooltips(c, g)) {
    (void)tooltip_text(*r, g);
    ++made;
  }
  return {CheckStatus::Pass, counted(made, "tooltip", "tooltips") + " made, each argument callback called"};
}

// The gauge callback at every service point the host has.
Outcome gauge_callback(CheckContext& c, size_t index) {
  GAUGEHDR* g = c.gauge(index);
  PanelHost& host = c.host();
  Installed installed(host, g);
  if (!installed.ok()) return {CheckStatus::Skipped, "the gauge cannot be installed (see elements)"};
  constexpr int32_t kServicePoints = 16;
  for (int32_t id = 0; id < kServicePoints; ++id) {
    host.module().call(format("the gauge callback of %s at service point %d", gauge_name(g).c_str(), id),
              [&] { stdcall_checked(g->callback, g, id, 0); });
  }
  return {CheckStatus::Pass, format("called at service points 0 to %d", kServicePoints - 1)};
}

// A gauge with a drawing surface (image flag 0x20) installed and run one
// frame: the surface is a static image, its gauge draws into it with stock
// objects only and clears the surface's bit 31 afterwards.
Outcome drawing(CheckContext& c, size_t index) {
  GAUGEHDR* g = c.gauge(index);
  PanelHost& host = c.host();
  std::vector<ELEMENT_HEADER*> surfaces;
  for (ELEMENT_HEADER* e : gauge_elements(c.image(), g)) {
    if (e->image_flags & IMAGE_DRAWING_SURFACE) surfaces.push_back(e);
  }
  Problems p;
  for (ELEMENT_HEADER* e : surfaces) {
    if (e->element_type != ELEMENT_TYPE_STATIC_IMAGE) p.add(describe(e) + ": a drawing surface that is no static image");
  }
  if (!p.empty()) return p.verdict("");
  if (!g->callback) p.add("a drawing surface but no gauge callback to draw it");
  host.gauges().install(g, 1.0f);
  host.log().clear_gdi_calls();
  host.clock().tick();
  size_t calls = 0;
  for (ELEMENT_HEADER* e : surfaces) {
    const DibSurface* surface = host.gauges().drawing_surface(e);
    if (!surface) {
      p.add(describe(e) + ": the host made no surface for it");
      continue;
    }
    if (e->image_flags & IMAGE_SURFACE_DIRTY) p.add(describe(e) + ": bit 31 is still set after the frame");
    for (const GdiCall& call : host.log().gdi_calls()) {
      if (call.op == GdiOp::GetStockObject) continue;
      if (call.dc == surface->dc()) ++calls;
      if (call.op == GdiOp::SelectObject && call.args[0] < 0) p.add("it selects a GDI object that is not a stock object");
    }
  }
  if (calls == 0) p.add("nothing was drawn into the surface");
  host.gauges().remove(g);
  host.log().clear_gdi_calls();
  return p.verdict(format("%u GDI calls into its surface, stock objects only, bit 31 cleared", unsigned(calls)));
}

// A gauge with string elements installed and run one frame at each of a
// few values on every source its strings read, one source at a time and all
// at once: 0, +-1, +-1e300, the subnormals' edges, +-infinity and not a
// number. Every string
// callback keeps its text within its buffer (its characters and the end
// byte) and does not crash.
Outcome texts(CheckContext& c, size_t index) {
  Problems p;
  GAUGEHDR* g = c.gauge(index);
  PanelHost& host = c.host();
  std::vector<ELEMENT_STRING*> strings;
  for (ELEMENT_HEADER* e : gauge_elements(c.image(), g)) {
    if (auto* s = element_cast<ELEMENT_STRING>(e)) strings.push_back(s);
  }
  std::set<uint32_t> tokens;
  for (ELEMENT_STRING* s : strings) {
    for (const MODULE_VAR& source : s->sources) {
      if (source.token != 0) tokens.insert(source.token);
    }
  }
  sim::World& world = host.world();
  std::map<uint32_t, VAR_VALUE> kept;
  for (uint32_t t : tokens) kept[t] = world.vars().raw(t);
  const double values[] = {0.0,       1.0,        -1.0,  1e300, -1e300, kSmallest, -kSmallest, kLargestSubnormal,
                           -kLargestSubnormal, kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};
  const size_t reported = host.log().element_violations().given();
  host.gauges().install(g, 1.0f);
  unsigned frames = 0;
  for (double v : values) {
    for (uint32_t only : tokens) {
      for (uint32_t t : tokens) world.write(t, t == only ? v : 0.0);
      host.clock().tick();
      ++frames;
    }
    for (uint32_t t : tokens) world.write(t, v);
    host.clock().tick();
    ++frames;
  }
  host.gauges().remove(g);
  for (const auto& [t, raw] : kept) world.write_raw(t, raw);
  for (const std::string& line : host.log().element_violations().since(reported)) p.add(line);
  return p.verdict(counted(strings.size(), "string", "strings") + (strings.size() == 1 ? ", its text" : ", their text") + " within the buffer over " +
                   counted(frames, "frame", "frames") + " of 0, +-1, +-1e300, the subnormals' edges, +-infinity and not a number on each source");
}

namespace {

// Draws of a seeded generator whose sequence is the same on every machine
// (the engine and the seeding are the language's, the reductions our own).
class Draws {
 public:
  Draws(uint32_t seed, size_t gauge) {
    std::seed_seq sequence{seed, static_cast<uint32_t>(gauge)};
    engine_.seed(sequence);
  }
  uint32_t below(uint32_t n) { return n ? static_cast<uint32_t>(engine_() % n) : 0; }
  bool one_in(uint32_t n) { return below(n) == 0; }
  double between(double low, double high) { return low + (high - low) * (static_cast<double>(engine_()) / 4294967296.0); }
  uint64_t bits() { return static_cast<uint64_t>(engine_()) << 32 | engine_(); }

 private:
  std::mt19937 engine_;
};

// What one trial hands the gauge: the plan's length, where the arrays lie,
// the size the data record claims and the next waypoint.
struct GpsTrial {
  uint32_t count = 0;
  sim::GpsLayout layout;
  uint32_t claimed_size = sizeof(GPS_DATA);
  uint32_t active = 0;
  int next_valid = -1;  // written over what the GPS says, where not -1

  std::string words() const {
    auto at = [](sim::Placement placement) { return placement == sim::Placement::End ? "ending" : "starting"; };
    std::string out = "a plan of " + counted(count, "waypoint", "waypoints");
    out += layout.data_array ? format(", its array %s at its guard", at(layout.data_placement)) : ", its array null";
    const uint32_t room = count < GPS_MAX_WAYPOINTS ? count + 1 : count;
    out += layout.request_array ? format(", the request's room for %u %s at its guard", room, at(layout.request_placement))
                                : ", the request's array null";
    out += format(", the data record claiming %u bytes, active index %u", claimed_size, active);
    if (next_valid >= 0) out += format(", next_valid %d", next_valid);
    return out;
  }
};

// The edges every run tries first, whatever its seed.
const GpsTrial kEdgeTrials[] = {
    {.count = 0},
    {.count = 1},
    {.count = 2},
    {.count = 31},
    {.count = 32},
    {.count = 1000, .active = 999},
    {.count = 5, .layout = {.data_placement = sim::Placement::Start, .request_placement = sim::Placement::Start}},
    {.count = 5, .layout = {.data_array = false, .request_array = false}},
    {.count = 5, .claimed_size = GPS_DATA_MIN_SIZE - 1},
    {.count = 5, .active = 5, .next_valid = 1},
};
constexpr unsigned kGpsTrials = 40;

GpsTrial random_trial(Draws& d) {
  GpsTrial t;
  switch (d.below(4)) {
    case 0: t.count = d.below(4); break;
    case 1: t.count = GPS_MAX_WAYPOINTS - 3 + d.below(6); break;
    case 2: t.count = d.below(65); break;
    default: t.count = d.below(1001); break;
  }
  t.layout.data_array = !d.one_in(8);
  t.layout.request_array = !d.one_in(8);
  t.layout.data_placement = d.one_in(2) ? sim::Placement::Start : sim::Placement::End;
  t.layout.request_placement = d.one_in(2) ? sim::Placement::Start : sim::Placement::End;
  const uint32_t sizes[] = {0, 4, GPS_DATA_MIN_SIZE - 1, GPS_DATA_MIN_SIZE + 1, 1000, 0xFFFFFFFF,
                            static_cast<uint32_t>(d.bits())};
  if (d.one_in(3)) t.claimed_size = sizes[d.below(std::size(sizes))];
  t.active = d.below(t.count + 2);
  if (d.one_in(4)) t.next_valid = static_cast<int>(d.below(2));
  return t;
}

// The GPS laid out for a trial: the aircraft somewhere, the plan around it
// (now and then an entry of another size or a position anywhere), names of
// 0 to 7 letters.
void lay_out(sim::Gps& gps, const GpsTrial& t, Draws& d) {
  gps.layout = t.layout;
  gps.layout.most_waypoints = 1000;
  const double latitude = d.between(-80.0, 80.0), longitude = d.between(-180.0, 180.0);
  gps.latitude = sim::latitude_from_degrees(latitude);
  gps.longitude = sim::longitude_from_degrees(longitude);
  gps.track = d.between(-7.0, 7.0);
  gps.north_up = d.one_in(2);
  gps.ground_speed = d.between(0.0, 300.0);
  gps.plan.clear();
  for (uint32_t i = 0; i < t.count; ++i) {
    char name[8] = {};
    const uint32_t letters = d.below(8);
    for (uint32_t k = 0; k < letters; ++k) name[k] = static_cast<char>('A' + d.below(26));
    GPS_WAYPOINT w = sim::make_waypoint(name, latitude + d.between(-0.3, 0.3), longitude + d.between(-0.3, 0.3),
                                        d.between(0.0, 5000.0));
    if (d.one_in(16)) w.latitude = static_cast<int64_t>(d.bits()), w.longitude = static_cast<int64_t>(d.bits());
    if (d.one_in(10)) w.size = static_cast<uint32_t>(d.bits());
    gps.plan.push_back(w);
  }
  gps.active = t.active;
  gps.tamper = [size = t.claimed_size, next = t.next_valid](GPS_DATA& data) {
    data.size = size;
    if (next >= 0) data.next_valid = static_cast<uint32_t>(next);
  };
}

// The world's GPS as a check found it, put back when it ends.
class KeptGps {
 public:
  explicit KeptGps(sim::Gps& gps)
      : gps_(gps), plan_(gps.plan), active_(gps.active), layout_(gps.layout), tamper_(gps.tamper),
        latitude_(gps.latitude), longitude_(gps.longitude), altitude_(gps.altitude), ground_speed_(gps.ground_speed),
        track_(gps.track), north_up_(gps.north_up) {}
  ~KeptGps() {
    gps_.plan = plan_;
    gps_.active = active_;
    gps_.layout = layout_;
    gps_.tamper = tamper_;
    gps_.latitude = latitude_, gps_.longitude = longitude_, gps_.altitude = altitude_;
    gps_.ground_speed = ground_speed_, gps_.track = track_, gps_.north_up = north_up_;
    gps_.update();
  }
  KeptGps(const KeptGps&) = delete;
  KeptGps& operator=(const KeptGps&) = delete;

 private:
  sim::Gps& gps_;
  std::vector<GPS_WAYPOINT> plan_;
  uint32_t active_;
  sim::GpsLayout layout_;
  std::function<void(GPS_DATA&)> tamper_;
  int64_t latitude_, longitude_, altitude_;
  double ground_speed_, track_;
  bool north_up_;
};

}  // namespace

// The gauge run over trials of GPS records laid out against no-access
// pages: the edges first, then seeded draws. Each trial a frame, every
// tooltip made, every mouse function clicked at a drawn point, and a frame
// in which the host takes a request over. A read or write outside a record
// or an array faults there; the first trial with a fault ends the check,
// named with its seed. A shard of the run (--shard K/N) runs its share of
// the trials and draws the others' all the same, so that every trial is
// handed what it is in the whole run.
Outcome gps_records(CheckContext& c, size_t index) {
  GAUGEHDR* g = c.gauge(index);
  PanelHost& host = c.host();
  Installed installed(host, g);
  if (!installed.ok()) return {CheckStatus::Skipped, "the gauge cannot be installed (see elements)"};
  KeptGps kept(host.world().gps());
  const uint32_t seed = c.settings().seed;
  const Shard shard = c.settings().shard;
  const auto [first, end] = shard.share(kGpsTrials);
  // Which trials, said where the run is a shard's: "trials 21 to 40 of 40 (shard 2 of 2)".
  const std::string trials =
      shard.whole() ? format("%u trials", kGpsTrials)
      : first == end
          ? format("shard %u of %u holds none of the %u trials", shard.index, shard.count, kGpsTrials)
      : end - first == 1
          ? format("trial %u of %u (shard %u of %u)", unsigned(end), kGpsTrials, shard.index, shard.count)
          : format("trials %u to %u of %u (shard %u of %u)", unsigned(first) + 1, unsigned(end), kGpsTrials, shard.index,
                   shard.count);
  if (first == end) return {CheckStatus::Skipped, trials + " (seed " + std::to_string(seed) + ")"};
  std::optional<sim::Gps> elsewhere;  // where another shard's trials are laid out, unseen
  if (!shard.whole()) elsewhere.emplace();
  Draws draws(seed, index);
  const std::vector<MouseRegion> regions = function_regions(c, g);
  const std::vector<const MOUSERECT*> tooltips = readable_tooltips(c, g);
  const size_t crashes = host.log().crashes(), faults = host.log().module_faults().given();
  for (unsigned k = 0; k < end; ++k) {
    const bool here = k >= first;
    const GpsTrial trial = k < std::size(kEdgeTrials) ? kEdgeTrials[k] : random_trial(draws);
    lay_out(here ? host.world().gps() : *elsewhere, trial, draws);
    if (here) {
      host.clock().tick();
      for (const MOUSERECT* r : tooltips) (void)tooltip_text(*r, g);
    }
    for (const MouseRegion& region : regions) {
      MOUSE_CLICK click{.x = static_cast<int32_t>(draws.below(std::max(1, region.width))),
                        .y = static_cast<int32_t>(draws.below(std::max(1, region.height))), .gauge = g};
      if (!here) continue;
      host.module().call(click_name(g, region, click),
                         [&] { (void)stdcall_checked(region.record->action.function, &click, MOUSE_LEFT_SINGLE); });
    }
    if (!here) continue;
    host.clock().tick();
    if (host.log().crashes() > crashes || host.log().module_faults().given() > faults) {
      const std::string& path = c.file().path;
      const std::string file = path.substr(path.find_last_of("\\/") + 1);
      return {CheckStatus::Fail, format("in trial %u of seed %u: %s; replay: panelhost validate %s --check gps-records "
                                        "--seed %u%s",
                                        k + 1, seed, trial.words().c_str(), file.c_str(), seed,
                                        shard.whole() ? "" : (" --shard " + shard.text()).c_str())};
    }
  }
  return {CheckStatus::Pass,
          format("%s of frames, tooltips and clicks on GPS records against no-access pages: plans of 0 to 1000 "
                 "waypoints, arrays ending or starting at their guards or null, the data record claiming 0 to "
                 "0xFFFFFFFF bytes (seed %u)",
                 trials.c_str(), seed)};
}

}  // namespace panel::verify
