// The panel host: loads a gauge module, hands it the host service table,
// installs its gauges and runs frames, playing the simulator's part.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bitmaps.h"
#include "dib_surface.h"
#include "gauge_abi.h"
#include "gdi_recorder.h"
#include "gps.h"
#include "simulator.h"
#include "variables.h"

namespace panel {

// One call the module made into the host service table.
struct ServiceCall {
  uint32_t slot;
  ELEMENT_HEADER* element;  // element list services
  uint32_t value;           // install and generate
};

struct KeyEvent {
  uint32_t event;
  int32_t value;
  bool operator==(const KeyEvent&) const = default;
};

// Whether an element's failure lists (its own and those of the elements it
// is drawn on) freeze it, zero it or hide it under the active failures.
uint32_t failure_action(const FAILURE_RECORD* list, const std::set<uint32_t>& active);

// Visits an element and, after it, its children in list order.
template <typename Visit>
void for_each_element(ELEMENT_HEADER* element, Visit&& visit, int depth = 0) {
  if (!element || depth > 32) return;
  visit(element);
  if (!element->children) return;
  for (ELEMENT_HEADER* const* child = element->children; *child; ++child) {
    for_each_element(*child, visit, depth + 1);
  }
}

// The room the host gives a string element's text, its NUL included.
inline constexpr size_t kTextBufferSize = 256;

class PanelHost {
 public:
  PanelHost();
  ~PanelHost();
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  // Loads a module, writes the service table into its ImportTable and reads
  // its Linkage. Only one host has a module loaded at a time.
  bool load(const std::string& path, std::string* error);
  void unload();

  HMODULE module() const { return module_; }
  IMPORT_TABLE* import_table() const { return import_table_; }
  // The import table's four words as the file held them, before the host wrote.
  const std::array<uint32_t, 4>& import_table_at_load() const { return import_table_at_load_; }
  const LINKAGE* linkage() const { return linkage_; }
  static PANEL_SERVICES* service_table();

  // Gauge table entry index (null where the module has no gauge yet).
  GAUGEHDR* gauge(size_t index) const;
  GAUGEHDR* find_gauge(std::string_view name) const;

  // Installs a gauge the way a panel naming it would; removes it again.
  bool install(GAUGEHDR* gauge, float display_scale = 1.0f);
  void remove(GAUGEHDR* gauge);
  const std::vector<GAUGEHDR*>& installed() const { return installed_; }

  // One frame: the GPS brought up to date (taking over a plan left in its
  // request record), gauge callbacks at pre-update, every element's sources
  // refreshed and value callbacks called, gauge callbacks at pre-draw.
  void frame();

  VariableStore& vars() { return vars_; }
  Simulator& simulator() { return simulator_; }
  std::set<uint32_t>& failures() { return failures_; }
  // Named records that initialize_var_by_name binds to.
  std::map<std::string, void*>& named_records() { return named_records_; }

  // The GPS. Its two records are published by name unless publish_gps(false)
  // takes them away (a host whose GPS has no such records).
  Gps& gps() { return gps_; }
  void publish_gps(bool published);

  // The drawing surface the host made for an installed element with image
  // flag 0x20, or null. It is made at install, from the element's bitmap at
  // the gauge's display scale, before the first pre-draw; the host sets the
  // element's image flag 0x80000000 then, and a gauge that has drawn the
  // surface clears it.
  const DibSurface* drawing_surface(const ELEMENT_HEADER* element) const;

  bool window_open(uint32_t window_id) const { return open_windows_.count(window_id) != 0; }

  // Sends a key event of the host's own (one a mouse rectangle names): it is
  // recorded in events and applied by the simulator, like one the module triggers.
  void send_event(uint32_t event, int32_t value);

  // What the module did through the service table.
  std::vector<ServiceCall> service_calls;
  std::vector<KeyEvent> events;
  std::vector<uint32_t> window_toggles;
  std::vector<uint32_t> violations;  // slots the module must never call
  std::vector<GdiCall> gdi_calls;    // the module's GDI drawing, in order

  void clear_logs();

  // Service slot implementations (called through the table).
  void on_element_service(uint32_t slot, ELEMENT_HEADER* element, uint32_t value);
  int32_t on_window_toggle(uint32_t window_id);
  void on_key_event(uint32_t event, int32_t value);
  void on_initialize_var_by_name(MODULE_VAR* var, const char* name);
  void on_lookup_var(MODULE_VAR* var);
  void on_violation(uint32_t slot);

  static PanelHost* active();

 private:
  void update_element(ELEMENT_HEADER* element, uint32_t inherited_action);
  void compute_values(ELEMENT_HEADER* element, bool zero);
  void make_drawing_surface(ELEMENT_STATIC_IMAGE* element, float display_scale);
  void drop_drawing_surface(ELEMENT_STATIC_IMAGE* element);

  // A surface and the image record the element points at.
  struct DrawingSurface {
    DrawingSurface(int width, int height) : dib(width, height) {}
    DibSurface dib;
    IMAGE image{};
  };

  HMODULE module_ = nullptr;
  IMPORT_TABLE* import_table_ = nullptr;
  const LINKAGE* linkage_ = nullptr;
  std::array<uint32_t, 4> import_table_at_load_{};
  std::vector<GAUGEHDR*> installed_;
  std::map<ELEMENT_STRING*, std::array<char, kTextBufferSize>> text_buffers_;
  VariableStore vars_;
  Simulator simulator_;
  std::set<uint32_t> failures_;
  std::set<uint32_t> open_windows_;
  std::map<std::string, void*> named_records_;
  Gps gps_;
  BitmapStore bitmaps_;
  std::map<const ELEMENT_HEADER*, std::unique_ptr<DrawingSurface>> surfaces_;
};

}  // namespace panel
