// The loaded module: a gauge module loaded and guarded, the host service
// table it is given, and the accounting of every fault of a call into it.
// Several may be loaded at once, each with a log of its own. The gauges it
// runs are core/gauges.h's; what its calls of the service table do is the
// panel's (core/host_services.h), shared by all its modules, and so are the
// heaps' walks (core/heap_watch.h).
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>
#include <string>
#include <string_view>

#include "core/heap_watch.h"
#include "core/host_services.h"
#include "core/loader.h"
#include "core/module_log.h"
#include "gauge_abi.h"
#include "image/bitmaps.h"
#include "probe/guard.h"
#include "probe/pe_file.h"
#include "probe/stack_check.h"

namespace panel {

class LoadedModule {
 public:
  // Over the panel's services and heap watch, which it shares with the
  // other modules of the panel.
  LoadedModule(HostServices& services, HeapWatch& heaps);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // Loads a module, writes the service table into its ImportTable and reads
  // its Linkage. Each module of a panel is another LoadedModule; a file
  // whose name another loaded module has is loaded from a copy (core/loader.h). The file is read
  // first: what keeps it from loading, and an ImportTable that cannot take
  // the table (not exported, in code, read-only), is told before anything of
  // it runs or anything is written into it.
  bool load(const std::string& path, std::string* error);
  // Whether load() loads the module from a copy of its file (core/loader.h),
  // leaving the file free to be written anew while the module runs (view
  // --watch); off by default.
  void set_load_from_copy(bool from_copy) { load_from_copy_ = from_copy; }
  // Why the last load failed.
  LoadProblem load_problem() const { return load_problem_; }
  // The gauges it runs are removed first (see on_unload).
  void unload();
  // Called by a running command once it has accepted the module (its
  // contract checks passed, or were overridden), before any gauge is
  // installed, as a simulator does after loading: the module's init routine,
  // guarded. Its shutdown routine is then called once on unloading, after
  // the gauges are removed and before the library is freed. False where
  // the init routine faulted (crashed, damaged a heap, ...): the faults are
  // in the log, and the host runs none of its gauges.
  bool start();
  // Called before the module is unloaded, once per unload: the gauges it
  // runs take themselves down there.
  void on_unload(std::function<void()> hook) { on_unload_ = std::move(hook); }

  // The module's file as read before loading (its exports, sections, imports).
  const PeFile& file() const { return file_; }
  // Reads a module's file without loading it (for the checks of the file alone).
  void inspect(const std::string& path) {
    unload();
    file_ = read_pe_file(path);
  }

  HMODULE handle() const { return module_; }
  // The module's name: its file name without folders and without .dll, as
  // a panel file's gauge lines name it ("" before the first load).
  const std::string& name() const { return name_; }
  // Whether an address lies in the module's image as loaded.
  bool holds(const void* address) const {
    const auto a = reinterpret_cast<uintptr_t>(address), base = reinterpret_cast<uintptr_t>(module_);
    return module_ && a >= base && a - base < image_size_;
  }
  IMPORT_TABLE* import_table() const { return import_table_; }
  // The import table's four words as the file held them, before the host wrote.
  const std::array<uint32_t, 4>& import_table_at_load() const { return import_table_at_load_; }
  const LINKAGE_HEAD* linkage() const { return linkage_; }
  static PANEL_SERVICES* service_table();
  // Whether an address lies in the host's service table (which is read-only).
  static bool is_service_table(uintptr_t address);
  // Whether an address lies in the space after the table's page (which no
  // one may read), and the slot number a read there is of. A call of a slot past
  // the table's end and within its page is a violation of that slot number.
  static bool past_service_table(uintptr_t address, uint32_t* slot);
  // Puts another entry into a slot of the service table (which the module
  // cannot write); returns the entry it held. For tests that listen in.
  static HOST_ENTRY set_service(uint32_t slot, HOST_ENTRY entry);

  // The gauge table: the entries after the linkage's head, read at load up
  // to the null entry that ends it, within the module's image and within
  // kMaxGauges (core/limits.h). A table may leave gaps (null entries) at
  // fixed indexes: past a null entry the host reads on over entries that are
  // null or point at a gauge header in the module's data, and the first entry
  // that is neither is what follows the table, which ended at the null entry
  // after its last gauge. An entry before the first null is the table's
  // whatever it points at (the validator's gauge-table check says).
  enum class TableEnd {
    Null,   // at a null entry, the contract's end
    Bound,  // an entry at index kMaxGauges, where the null end is due at the latest
    Image,  // no null entry before the module's image ends
  };
  // The table's entries up to its end, gaps included.
  size_t table_length() const { return table_length_; }
  TableEnd table_end() const { return table_end_; }
  // The entry at that index: null in a gap and at and past the table's end.
  GAUGEHDR* gauge(size_t index) const { return index < table_length_ ? table_[index] : nullptr; }
  // The table's entries as the module holds them: read them within
  // table_length(), and the one at kMaxGauges where table_end() is Bound.
  GAUGEHDR* const* table() const { return table_; }
  // The table's entries that are not null, in table order.
  const std::vector<GAUGEHDR*>& gauges() const { return gauges_; }
  GAUGEHDR* find_gauge(std::string_view name) const;

  // The module's bitmaps, decoded once for the host and its renderers.
  BitmapStore& bitmaps() { return bitmaps_; }

  // Every call into the module: guarded (a crash, a C++ exception leaving
  // the module or a call of ExitProcess comes back as the result instead of
  // ending the host), under the call time limit (probe/guard.h), with the
  // floating-point controls checked and put back, and ImportTable's service
  // table pointer checked and put back afterwards. What went wrong is told in
  // the log's module faults under what, the call in words ("the install
  // routine of "MyGauge"").
  template <typename F>
  GuardResult call(const std::string& what, F&& f, CallName name = CallName::Copied) {
    const std::string* outer = current_call_;
    LoadedModule* outer_module = calling_;
    if (!outer) current_call_ = &what;
    calling_ = this;
    const GuardResult result = guarded(std::forward<F>(f), what.c_str(), name);
    calling_ = outer_module;
    current_call_ = outer;
    after_call(what, result, true, name);
    return result;
  }
  // The same for a call whose name is kept for its call site (core/call_names.h):
  // nothing of the name is copied on the way in.
  template <typename F>
  GuardResult call_kept_name(const std::string& what, F&& f) {
    return call(what, std::forward<F>(f), CallName::Kept);
  }
  // After a guarded call made by other means: the crash counted (and, with
  // report_fault, told), the floating-point controls, the service table
  // pointer and the heaps checked. A kept name (CallName::Kept) is pointed
  // at, not copied, until the heaps are next walked.
  void after_call(const std::string& what, const GuardResult& result, bool report_fault,
                  CallName name = CallName::Copied) {
    // The common end of a call in a frame, here inline: it faulted in no
    // way, and the heaps wait for the frame's end.
    if (result.ok && !result.fpu_changed() && g_stack_error == 0 && name == CallName::Kept &&
        (!import_table_ || import_table_->services == service_table_) && (heaps_.damaged() || heaps_walked_after_frame())) {
      if (!heaps_.damaged()) heaps_.note(what, name, &log_, &name_);
      log_.bound();
      return;
    }
    check_call(what, result, report_fault, name);
  }

  // A fault of a call in words: what GuardResult::describe says, and for an
  // access violation what the address is to the host (its service table, a
  // guarded record and the offset in it).
  static std::string describe_fault(const GuardResult& result);

  // The process heap and the C runtime's heap are validated after every
  // call into the module (EveryCall, the validator's way), or after every
  // call outside a frame and, for the calls of frames, at the end of a frame
  // as often as a twentieth of the time allows and by check_heaps (EveryFrame,
  // the default: one walk costs many frames' calls). Damage is told once,
  // naming the call (or the frames' calls) after which it was found.
  enum class HeapChecks { EveryCall, EveryFrame };
  void set_heap_checks(HeapChecks checks) { heap_checks_ = checks; }
  // The module's heap import entries routed to the page heap (probe/page_heap.h;
  // 0 without one, or for a module with its C runtime linked in); whether
  // the blocks it still holds when unloaded are told on stderr (true).
  int heap_routes() const { return heap_routes_; }
  // The page heap for this module whether or not the command enabled it for all (validate's).
  void set_page_heap(bool wanted) { page_heap_ = wanted; }
  void set_report_leaks(bool report) { report_leaks_ = report; }
  // Whether a walk has found a heap damaged (told once, in a log).
  bool heap_damaged() const { return heaps_.damaged(); }
  // Around the calls of one frame (the panel's, core/panel_host.h).
  void begin_frame() { heaps_.begin_frame(); }
  void end_frame() { heaps_.end_frame(); }
  // begin_frame and end_frame around a scope: the panel's frame, and a
  // tick's frame with the alarms it rings.
  class FrameScope {
   public:
    explicit FrameScope(LoadedModule& module) : module_(module) { module_.begin_frame(); }
    ~FrameScope() { module_.end_frame(); }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

   private:
    LoadedModule& module_;
  };
  // The heaps walked now for the calls of frames since the last walk; a
  // running command calls it before it reports.
  void check_heaps() { heaps_.check(); }
  // Called before kept names of calls are freed or changed: the names of the
  // first and last calls of frames since the last walk are copied.
  void copy_frame_call_names() { heaps_.copy_names(); }

  // What the module did through the service table and what calls into it did.
  ModuleLog& log() { return log_; }
  const ModuleLog& log() const { return log_; }
  bool faulted() const { return log_.faulted(); }

  // The services its calls of the table reach.
  HostServices& services() { return services_; }
  // The outermost call into the module under way, or null.
  const std::string* current_call() const { return current_call_; }

  // What the module asks the host for while it runs: the tokens it looks up
  // and the named records it asks for, for a module's description.
  struct Requests {
    std::set<uint32_t> tokens;
    std::set<std::string> names;  // as the module writes them
  };
  // Where those are heard from now on (by the services, core/host_services.h);
  // null (the default): nowhere.
  void hear_requests(Requests* requests) { requests_ = requests; }
  Requests* requests() const { return requests_; }

  // The module whose call of a service slot it is: the one whose guarded
  // call is under way, else the one whose image holds the address the slot
  // returns to, else the one loaded last; null with none loaded.
  static LoadedModule* calling(const void* return_address);
  // The loaded module whose image holds an address, or null.
  static LoadedModule* owning(const void* address);

 private:
  // Every module loaded, in the order they were loaded; and the one whose
  // guarded call is under way.
  static inline std::vector<LoadedModule*> loaded_;
  static inline LoadedModule* calling_ = nullptr;
  // The modules a faulted LoadedModule left loaded, which are no one's to reuse.
  static inline std::set<HMODULE> left_loaded_;

  // after_call's checks, all of them.
  void check_call(const std::string& what, const GuardResult& result, bool report_fault, CallName name);
  // Whether the heaps are walked for a call now at the end of its frame, not after it.
  bool heaps_walked_after_frame() const { return heaps_.in_frame() && heap_checks_ == HeapChecks::EveryFrame; }

  HostServices& services_;
  HeapWatch& heaps_;
  std::string name_;
  size_t image_size_ = 0;
  const std::string* current_call_ = nullptr;  // the outermost call into the module under way
  PeFile file_;
  std::string copy_;  // the copy of the file loaded in its place, if any
  LoadProblem load_problem_ = LoadProblem::None;
  HMODULE module_ = nullptr;
  IMPORT_TABLE* import_table_ = nullptr;
  PANEL_SERVICES* service_table_ = nullptr;  // service_table(), which import_table_ must keep pointing at
  const LINKAGE_HEAD* linkage_ = nullptr;
  GAUGEHDR* const* table_ = nullptr;  // the gauge table, right after the linkage's head
  size_t table_length_ = 0;           // its entries before its end, set at load
  TableEnd table_end_ = TableEnd::Null;
  std::vector<GAUGEHDR*> gauges_;     // its entries that are not null
  std::array<uint32_t, 4> import_table_at_load_{};
  std::function<void()> on_unload_;
  bool started_ = false;  // start() called the init routine: unload calls the shutdown routine
  ModuleLog log_;
  Requests* requests_ = nullptr;
  BitmapStore bitmaps_;
  HeapChecks heap_checks_ = HeapChecks::EveryFrame;
  int heap_routes_ = 0;
  bool page_heap_ = false;
  bool report_leaks_ = true;
  bool page_heap_told_ = false;
  bool load_from_copy_ = false;
};

}  // namespace panel
