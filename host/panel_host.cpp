/*
 * Loads one gauge module at a time, hands it a table of service functions and drives its gauges. A
 * module's call enters through a free function in the table, which passes it to the active host,
 * where it is logged or acted on. load comes first, then install for each gauge, then frame once
 * per tick; frame refreshes the GPS data, computes the elements' values down each element tree,
 * and lets the gauges draw from what was stored in the elements. The elements live in the module's
 * memory, so unload removes the gauges before it frees the library.
 */
#include "panel_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "needle.h"

namespace panel {

namespace {

// The host whose module is loaded, or null. The table's functions carry no host argument, so this
// pointer is their only way to one; load sets it and unload clears it.
PanelHost* g_active = nullptr;

// Slot implementations. Each forwards to the active host; with none active
// (a module calling after unload) the call is dropped.
template <uint32_t Slot>
void HOST_CALL element_service(ELEMENT_HEADER* element) {
  if (g_active) g_active->on_element_service(Slot, element, 0);
}
// For the slots whose calls carry a second argument. The slot number is a template argument
// because the call itself does not tell which slot it came through.
template <uint32_t Slot>
void HOST_CALL element_service_value(ELEMENT_HEADER* element, uint32_t value) {
  if (g_active) g_active->on_element_service(Slot, element, value);
}
int32_t HOST_CALL panel_window_toggle(uint32_t window_id) {
  return g_active ? g_active->on_window_toggle(window_id) : 0;
}
void HOST_CALL trigger_key_event(uint32_t event, int32_t value) {
  if (g_active) g_active->on_key_event(event, value);
}
void HOST_CALL initialize_var_by_name(MODULE_VAR* var, const char* name) {
  if (g_active) g_active->on_initialize_var_by_name(var, name);
}
void HOST_CALL lookup_var(MODULE_VAR* var) {
  if (g_active) g_active->on_lookup_var(var);
}
// Any other slot: a contract violation, recorded with its number. The caller
// cleans the stack, so whatever arguments came along do no harm.
template <uint32_t Slot>
void HOST_CALL unexpected_slot() {
  if (g_active) g_active->on_violation(Slot);
}

// Gives functions of different signatures the table's one entry type. The compiler no longer
// checks the signature after this, so each function must match what the module calls through that
// slot.
template <typename F>
HOST_ENTRY entry(F f) {
  return reinterpret_cast<HOST_ENTRY>(f);
}

// Instantiates unexpected_slot once per index, so that each entry reports its own number.
template <uint32_t... Slots>
constexpr PANEL_SERVICES violation_table(std::integer_sequence<uint32_t, Slots...>) {
  return PANEL_SERVICES{.slot = {entry(unexpected_slot<Slots>)...}};
}

PANEL_SERVICES make_service_table() {
  // Every slot starts as a violation entry and the supported ones are then replaced. A slot not
  // listed below is therefore recorded when called, rather than jumping through null.
  PANEL_SERVICES table = violation_table(std::make_integer_sequence<uint32_t, HOST_SERVICE_SLOTS>{});
  table.slot[SLOT_ELEMENT_LIST_QUERY] = entry(element_service<SLOT_ELEMENT_LIST_QUERY>);
  table.slot[SLOT_ELEMENT_LIST_INSTALL] = entry(element_service_value<SLOT_ELEMENT_LIST_INSTALL>);
  table.slot[SLOT_ELEMENT_LIST_INITIALIZE] = entry(element_service<SLOT_ELEMENT_LIST_INITIALIZE>);
  table.slot[SLOT_ELEMENT_LIST_UPDATE] = entry(element_service<SLOT_ELEMENT_LIST_UPDATE>);
  table.slot[SLOT_ELEMENT_LIST_GENERATE] = entry(element_service_value<SLOT_ELEMENT_LIST_GENERATE>);
  table.slot[SLOT_ELEMENT_LIST_PLOT] = entry(element_service<SLOT_ELEMENT_LIST_PLOT>);
  table.slot[SLOT_ELEMENT_LIST_KILL] = entry(element_service<SLOT_ELEMENT_LIST_KILL>);
  table.slot[SLOT_PANEL_WINDOW_TOGGLE] = entry(panel_window_toggle);
  table.slot[SLOT_TRIGGER_KEY_EVENT] = entry(trigger_key_event);
  table.slot[SLOT_INITIALIZE_VAR_BY_NAME] = entry(initialize_var_by_name);
  table.slot[SLOT_LOOKUP_VAR] = entry(lookup_var);
  return table;
}

PANEL_SERVICES g_services = make_service_table();

// The value an axis shows: the callback's result, else the source's value;
// a still axis (no source, no callback) shows 0.
template <typename Element>
double axis_value(MODULE_VAR& source, double(GAUGE_CALL* callback)(Element*), Element* element,
                  const VariableStore& vars) {
  // The source is refreshed even when a callback gives the result, so that the callback finds the
  // current value in it.
  if (source.token != 0) vars.refresh(source);
  if (callback) return callback(element);
  return source.token != 0 ? value_as_double(source) : 0.0;
}

// The two axis values of a slider or a moving image.
template <typename Element>
void update_xy(Element* e, bool zero, const VariableStore& vars) {
  // Both axes are evaluated before zero is looked at: the callbacks run on a zeroed element too,
  // and only their results are dropped.
  const double x = axis_value(e->x_source, e->x_callback, e, vars);
  const double y = axis_value(e->y_source, e->y_callback, e, vars);
  e->host_x = zero ? 0.0 : x;
  e->host_y = zero ? 0.0 : y;
}

// An icon's image index: the value truncated; not a number selects none.
int32_t image_index(double v) {
  // Written as a negated range test so that NaN, which fails both comparisons, also gives -1. The
  // bounds are those of the truncated result: -2147483648.5 still fits as -2147483648, while
  // 2147483648.0 would overflow the cast.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return -1;
  return static_cast<int32_t>(v);
}

}  // namespace

// The strongest action among the records whose key is active, relying on the numeric order of the
// action constants. The list ends at a record whose key, action and reserved are all 0; a null
// list gives no action, and values above FAILURE_ACTION_NOT_DRAWN are ignored.
uint32_t failure_action(const FAILURE_RECORD* list, const std::set<uint32_t>& active) {
  uint32_t action = FAILURE_ACTION_NONE;
  for (const FAILURE_RECORD* f = list; f && (f->key || f->action || f->reserved); ++f) {
    // Not drawn outranks zero, zero outranks freeze.
    if (active.count(f->key) && f->action > action && f->action <= FAILURE_ACTION_NOT_DRAWN) {
      action = f->action;
    }
  }
  return action;
}

PanelHost::PanelHost() { publish_gps(true); }

PanelHost::~PanelHost() { unload(); }

PanelHost* PanelHost::active() { return g_active; }

PANEL_SERVICES* PanelHost::service_table() { return &g_services; }

bool PanelHost::load(const std::string& path, std::string* error) {
  // The host's own module goes first, so a load that fails leaves this host with none. After that,
  // a g_active still set belongs to another host.
  unload();
  if (g_active) {
    if (error) *error = "another panel host has a module loaded";
    return false;
  }
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    if (error) *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return false;
  }
  auto import_table = reinterpret_cast<IMPORT_TABLE*>(GetProcAddress(module, "ImportTable"));
  auto linkage = reinterpret_cast<const LINKAGE*>(GetProcAddress(module, "Linkage"));
  if (!import_table || !linkage) {
    if (error) *error = "the module does not export ImportTable and Linkage";
    FreeLibrary(module);
    return false;
  }
  module_ = module;
  import_table_ = import_table;
  linkage_ = linkage;
  // Copied before the services pointer is written below, so the copy keeps the table as the module
  // had it on loading.
  std::memcpy(import_table_at_load_.data(), import_table, sizeof(import_table_at_load_));
  g_active = this;
  import_table_->services = &g_services;
  bitmaps_.reset(module);
  gdi_calls.clear();
  attach_gdi_recorder(module, &gdi_calls);
  return true;
}

void PanelHost::unload() {
  // Removal calls the gauges' kill and writes to their elements, which needs the library still
  // mapped. g_active is cleared last, so calls the module makes while being freed still reach this
  // host.
  if (!module_) return;
  while (!installed_.empty()) remove(installed_.back());
  detach_gdi_recorder();
  bitmaps_.reset(nullptr);
  FreeLibrary(module_);
  module_ = nullptr;
  import_table_ = nullptr;
  linkage_ = nullptr;
  text_buffers_.clear();
  if (g_active == this) g_active = nullptr;
}

GAUGEHDR* PanelHost::gauge(size_t index) const {
  // Null without a module or past the table's end; an entry within the table may be null as well.
  if (!linkage_ || index >= GAUGE_COUNT) return nullptr;
  return linkage_->gauges.entry[index];
}

// The first gauge with exactly this name, case included. Empty entries are skipped and do not end
// the search.
GAUGEHDR* PanelHost::find_gauge(std::string_view name) const {
  for (size_t i = 0; i < GAUGE_COUNT; ++i) {
    GAUGEHDR* g = gauge(i);
    if (g && g->name && name == g->name) return g;
  }
  return nullptr;
}

bool PanelHost::install(GAUGEHDR* gauge, float display_scale) {
  if (!gauge || !module_) return false;
  // Installing a gauge twice succeeds without doing anything; the scale given the second time is
  // not applied.
  for (GAUGEHDR* g : installed_) {
    if (g == gauge) return true;
  }
  gauge->display_scale_x = display_scale;
  gauge->display_scale_y = display_scale;
  gauge->host_words[0] = 1;
  gauge->host_words[1] = 0;
  ELEMENT_HEADER* top = gauge->element_list[0];
  for_each_element(top, [&](ELEMENT_HEADER* e) {
    e->host_state = 0;
    if (e->children) {
      // Child lists end with a null pointer. Each child gets a link back to the element it is
      // drawn on.
      for (ELEMENT_HEADER* const* c = e->children; *c; ++c) (*c)->host_parent = e;
    }
    if (e->element_type == ELEMENT_TYPE_NEEDLE) fill_table_angles(reinterpret_cast<ELEMENT_NEEDLE*>(e));
    if (e->element_type == ELEMENT_TYPE_STRING) {
      auto* s = reinterpret_cast<ELEMENT_STRING*>(e);
      // The element keeps a raw pointer into this map entry, so the buffer must stay where it is
      // until remove erases it.
      auto& buffer = text_buffers_[s];
      buffer.fill(0);
      s->text = buffer.data();
    }
    if (e->element_type == ELEMENT_TYPE_STATIC_IMAGE && (e->image_flags & IMAGE_DRAWING_SURFACE)) {
      make_drawing_surface(reinterpret_cast<ELEMENT_STATIC_IMAGE*>(e), display_scale);
    }
  });
  installed_.push_back(gauge);
  // Counted after the push: the first gauge installed gets 1, the next 2.
  const uint32_t instance = static_cast<uint32_t>(installed_.size());
  // The module's own set-up runs only now, when parents, text buffers and drawing surfaces are in
  // place for it.
  gauge->query();
  gauge->install(instance);
  gauge->initialize();
  gauge->generate(instance);
  return true;
}

void PanelHost::remove(GAUGEHDR* gauge) {
  for (auto it = installed_.begin(); it != installed_.end(); ++it) {
    if (*it != gauge) continue;
    // Taken off the list before kill runs. The iterator is invalid from here on, which is why the
    // function returns instead of continuing the loop. A gauge that is not installed is left
    // alone.
    installed_.erase(it);
    gauge->kill();
    gauge->host_words[0] = 0;
    for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
      if (e->element_type == ELEMENT_TYPE_STRING) {
        // Host memory is withdrawn only after kill, which may still use it, and the pointer is
        // cleared before its buffer goes.
        reinterpret_cast<ELEMENT_STRING*>(e)->text = nullptr;
        text_buffers_.erase(reinterpret_cast<ELEMENT_STRING*>(e));
      }
      if (e->element_type == ELEMENT_TYPE_STATIC_IMAGE) drop_drawing_surface(reinterpret_cast<ELEMENT_STATIC_IMAGE*>(e));
    });
    return;
  }
}

void PanelHost::frame() {
  // GPS data first, then every pre-update callback, then all updates, and only then drawing: no
  // gauge draws before all of them have updated.
  gps_.update();
  for (GAUGEHDR* g : installed_) {
    if (g->callback) g->callback(g, PANEL_SERVICE_PRE_UPDATE, 0);
  }
  for (GAUGEHDR* g : installed_) {
    g->update();
    update_element(g->element_list[0], FAILURE_ACTION_NONE);
    // Counts the updates since install, which set it to 0.
    ++g->host_words[1];
  }
  for (GAUGEHDR* g : installed_) {
    if (g->callback) g->callback(g, PANEL_SERVICE_PRE_DRAW, 0);
    g->draw();
  }
}

// A failure list applies to its element and to every element drawn on it.
void PanelHost::update_element(ELEMENT_HEADER* element, uint32_t inherited_action) {
  const uint32_t own = failure_action(element->failures, failures_);
  // The stronger of the two wins and is passed on to the children: under a zeroed parent, a child
  // whose own action is freeze is zeroed too.
  const uint32_t action = own > inherited_action ? own : inherited_action;
  if (action == FAILURE_ACTION_NOT_DRAWN) {
    element->host_state |= HOST_ELEMENT_HIDDEN;
  } else {
    element->host_state &= ~HOST_ELEMENT_HIDDEN;
  }
  // Frozen: the values of the last update stay; zeroed: every value is 0.
  const bool frozen = action == FAILURE_ACTION_FREEZE && (element->host_state & HOST_ELEMENT_UPDATED);
  // Freezing needs an earlier update; an element failed from the start is computed once and then
  // held. Hidden elements are still computed, so their values are current when they reappear.
  if (!frozen) compute_values(element, action == FAILURE_ACTION_ZERO);
  // Set after compute_values, which takes the missing flag as the sign of a needle's first update.
  element->host_state |= HOST_ELEMENT_UPDATED;
  if (!element->children) return;
  for (ELEMENT_HEADER* const* child = element->children; *child; ++child) {
    update_element(*child, action);
  }
}

void PanelHost::compute_values(ELEMENT_HEADER* element, bool zero) {
  switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE: {
      auto* e = reinterpret_cast<ELEMENT_NEEDLE*>(element);
      const double v = axis_value(e->source, e->callback, e, vars_);
      e->host_value = zero ? 0.0 : v;
      const double target = needle_target_angle(e, e->host_value, e->host_angle);
      // The first update puts the needle where its value says.
      const bool first = !(element->host_state & HOST_ELEMENT_UPDATED);
      // A zeroed needle goes through the same step, so after its first update it travels towards
      // the angle for 0 from where it stands.
      e->host_angle = first ? target : step_angle(e->host_angle, target, e->max_degrees_per_tick);
      break;
    }
    case ELEMENT_TYPE_STRING: {
      auto* e = reinterpret_cast<ELEMENT_STRING*>(element);
      for (MODULE_VAR& source : e->sources) {
        if (source.token != 0) vars_.refresh(source);
      }
      if (e->callback && e->text) {
        e->host_value = e->callback(e);
        // Ends the text inside the buffer even when the callback filled it to the last byte.
        e->text[kTextBufferSize - 1] = '\0';
      }
      break;
    }
    case ELEMENT_TYPE_SLIDER:
      update_xy(reinterpret_cast<ELEMENT_SLIDER*>(element), zero, vars_);
      break;
    case ELEMENT_TYPE_ICON: {
      auto* e = reinterpret_cast<ELEMENT_ICON*>(element);
      const double v = axis_value(e->source, e->callback, e, vars_);
      // Values truncate towards zero: 2.9 selects image 2, and -0.5 selects image 0.
      e->host_index = zero ? 0 : image_index(v);
      break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE:
      update_xy(reinterpret_cast<ELEMENT_MOVING_IMAGE*>(element), zero, vars_);
      break;
    case ELEMENT_TYPE_SPRITE: {
      auto* e = reinterpret_cast<ELEMENT_SPRITE*>(element);
      const double x = axis_value(e->x_source, e->x_callback, e, vars_);
      const double y = axis_value(e->y_source, e->y_callback, e, vars_);
      const double r = axis_value(e->rotation_source, e->rotation_callback, e, vars_);
      e->host_x = zero ? 0.0 : x;
      e->host_y = zero ? 0.0 : y;
      e->host_rotation = zero ? 0.0 : r;
      break;
    }
    default:
      break;
  }
}

void PanelHost::clear_logs() {
  service_calls.clear();
  events.clear();
  window_toggles.clear();
  violations.clear();
  gdi_calls.clear();
}

// Governs only later lookups by name; a variable already bound keeps its pointer into the GPS
// records.
void PanelHost::publish_gps(bool published) {
  if (published) {
    named_records_[GPS_DATA_NAME] = gps_.data();
    named_records_[GPS_REQUEST_NAME] = gps_.request();
  } else {
    named_records_.erase(GPS_DATA_NAME);
    named_records_.erase(GPS_REQUEST_NAME);
  }
}

const DibSurface* PanelHost::drawing_surface(const ELEMENT_HEADER* element) const {
  auto it = surfaces_.find(element);
  return it == surfaces_.end() ? nullptr : &it->second->dib;
}

// The element's bitmap at the display scale, nearest pixel, pure black as
// black: the surface as it stands before the gauge first draws it.
void PanelHost::make_drawing_surface(ELEMENT_STATIC_IMAGE* element, float display_scale) {
  drop_drawing_surface(element);
  const Picture* picture = bitmaps_.get(element->header.bitmap_id);
  // The negated comparison also turns away a NaN scale. Each early return leaves the element
  // without a surface.
  if (!picture || picture->empty() || !(display_scale > 0.0f)) return;
  // At least one pixel: a width of 3 at scale 0.1 rounds to 0 and becomes 1.
  const int w = std::max(1, static_cast<int>(std::lround(picture->width * display_scale)));
  const int h = std::max(1, static_cast<int>(std::lround(picture->height * display_scale)));
  auto surface = std::make_unique<DrawingSurface>(w, h);
  if (!surface->dib.ok()) return;
  uint8_t* bits = surface->dib.bits();
  for (int y = 0; y < h; ++y) {
    // Maps a surface row back to a picture row: with 100 rows scaled to 150, row 149 reads 149 *
    // 100 / 150 = 99, the last one.
    const int v = std::min(picture->height - 1, y * picture->height / h);
    for (int x = 0; x < w; ++x) {
      const Rgba& c = picture->at(std::min(picture->width - 1, x * picture->width / w), v);
      // Four bytes a pixel in the order blue, green, red, and rows without padding, which is why
      // the pitch below is w * 4.
      uint8_t* px = bits + (static_cast<size_t>(y) * w + x) * 4;
      px[0] = c.b, px[1] = c.g, px[2] = c.r, px[3] = 0;
    }
  }
  surface->image = {.format = 1, .width = w, .height = h, .pitch = w * 4, .bits = bits};
  // The element receives raw pointers into the surface object. It lives on the heap, so moving its
  // owner into surfaces_ below does not change these addresses.
  element->surface = &surface->image;
  element->host_dib_bits = bits;
  element->host_dib_section = surface->dib.bitmap();
  element->device_context = surface->dib.dc();
  element->header.image_flags |= IMAGE_SURFACE_DIRTY;
  surfaces_[&element->header] = std::move(surface);
}

// The element's host fields back to what the module's data held.
void PanelHost::drop_drawing_surface(ELEMENT_STATIC_IMAGE* element) {
  auto it = surfaces_.find(&element->header);
  // An element without a surface is left untouched, so calling this for any static image does no
  // harm.
  if (it == surfaces_.end()) return;
  element->surface = nullptr;
  element->host_dib_bits = nullptr;
  element->host_dib_section = nullptr;
  element->device_context = nullptr;
  element->header.image_flags &= ~IMAGE_SURFACE_DIRTY;
  surfaces_.erase(it);
}

void PanelHost::on_element_service(uint32_t slot, ELEMENT_HEADER* element, uint32_t value) {
  service_calls.push_back({slot, element, value});
}

int32_t PanelHost::on_window_toggle(uint32_t window_id) {
  window_toggles.push_back(window_id);
  // erase returns how many entries it removed: a window that was open is closed and gives 0, any
  // other is opened and gives 1.
  if (open_windows_.erase(window_id)) return 0;
  open_windows_.insert(window_id);
  return 1;
}

void PanelHost::on_key_event(uint32_t event, int32_t value) { send_event(event, value); }

// Events from the module and from the host's user take this same path: logged first, then applied
// by the simulator to the variables the gauges read.
void PanelHost::send_event(uint32_t event, int32_t value) {
  events.push_back({event, value});
  simulator_.apply(event, value, vars_);
}

void PanelHost::on_initialize_var_by_name(MODULE_VAR* var, const char* name) {
  if (!var || !name) return;
  auto it = named_records_.find(name);
  // Binds the variable to the record's own memory, so later GPS updates show through it. An
  // unknown name leaves value_ptr as it was.
  if (it != named_records_.end()) var->value_ptr = it->second;
}

void PanelHost::on_lookup_var(MODULE_VAR* var) {
  if (var) vars_.refresh(*var);
}

void PanelHost::on_violation(uint32_t slot) { violations.push_back(slot); }

}  // namespace panel
