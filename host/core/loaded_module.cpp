/*
 * Takes a gauge module through its life: load() checks the file, maps it, reads its gauge table
 * and hands it the service table; start() runs its init routine; unload() undoes this in reverse.
 * Calls into the module end in check_call(), unless after_call() finds nothing to check, and what
 * went wrong lands in the log. That log then steers unload(), which neither shuts down nor frees a
 * module that has faulted. The list of loaded modules, shared by all instances, lets a service
 * call be traced back to its module.
 */
#include "core/loaded_module.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/elements.h"
#include "support/format.h"
#include "core/limits.h"
#include "core/variable_binding.h"
#include "probe/pe_image.h"
#include "sim/guarded_memory.h"
#include "probe/gdi_recorder.h"
#include "probe/page_heap.h"
#include "probe/stack_check.h"
#include "probe/symbols.h"

namespace panel {

namespace {

// Where a loaded module's gauge table ends, and its length (gaps included)
// in *length: as LoadedModule::table_end() tells. Called at load.
LoadedModule::TableEnd gauge_table_end(HMODULE module, GAUGEHDR* const* table, size_t* length) {
  const PeImage image(module);
  auto is_header = [&](const GAUGEHDR* g) {
    return image.in_writable_data(g, sizeof(GAUGEHDR)) && g->version == GAUGE_HEADER_VERSION;
  };
  *length = 0;
  for (size_t i = 0; i <= kMaxGauges; ++i) {
    // *length is the index after the last gauge taken, so a larger i means a null was passed. For
    // {A, null, B, null, x}, B at index 2 is a header and makes the length 3; x at index 4 is
    // none, so the table ended at index 3.
    const bool past_null = *length < i;
    if (!image.contains(&table[i], sizeof(GAUGEHDR*))) {
      return past_null ? LoadedModule::TableEnd::Null : LoadedModule::TableEnd::Image;
    }
    if (!table[i]) continue;
    if (past_null && !is_header(table[i])) return LoadedModule::TableEnd::Null;
    // Index 256 is looked at only for the end: 256 gauges and then a null are a whole table, while
    // a gauge there gives Bound and leaves the length at 256 or less.
    if (i == kMaxGauges) return LoadedModule::TableEnd::Bound;
    *length = i + 1;
  }
  return LoadedModule::TableEnd::Null;  // a gap as long as the bound: the table ended before it
}

}  // namespace

LoadedModule::LoadedModule(HostServices& services, HeapWatch& heaps) : services_(services), heaps_(heaps) {}

LoadedModule::~LoadedModule() { unload(); }

bool LoadedModule::load(const std::string& path, std::string* error) {
  unload();
  forget_memory_regions();
  auto fail = [&](LoadProblem problem, std::string why) {
    load_problem_ = problem;
    if (error) *error = std::move(why);
    return false;
  };
  // Nothing of the module runs, and nothing is written into it, before its
  // file says that it is a 32-bit DLL whose ImportTable can take the table.
  file_ = read_pe_file(path);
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
    // A module loaded already (by another of the panel's modules, or left
    // loaded after a fault) is not handed over again: its state is not this one's.
    auto in_use = [](HMODULE m) {
      return left_loaded_.count(m) != 0 || std::any_of(loaded_.begin(), loaded_.end(), [&](LoadedModule* l) { return l->module_ == m; });
    };
    why = load_module_file(path, &file_, &module, &problem, &copy_, in_use, load_from_copy_);
  }
  if (!why.empty()) return fail(problem, why);
  auto import_table = reinterpret_cast<IMPORT_TABLE*>(GetProcAddress(module, "ImportTable"));
  auto linkage = reinterpret_cast<const LINKAGE_HEAD*>(GetProcAddress(module, "Linkage"));
  if (!import_table || !linkage) {
    // module_ is not set yet, so unload() would pass this handle by; it has to be freed here.
    FreeLibrary(module);
    return fail(LoadProblem::Refused, import_table ? "no export named Linkage" : "no export named ImportTable");
  }
  module_ = module;
  import_table_ = import_table;
  linkage_ = linkage;
  table_ = reinterpret_cast<GAUGEHDR* const*>(linkage + 1);
  table_end_ = gauge_table_end(module, table_, &table_length_);
  gauges_.clear();
  for (size_t i = 0; i < table_length_; ++i) {
    // Positions shift where the table has gaps: in {A, null, B}, B has table index 2 but is the
    // second entry here.
    if (table_[i]) gauges_.push_back(table_[i]);
  }
  // The four words as the file holds them: the entry point may have written since.
  if (!file_.read(file_.find_export("ImportTable")->rva, import_table_at_load_.data(), sizeof(import_table_at_load_))) {
    std::memcpy(import_table_at_load_.data(), import_table, sizeof(import_table_at_load_));
  }
  load_problem_ = LoadProblem::None;
  name_ = module_name(path);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  // The mapped size from the PE header bounds holds(): with a base of 0x10000000 and a size of
  // 0x8000, 0x10007FFF is inside and 0x10008000 is not.
  image_size_ = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) + dos->e_lfanew)
                    ->OptionalHeader.SizeOfImage;
  loaded_.push_back(this);
  heaps_.joined();
  service_table_ = service_table();
  // Comes after the four words are saved, since the fallback above copies them from this same
  // memory.
  import_table_->services = service_table_;
  bitmaps_.reset(module);
  log_.gdi_recording()->clear();
  attach_gdi_recorder(module, log_.gdi_recording());
  divert_module_exits(module);
  const bool paged = page_heap_ || page_heap::enabled();
  heap_routes_ = paged ? page_heap::route_module(module) : 0;
  if (heap_routes_ > 0) heaps_.page_heap_joined();
  // Told once per LoadedModule, however often it loads, and only where the page heap is enabled
  // for all, not where set_page_heap() alone asked for it.
  if (paged && heap_routes_ == 0 && !page_heap_told_ && page_heap::enabled()) {
    page_heap_told_ = true;
    std::fprintf(stderr, "panelhost: %s imports no heap function (it keeps no heap, or its C runtime is linked in): no page heap for it; "
                 "its heaps are walked after calls as without one\n", path.c_str());
  }
  return true;
}

bool LoadedModule::start() {
  if (!linkage_ || started_) return true;
  // Set before the call, so a second start() runs nothing and unload() calls the shutdown routine
  // even where there is no init routine.
  started_ = true;
  // Only faults added by the init routine count against it; ones already in the log do not.
  const size_t faults = log_.module_faults().given();
  if (MODULE_ENTRY init = linkage_->module_init) call("the module's init routine", [&] { stdcall_checked(init); });
  return log_.module_faults().given() == faults;
}

void LoadedModule::unload() {
  if (!module_) return;
  // Runs while the module is still mapped and its pointers are set, so the hook can still call
  // into it.
  if (on_unload_) on_unload_();
  if (started_ && !faulted()) {
    if (MODULE_ENTRY deinit = linkage_->module_deinit) call("the module's shutdown routine", [&] { stdcall_checked(deinit); });
  }
  started_ = false;
  detach_gdi_recorder(module_);
  bitmaps_.reset(nullptr);
  // A module that faulted is left loaded: its detach code would run again.
  if (faulted()) left_loaded_.insert(module_);
  // Asked again after the shutdown routine, which may itself have faulted.
  if (!faulted()) {
    const CallTimeLimit limit("the module's entry point (DllMain, on unloading)");
    FreeLibrary(module_);
    // Windows does not delete the file of a DLL that is still mapped, so the copy goes only after
    // FreeLibrary.
    if (!copy_.empty()) {
      DeleteFileA(copy_.c_str());
      name_loaded_copy(module_, "");
    }
  }
  // What the module still held of the page heap's is lost to it.
  if (heap_routes_ > 0 && report_leaks_) {
    for (const std::string& block : page_heap::held_blocks()) {
      std::fprintf(stderr, "panelhost: the module never freed %s\n", block.c_str());
    }
  }
  copy_.clear();
  module_ = nullptr;
  import_table_ = nullptr;
  linkage_ = nullptr;
  table_ = nullptr;
  table_length_ = 0;
  gauges_.clear();
  image_size_ = 0;
  // Balances page_heap_joined() in load(), and so must come before heap_routes_ is cleared.
  if (heap_routes_ > 0) heaps_.page_heap_left();
  heap_routes_ = 0;
  std::erase(loaded_, this);
  // The watch may still point at name_ and log_ from note(); left() copies the names and drops the
  // log before a new load() or the destructor changes them.
  heaps_.left(&log_);
}

void LoadedModule::check_call(const std::string& what, const GuardResult& result, bool report_fault, CallName name) {
  // First: a function of the wrong calling convention is the cause of what
  // may follow from it.
  if (const int32_t left = take_stack_error()) {
    log_.add_fault(what + " " + describe_stack_error(left) + "; the host put its stack pointer back");
  }
  if (!result.ok) {
    // The routine under way when it faulted: a fault leaves it named.
    const void* routine = g_routine_under_way.exchange(nullptr, std::memory_order_relaxed);
    const bool exit = result.kind == FaultKind::Exit;
    log_.count_crash({.code = exit ? 0 : result.fault_code, .address = exit ? 0 : result.address, .routine = routine,
                      .call = what,
                      .ended = result.kind == FaultKind::Exception ? "crashed"
                               : exit                              ? result.describe()
                                                                   : "threw a C++ exception"});
  }
  // report_fault silences only this line: the crash is counted above either way.
  if (!result.ok && report_fault) log_.add_fault(what + " " + describe_fault(result));
  if (result.fpu_changed()) {
    log_.add_fault(what + " left the floating-point controls changed: " +
                   describe_fpu_change(result.fpu_before, result.fpu_after) + "; the host put them back");
  }
  // Left changed, the pointer would send the module's later service calls past the host's table.
  if (import_table_ && import_table_->services != service_table()) {
    char text[64];
    std::snprintf(text, sizeof text, " (to 0x%08lX)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(import_table_->services)));
    log_.add_fault(what + " rewrote ImportTable's service table pointer" + text + "; the host put it back");
    import_table_->services = service_table();
  }
  // Within a frame the findings stay with the page heap until HeapWatch::check() takes them for
  // all the frame's calls.
  if (heap_routes_ > 0 && !heaps_walked_after_frame()) {
    for (const std::string& line : page_heap::take_damage()) log_.add_fault(what + " " + line);
  }
  if (!heaps_.damaged()) {
    const bool in_frame = heaps_walked_after_frame();
    if (in_frame) heaps_.note(what, name, &log_, &name_);
    if (const char* heap = in_frame ? nullptr : heap_damage()) {
      // A running host stops here. Under EveryCall the damage is logged instead and the host goes
      // on.
      if (is_process_heap(heap) && heap_checks_ == HeapChecks::EveryFrame) stop_on_damaged_process_heap(what);
      // Later calls then skip the walk, so the same damage is not put to them as well.
      heaps_.set_damaged();
      log_.add_fault(what + " damaged " + heap + " (the system's heap walk finds it broken after this call)");
    }
  }
  log_.bound();
}

std::string LoadedModule::describe_fault(const GuardResult& result) {
  std::string line = result.describe();
  // Only an access violation has a data address to explain; the tests below stop at the first that
  // knows it.
  if (result.kind != FaultKind::Exception || result.fault_code != EXCEPTION_ACCESS_VIOLATION) return line;
  uint32_t slot = 0;
  if (result.write && is_service_table(result.data_address)) {
    line += " (a write into the host's service table)";
  } else if (past_service_table(result.data_address, &slot)) {
    line += format(" (a read of service slot %u, past the end of the host's table of %u)", slot, HOST_SERVICE_SLOTS);
  } else if (const std::string where = sim::describe_guarded_access(result.data_address); !where.empty()) {
    line += " (" + where + ")";
  } else if (const std::string block = page_heap::describe_address(result.data_address); !block.empty()) {
    line += " (" + block + ")";
  }
  return line;
}

GAUGEHDR* LoadedModule::find_gauge(std::string_view name) const {
  for (GAUGEHDR* g : gauges()) {
    // A table entry before the first null may point anywhere, so header and name are checked as
    // readable before the compare. The match is exact in case, and the first of two equal names
    // wins.
    if (readable_memory(g, sizeof(GAUGEHDR)) && g->name && readable_string(g->name, kMaxGaugeName) && name == g->name) {
      return g;
    }
  }
  return nullptr;
}

LoadedModule* LoadedModule::calling(const void* return_address) {
  // Calls nest: if a call into A leads to one into B, this is B until call() puts A back.
  if (calling_) return calling_;
  if (LoadedModule* owner = owning(return_address)) return owner;
  return loaded_.empty() ? nullptr : loaded_.back();
}

LoadedModule* LoadedModule::owning(const void* address) {
  for (LoadedModule* m : loaded_) {
    if (m->holds(address)) return m;
  }
  return nullptr;
}

}  // namespace panel
