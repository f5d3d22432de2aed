// The panel host: loads a gauge module, hands it the host service table,
// installs its gauges and runs frames, playing the simulator's part. The
// simulated world it shows is not its own: it takes a sim::World by
// reference and meets it only through variables, events and the GPS records.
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

#include "core/elements.h"
#include "core/loader.h"
#include "core/limits.h"
#include "core/text_buffer.h"
#include "gauge_abi.h"
#include "image/bitmaps.h"
#include "image/dib_surface.h"
#include "probe/gdi_recorder.h"
#include "probe/guard.h"
#include "probe/pe_file.h"
#include "sim/world.h"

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

class PanelHost {
 public:
  explicit PanelHost(sim::World& world);
  ~PanelHost();
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  // Loads a module, writes the service table into its ImportTable and reads
  // its Linkage. Only one host has a module loaded at a time. The file is
  // read first: what keeps it from loading, and an ImportTable that cannot
  // take the table (not exported, in code, read-only), is told before
  // anything of it runs or anything is written into it.
  bool load(const std::string& path, std::string* error);
  // Why the last load failed.
  LoadProblem load_problem() const { return load_problem_; }
  void unload();

  // The module's file as read before loading (its exports, sections, imports).
  const PeFile& file() const { return file_; }
  // Reads a module's file without loading it (for the checks of the file alone).
  void inspect(const std::string& path) {
    unload();
    file_ = read_pe_file(path);
  }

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

  // One frame: the world advanced by seconds (0: a frame in which no time
  // passes), the GPS records brought up to date (taking over a plan left in
  // the request record), gauge callbacks at pre-update, every element's
  // sources refreshed and value callbacks called, gauge callbacks at pre-draw.
  void frame(double seconds = 0.0);

  sim::World& world() { return world_; }
  const sim::World& world() const { return world_; }
  // Named records that initialize_var_by_name binds to.
  std::map<std::string, void*>& named_records() { return named_records_; }

  // The world's GPS records are published by name unless publish_gps(false)
  // takes them away (a host whose GPS has no such records).
  void publish_gps(bool published);

  // The module's bitmaps, decoded once for the host and its renderers.
  BitmapStore& bitmaps() { return bitmaps_; }

  // The drawing surface the host made for an installed element with image
  // flag 0x20, or null. It is made at install, from the element's bitmap at
  // the gauge's display scale, before the first pre-draw; the host sets the
  // element's image flag 0x80000000 then, and a gauge that has drawn the
  // surface clears it.
  const DibSurface* drawing_surface(const ELEMENT_HEADER* element) const;

  bool window_open(uint32_t window_id) const { return open_windows_.count(window_id) != 0; }

  // Sends a key event of the host's own (one a mouse rectangle names): it is
  // recorded in events and applied to the world, like one the module triggers.
  void send_event(uint32_t event, int32_t value);

  // Every call into the module: guarded (a crash, a C++ exception leaving
  // the module or a call of ExitProcess comes back as the result instead of
  // ending the host), under the call time limit (probe/guard.h), with the
  // floating-point controls checked and put back, and ImportTable's service
  // table pointer checked and put back afterwards. What went wrong is told in
  // module_faults under what, the call in words ("the install routine of
  // "Attitude"").
  template <typename F>
  GuardResult call(const std::string& what, F&& f) {
    const std::string* outer = current_call_;
    if (!outer) current_call_ = &what;
    const GuardResult result = guarded(std::forward<F>(f), what.c_str());
    current_call_ = outer;
    after_call(what, result);
    return result;
  }
  // What calls into the module did against the contract, one line per call
  // and kind of fault: crashes, exceptions, ExitProcess, floating-point
  // controls or the service table pointer left changed.
  std::vector<std::string> module_faults;
  bool faulted() const { return !module_faults.empty(); }
  // How many calls into the module ended in a fault (a crash, an exception, ExitProcess).
  size_t crashes = 0;
  // The element in words: "Attitude" needle 101 at (4, 4).
  static std::string element_name(const ELEMENT_HEADER* element);
  // The gauge's name in quotes: "Attitude".
  static std::string gauge_name(const GAUGEHDR* gauge);
  // Whether an address lies in the host's service table (which is read-only).
  static bool is_service_table(uintptr_t address);
  // Puts another entry into a slot of the service table (which the module
  // cannot write); returns the entry it held. For tests that listen in.
  static HOST_ENTRY set_service(uint32_t slot, HOST_ENTRY entry);

  // What the module did through the service table. Each log keeps at most
  // kMaxLogEntries entries, the latest.
  static constexpr size_t kMaxLogEntries = 100000;
  std::vector<ServiceCall> service_calls;
  std::vector<KeyEvent> events;
  std::vector<uint32_t> window_toggles;
  std::vector<uint32_t> violations;  // slots the module must never call
  std::vector<std::string> violation_calls;  // for each, the call into the module it came from
  // What the module's callbacks did against the contract, each line naming
  // the element (a string callback writing past its text buffer, or
  // crashing); one line per element and kind of fault.
  std::vector<std::string> element_violations;
  std::vector<GdiCall> gdi_calls;    // the module's GDI drawing, in order

  void clear_logs();

  // Service slot implementations (called through the table).
  void on_element_service(uint32_t slot, ELEMENT_HEADER* element, uint32_t value);
  int32_t on_window_toggle(uint32_t window_id);
  void on_key_event(uint32_t event, int32_t value);
  void on_initialize_var_by_name(MODULE_VAR* var, const char* name);
  void on_lookup_var(MODULE_VAR* var);
  void on_violation(uint32_t slot);

  // The host whose module is loaded, or null.
  static PanelHost* active() { return active_; }

 private:
  static inline PanelHost* active_ = nullptr;

  void update_element(ELEMENT_HEADER* element, uint32_t inherited_action, int depth,
                      std::set<const ELEMENT_HEADER*>& seen);
  void compute_values(ELEMENT_HEADER* element, bool zero);
  void update_text(ELEMENT_STRING* element);
  void after_call(const std::string& what, const GuardResult& result);
  void check_after_call(const std::string& what, const GuardResult& result, bool report_fault);
  void add_fault(std::string line);
  void bound_logs();
  void report(const ELEMENT_HEADER* element, const std::string& what);
  void make_drawing_surface(ELEMENT_STATIC_IMAGE* element, float display_scale);
  void drop_drawing_surface(ELEMENT_STATIC_IMAGE* element);

  // A surface and the image record the element points at.
  struct DrawingSurface {
    DrawingSurface(int width, int height) : dib(width, height) {}
    DibSurface dib;
    IMAGE image{};
  };

  sim::World& world_;
  const std::string* current_call_ = nullptr;  // the outermost call into the module under way
  PeFile file_;
  std::string copy_;  // the copy of the file loaded in its place, if any
  LoadProblem load_problem_ = LoadProblem::None;
  HMODULE module_ = nullptr;
  IMPORT_TABLE* import_table_ = nullptr;
  const LINKAGE* linkage_ = nullptr;
  std::array<uint32_t, 4> import_table_at_load_{};
  std::vector<GAUGEHDR*> installed_;
  std::map<const ELEMENT_STRING*, std::unique_ptr<TextBuffer>> text_buffers_;
  std::set<std::string> reported_;  // element_violations, as given
  std::set<uint32_t> open_windows_;
  std::map<std::string, void*> named_records_;
  BitmapStore bitmaps_;
  std::map<const ELEMENT_HEADER*, std::unique_ptr<DrawingSurface>> surfaces_;
};

}  // namespace panel
