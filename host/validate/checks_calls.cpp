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
#include <set>

#include "probe/stack_check.h"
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

template <typename Element, typename Fn>
void add(std::vector<Callback>& out, Element* e, const char* role, Fn fn, std::vector<MODULE_VAR*> sources) {
  if (fn) out.push_back({&e->header, role, std::move(sources), [e, fn] { return fn(e); }});
}

std::vector<Callback> value_callbacks(const CheckContext& c, size_t index) {
  std::vector<Callback> out;
  if (!c.gauge(index)) return out;
  for (ELEMENT_HEADER* h : gauge_elements(c.image(), c.gauge(index))) {
    if (auto* e = element_cast<ELEMENT_NEEDLE>(h)) add(out, e, "value callback", e->callback, {&e->source});
    if (auto* e = element_cast<ELEMENT_ICON>(h)) add(out, e, "value callback", e->callback, {&e->source});
    if (auto* e = element_cast<ELEMENT_SLIDER>(h)) {
      add(out, e, "x callback", e->x_callback, {&e->x_source});
      add(out, e, "y callback", e->y_callback, {&e->y_source});
    }
    if (auto* e = element_cast<ELEMENT_MOVING_IMAGE>(h)) {
      add(out, e, "x callback", e->x_callback, {&e->x_source});
      add(out, e, "y callback", e->y_callback, {&e->y_source});
    }
    if (auto* e = element_cast<ELEMENT_SPRITE>(h)) {
      add(out, e, "x callback", e->x_callback, {&e->x_source});
      add(out, e, "y callback", e->y_callback, {&e->y_source});
      add(out, e, "rotation callback", e->rotation_callback, {&e->rotation_source});
    }
  }
  return out;
}

// The values a source may hold: zero, typical ones, and the edges.
const double kInf = std::numeric_limits<double>::infinity();
const double kValues[] = {0.0,   1.0,    -1.0,    100.0, -100.0, 29.92,
                          1e6,   -1e6,   1e300,   -1e300, kInf,  -kInf,
                          std::numeric_limits<double>::quiet_NaN(), 2147483648.0, -2147483649.0};

std::string value_text(double v) {
  if (std::isnan(v)) return "not a number";
  if (std::isinf(v)) return v > 0 ? "+infinity" : "-infinity";
  return format("%g", v);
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
// the sources refreshed by the host first as in a frame.
Outcome callbacks(CheckContext& c, size_t index) {
  GAUGEHDR* g = c.gauge(index);
  PanelHost& host = c.host();
  const std::vector<Callback> list = value_callbacks(c, index);
  Installed installed(host, g);
  if (!installed.ok()) return {CheckStatus::Skipped, "the gauge cannot be installed (see elements)"};
  sim::World& world = host.world();
  unsigned calls = 0;
  for (const Callback& cb : list) {
    const size_t crashes = host.log().crashes();
    for (MODULE_VAR* source : cb.sources) installed.keep(source->token);
    for (double v : kValues) {
      for (MODULE_VAR* source : cb.sources) {
        if (!source->token) continue;
        world.write(source->token, v);
        refresh_variable(world.vars(), *source);
      }
      const std::string what = element_name(cb.element) + ": its " + cb.role + " with its source at " +
                               value_text(v);
      host.module().call(what, [&] { (void)cb.call(); });
      ++calls;
      if (host.log().crashes() > crashes) break;  // once is enough to say
    }
  }
  return {CheckStatus::Pass, counted(list.size(), "value callback", "value callbacks") + " called " +
                                counted(calls, "time", "times") + (list.size() == 1 ? " with its sources" : " with their sources") +
                                " at 0, typical values, +-1e300, +-infinity and not a number"};
}

// Each mouse function called at the middle of its rectangle, as a click
// and, where the rectangle repeats, as a repeat.
Outcome mouse_functions(CheckContext& c, size_t index) {
  GAUGEHDR* g = c.gauge(index);
  PanelHost& host = c.host();
  Installed installed(host, g);
  if (!installed.ok()) return {CheckStatus::Skipped, "the gauge cannot be installed (see elements)"};
  unsigned called = 0;
  // The whole gauge is its top element's bitmap.
  int width = static_cast<int>(g->design_width), height = static_cast<int>(g->design_width);
  if (const Picture* top = host.module().bitmaps().get(g->element_list[0]->bitmap_id)) width = top->width, height = top->height;
  for (const MouseRegion& region : mouse_regions(g, width, height)) {
    const MOUSERECT* r = region.record;
    if (r->type != MOUSE_RECT_CHILD || !r->action.function ||
        !c.image().in_code(reinterpret_cast<const void*>(r->action.function))) {
      continue;
    }
    MOUSE_CLICK click{.x = std::max(0, region.width / 2), .y = std::max(0, region.height / 2), .gauge = g};
    const std::string what = format("the mouse function of %s at (%d, %d, %d x %d), clicked at (%d, %d)",
                                    gauge_name(g).c_str(), region.x, region.y, region.width, region.height,
                                    click.x, click.y);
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
  for (const MOUSERECT* r : mouse_records(c, g)) {
    if (r->type != MOUSE_RECT_TOOLTIP) continue;
    // A record the mouse check finds unreadable is not called into.
    if (r->event_id == 0 || r->event_id > kMaxTooltipArgs || !c.image().contains(r->api_data, r->event_id * sizeof(MOUSE_ARG)) ||
        !c.image().holds_string(r->action.tooltip_format, kMaxTooltipFormat)) {
      continue;
    }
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
// at once: 0, +-1, +-1e300, +-infinity and not a number. Every string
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
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0, 1.0, -1.0, 1e300, -1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
  const size_t reported = host.log().element_violations().size();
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
  for (size_t i = reported; i < host.log().element_violations().size(); ++i) p.add(host.log().element_violations()[i]);
  return p.verdict(counted(strings.size(), "string", "strings") + (strings.size() == 1 ? ", its text" : ", their text") + " within the buffer over " +
                   counted(frames, "frame", "frames") + " of 0, +-1, +-1e300, +-infinity and not a number on each source");
}

}  // namespace panel::verify
