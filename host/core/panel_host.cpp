/*
 * Loads a gauge module, installs its gauges, runs them frame by frame and records what the module
 * does. load checks the file, loads it and writes the host's service table into it; install
 * prepares a gauge's element records before its setup routines run; frame then drives updating and
 * drawing until remove or unload takes the gauge down. The gauge routines run through call, whose
 * follow-up check logs faults and restores the table pointer. The static active_ marks the host
 * that has a module loaded and makes the load of another host fail.
 */
#include "core/panel_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/loader.h"
#include "core/needle.h"

namespace panel {

PanelHost::PanelHost(sim::World& world) : world_(world) { publish_gps(true); }

PanelHost::~PanelHost() { unload(); }

bool PanelHost::load(const std::string& path, std::string* error) {
  // The old module goes first, which also clears active_ if this host held it. What active_ still
  // holds below is therefore another host.
  unload();
  forget_memory_regions();
  auto fail = [&](LoadProblem problem, std::string why) {
    load_problem_ = problem;
    if (error) *error = std::move(why);
    return false;
  };
  if (active_) return fail(LoadProblem::Refused, "another panel host has a module loaded");
  // Nothing of the module runs, and nothing is written into it, before its
  // file says that it is a 32-bit DLL whose ImportTable can take the table.
  file_ = read_pe_file(path);
  // A file that is not ok skips these checks and goes on to load_module_file, which words the
  // reason.
  if (file_.ok()) {
    if (!file_.find_export("ImportTable")) return fail(LoadProblem::Refused, "no export named ImportTable");
    if (!file_.find_export("Linkage")) return fail(LoadProblem::Refused, "no export named Linkage");
    if (const std::string problem = import_table_problem(file_); !problem.empty()) {
      return fail(LoadProblem::Refused, problem);
    }
  }
  HMODULE module = nullptr;
  LoadProblem problem = LoadProblem::None;
  std::string why;
  {
    // The module's entry point runs inside; it may loop or end the process.
    const CallTimeLimit limit("the module's entry point (DllMain, on loading)");
    why = load_module_file(path, &file_, &module, &problem, &copy_);
  }
  if (!why.empty()) return fail(problem, why);
  auto import_table = reinterpret_cast<IMPORT_TABLE*>(GetProcAddress(module, "ImportTable"));
  auto linkage = reinterpret_cast<const LINKAGE*>(GetProcAddress(module, "Linkage"));
  if (!import_table || !linkage) {
    FreeLibrary(module);
    return fail(LoadProblem::Refused, import_table ? "no export named Linkage" : "no export named ImportTable");
  }
  module_ = module;
  import_table_ = import_table;
  linkage_ = linkage;
  // The four words as the file holds them: the entry point may have written since.
  if (!file_.read(file_.find_export("ImportTable")->rva, import_table_at_load_.data(), sizeof(import_table_at_load_))) {
    std::memcpy(import_table_at_load_.data(), import_table, sizeof(import_table_at_load_));
  }
  load_problem_ = LoadProblem::None;
  active_ = this;
  import_table_->services = service_table();
  bitmaps_.reset(module);
  gdi_calls.clear();
  // The recorder keeps a pointer to gdi_calls, so unload detaches it before the module goes.
  attach_gdi_recorder(module, &gdi_calls);
  divert_module_exits(module);
  return true;
}

// Gauges are removed last installed first, while the module is still loaded, because remove calls
// their kill routines. Each remove shortens installed_, which ends the loop. Without a module
// nothing happens, so load and the destructor may call this freely.
void PanelHost::unload() {
  if (!module_) return;
  while (!installed_.empty()) remove(installed_.back());
  detach_gdi_recorder();
  bitmaps_.reset(nullptr);
  // A module that faulted is left loaded: its detach code would run again.
  if (!faulted()) {
    const CallTimeLimit limit("the module's entry point (DllMain, on unloading)");
    FreeLibrary(module_);
    if (!copy_.empty()) DeleteFileA(copy_.c_str());
  }
  copy_.clear();
  module_ = nullptr;
  import_table_ = nullptr;
  linkage_ = nullptr;
  // remove frees a gauge's buffers itself, except where its element list can no longer be read;
  // those are released here.
  text_buffers_.clear();
  forget_memory_regions();
  if (active_ == this) active_ = nullptr;
}

std::string PanelHost::element_name(const ELEMENT_HEADER* e) {
  char text[200];
  const std::string gauge = gauge_name(e->gauge);
  if (e->element_type == ELEMENT_TYPE_STRING) {
    std::snprintf(text, sizeof text, "%s string at (%d, %d)", gauge.c_str(), e->position_x, e->position_y);
  } else {
    std::snprintf(text, sizeof text, "%s %s %d at (%d, %d)", gauge.c_str(), element_kind_name(e->element_type),
                  e->bitmap_id, e->position_x, e->position_y);
  }
  return text;
}

void PanelHost::add_fault(std::string line) {
  // At most 64 lines are kept and a repeated line is dropped, so a gauge that faults in each frame
  // does not fill the list.
  if (module_faults.size() < 64 && reported_.insert(line).second) module_faults.push_back(std::move(line));
}

void PanelHost::after_call(const std::string& what, const GuardResult& result) { check_after_call(what, result, true); }

// A failed call is counted as a crash in either case; with report_fault false its line is left
// out, while the floating-point and table pointer checks still report.
void PanelHost::check_after_call(const std::string& what, const GuardResult& result, bool report_fault) {
  if (!result.ok) ++crashes;
  if (!result.ok && report_fault) {
    std::string line = what + " " + result.describe();
    // A write fault whose address lies in the service table gets a note, since the bare address
    // would not tell the reader what was hit.
    if (result.kind == FaultKind::Exception && result.write && is_service_table(result.data_address)) {
      line += " (a write into the host's service table)";
    }
    add_fault(std::move(line));
  }
  if (result.fpu_changed()) {
    add_fault(what + " left the floating-point controls changed: " +
              describe_fpu_change(result.fpu_before, result.fpu_after) + "; the host put them back");
  }
  // The pointer sits in the module's own writable data, so any call may have changed it. It is put
  // back before the next call into the module.
  if (import_table_ && import_table_->services != service_table()) {
    char text[64];
    std::snprintf(text, sizeof text, " (to 0x%08lX)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(import_table_->services)));
    add_fault(what + " rewrote ImportTable's service table pointer" + text + "; the host put it back");
    import_table_->services = service_table();
  }
  bound_logs();
}

void PanelHost::bound_logs() {
  auto bound = [](auto& log) {
    // Cutting to half the limit rather than to the limit itself keeps the erase from running after
    // each further entry. violations and violation_calls grow together and are cut alike, so their
    // indexes still match.
    if (log.size() > kMaxLogEntries) log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - kMaxLogEntries / 2));
  };
  bound(service_calls);
  bound(events);
  bound(window_toggles);
  bound(violations);
  bound(violation_calls);
  bound(gdi_calls);
}

GAUGEHDR* PanelHost::gauge(size_t index) const {
  if (!linkage_ || index >= GAUGE_COUNT) return nullptr;
  return linkage_->gauges.entry[index];
}

GAUGEHDR* PanelHost::find_gauge(std::string_view name) const {
  for (size_t i = 0; i < GAUGE_COUNT; ++i) {
    GAUGEHDR* g = gauge(i);
    // The header and the name are module data, so both are tested for readability before the
    // comparison reads them. The first gauge of that name wins.
    if (g && readable_memory(g, sizeof(GAUGEHDR)) && g->name && readable_string(g->name, kMaxGaugeName) && name == g->name) {
      return g;
    }
  }
  return nullptr;
}

// Installing a gauge twice returns true without running its routines again. False means the gauge
// was refused before any of them ran; a fault inside a routine is logged and does not change the
// result.
bool PanelHost::install(GAUGEHDR* gauge, float display_scale) {
  if (!gauge || !module_) return false;
  for (GAUGEHDR* g : installed_) {
    if (g == gauge) return true;
  }
  // A header or top element the host cannot use is not installed.
  if (!writable_memory(gauge, sizeof(GAUGEHDR))) {
    add_fault("a gauge header that is no writable memory cannot be installed");
    return false;
  }
  if (!readable_memory(gauge->element_list, sizeof(void*)) || !usable_element(gauge->element_list[0])) {
    add_fault(gauge_name(gauge) + " cannot be installed: its element list does not lead to an element record");
    return false;
  }
  gauge->display_scale_x = display_scale;
  gauge->display_scale_y = display_scale;
  // The first word is 1 from here until remove sets it to 0; the second counts the frames updated
  // since installing.
  gauge->host_words[0] = 1;
  gauge->host_words[1] = 0;
  ELEMENT_HEADER* top = gauge->element_list[0];
  // Parent links, needle angles, text buffers and surfaces are set up before the module's routines
  // are called, so these find them ready.
  for_each_element(top, [&](ELEMENT_HEADER* e) {
    e->host_state = 0;
    if (e->children) {
      // The child list ends at a null entry. Each slot is tested before it is read and the count
      // is capped, so a list without its null cannot run on without end.
      for (size_t k = 0; k < kMaxChildren && readable_memory(e->children + k, sizeof(void*)) && e->children[k]; ++k) {
        if (usable_element(e->children[k])) e->children[k]->host_parent = e;
      }
    }
    if (e->element_type == ELEMENT_TYPE_NEEDLE) fill_table_angles(element_cast<ELEMENT_NEEDLE>(e));
    if (e->element_type == ELEMENT_TYPE_STRING) {
      auto* s = element_cast<ELEMENT_STRING>(e);
      auto& buffer = text_buffers_[s];
      buffer = std::make_unique<TextBuffer>(text_capacity(s));
      // text_buffers_ owns the memory and the element only points at it, so the entry must stay
      // until remove clears the pointer.
      s->text = buffer->data();
    }
    if (e->element_type == ELEMENT_TYPE_STATIC_IMAGE && (e->image_flags & IMAGE_DRAWING_SURFACE)) {
      make_drawing_surface(element_cast<ELEMENT_STATIC_IMAGE>(e), display_scale);
    }
  });
  installed_.push_back(gauge);
  // The gauge is already in the list, so the first one installed gets instance 1.
  const uint32_t instance = static_cast<uint32_t>(installed_.size());
  const std::string name = gauge_name(gauge);
  call("the query routine of " + name, [&] { gauge->query(); });
  call("the install routine of " + name, [&] { gauge->install(instance); });
  call("the initialize routine of " + name, [&] { gauge->initialize(); });
  call("the generate routine of " + name, [&] { gauge->generate(instance); });
  return true;
}

// The kill routine runs while the text buffers and surfaces still exist, and they are released
// after it. A gauge that is not installed is ignored.
void PanelHost::remove(GAUGEHDR* gauge) {
  for (auto it = installed_.begin(); it != installed_.end(); ++it) {
    if (*it != gauge) continue;
    installed_.erase(it);
    call("the kill routine of " + gauge_name(gauge), [&] { gauge->kill(); });
    // Tested after the kill routine, which may have changed the list.
    if (!readable_memory(gauge->element_list, sizeof(void*))) return;
    gauge->host_words[0] = 0;
    for_each_element(gauge->element_list[0], [&](ELEMENT_HEADER* e) {
      if (e->element_type == ELEMENT_TYPE_STRING) {
        element_cast<ELEMENT_STRING>(e)->text = nullptr;
        text_buffers_.erase(element_cast<ELEMENT_STRING>(e));
      }
      if (e->element_type == ELEMENT_TYPE_STATIC_IMAGE) drop_drawing_surface(element_cast<ELEMENT_STATIC_IMAGE>(e));
    });
    return;
  }
}

// Three passes over the gauges: the pre-update callbacks all run before the first update, and the
// updates all finish before the first draw. The world moves first, so the gauges see its new
// state. installed_ must not change during a pass, because adding or erasing would invalidate the
// loop's iterators.
void PanelHost::frame(double seconds) {
  world_.advance(seconds);
  world_.gps().update();
  for (GAUGEHDR* g : installed_) {
    if (g->callback) {
      call("the gauge callback of " + gauge_name(g) + " at service point 6 (pre-update)",
           [&] { g->callback(g, PANEL_SERVICE_PRE_UPDATE, 0); });
    }
  }
  for (GAUGEHDR* g : installed_) {
    call("the update routine of " + gauge_name(g), [&] { g->update(); });
    std::set<const ELEMENT_HEADER*> seen;
    update_element(g->element_list[0], FAILURE_ACTION_NONE, 0, seen);
    ++g->host_words[1];
  }
  for (GAUGEHDR* g : installed_) {
    if (g->callback) {
      call("the gauge callback of " + gauge_name(g) + " at service point 10 (pre-draw)",
           [&] { g->callback(g, PANEL_SERVICE_PRE_DRAW, 0); });
    }
    call("the draw routine of " + gauge_name(g), [&] { g->draw(); });
  }
}

std::string PanelHost::gauge_name(const GAUGEHDR* gauge) {
  char text[80];
  // A name that is unreadable or longer than 64 characters becomes "?". With 64 characters, two
  // quotes and the terminator, the text needs 67 of the 80 bytes.
  const bool named = gauge && readable_memory(gauge, sizeof(GAUGEHDR)) && gauge->name && readable_string(gauge->name, 64);
  std::snprintf(text, sizeof text, "\"%.64s\"", named ? gauge->name : "?");
  return text;
}

void PanelHost::clear_logs() {
  service_calls.clear();
  events.clear();
  window_toggles.clear();
  violations.clear();
  violation_calls.clear();
  element_violations.clear();
  module_faults.clear();
  // Without this, a fault told before the clearing would stay silent when it happens again.
  reported_.clear();
  gdi_calls.clear();
}

// The map holds pointers into the world's own records. Taking the names away only stops later
// lookups; a variable already bound keeps its pointer.
void PanelHost::publish_gps(bool published) {
  if (published) {
    named_records_[GPS_DATA_NAME] = world_.gps().data();
    named_records_[GPS_REQUEST_NAME] = world_.gps().request();
  } else {
    named_records_.erase(GPS_DATA_NAME);
    named_records_.erase(GPS_REQUEST_NAME);
  }
}

// The surface stays owned by surfaces_, so the pointer is good only until the element's surface is
// dropped or made anew.
const DibSurface* PanelHost::drawing_surface(const ELEMENT_HEADER* element) const {
  auto it = surfaces_.find(element);
  return it == surfaces_.end() ? nullptr : &it->second->dib;
}

// The element's bitmap at the display scale, nearest pixel, pure black as
// black: the surface as it stands before the gauge first draws it.
void PanelHost::make_drawing_surface(ELEMENT_STATIC_IMAGE* element, float display_scale) {
  drop_drawing_surface(element);
  const Picture* picture = bitmaps_.get(element->header.bitmap_id);
  // Written as a negated comparison so that a scale that is not a number is refused along with
  // zero and negative ones.
  if (!picture || picture->empty() || !(display_scale > 0.0f)) return;
  // A small bitmap must not vanish: 3 pixels at scale 0.1 round to 0 and become 1.
  const int w = std::max(1, static_cast<int>(std::lround(picture->width * display_scale)));
  const int h = std::max(1, static_cast<int>(std::lround(picture->height * display_scale)));
  auto surface = std::make_unique<DrawingSurface>(w, h);
  if (!surface->dib.ok()) return;
  uint8_t* bits = surface->dib.bits();
  for (int y = 0; y < h; ++y) {
    // Integer division picks the source row: for 10 rows drawn as 15, row 14 reads 140 / 15 = 9,
    // the last one.
    const int v = std::min(picture->height - 1, y * picture->height / h);
    for (int x = 0; x < w; ++x) {
      const Rgba& c = picture->at(std::min(picture->width - 1, x * picture->width / w), v);
      // Rows are w * 4 bytes with no padding, matching the pitch given below; the bytes go in as
      // blue, green, red and an unused zero.
      uint8_t* px = bits + (static_cast<size_t>(y) * w + x) * 4;
      px[0] = c.b, px[1] = c.g, px[2] = c.r, px[3] = 0;
    }
  }
  surface->image = {.format = 1, .width = w, .height = h, .pitch = w * 4, .bits = bits};
  // The image lives in the heap object that the unique_ptr holds, so this address stays valid when
  // the pointer is moved into surfaces_ below.
  element->surface = &surface->image;
  element->host_dib_bits = bits;
  element->host_dib_section = surface->dib.bitmap();
  element->device_context = surface->dib.dc();
  element->header.image_flags |= IMAGE_SURFACE_DIRTY;
  surfaces_[&element->header] = std::move(surface);
}

// The element's host fields back to what the module's data held.
void PanelHost::drop_drawing_surface(ELEMENT_STATIC_IMAGE* element) {
  // An element without a surface of the host's is left untouched. For the others the pointers are
  // cleared before the erase frees what they point at.
  auto it = surfaces_.find(&element->header);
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
  // A window not in the set counts as closed, so its first toggle opens it and returns 1, and the
  // next closes it and returns 0.
  if (open_windows_.erase(window_id)) return 0;
  open_windows_.insert(window_id);
  return 1;
}

void PanelHost::on_key_event(uint32_t event, int32_t value) { send_event(event, value); }

void PanelHost::send_event(uint32_t event, int32_t value) {
  events.push_back({event, value});
  world_.send(event, value);
}

void PanelHost::on_initialize_var_by_name(MODULE_VAR* var, const char* name) {
  if (!var || !name) return;
  auto it = named_records_.find(name);
  // An unknown name leaves value_ptr as the module had it.
  if (it != named_records_.end()) var->value_ptr = it->second;
}

void PanelHost::on_lookup_var(MODULE_VAR* var) {
  if (var) world_.vars().refresh(*var);
}

void PanelHost::on_violation(uint32_t slot) {
  violations.push_back(slot);
  // Both lists get an entry, with an empty string outside a call, so that entry i of one belongs
  // to entry i of the other.
  violation_calls.push_back(current_call_ ? *current_call_ : std::string());
}

}  // namespace panel
