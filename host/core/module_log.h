// What a loaded module did through the host: its calls of the service
// table, the key events it and the host's mouse sent, the GDI drawing it
// did, and every fault of a call into it or of its callbacks. The loaded
// module and the gauges it runs write here; commands, the validator and
// the tests read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gauge_abi.h"
#include "probe/gdi_recorder.h"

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

// One list of the log: the entries it keeps, and how many it was given in
// all, those cut from its front, cleared or not kept past its cap counted
// too. A reader that follows the list over a stretch takes given() as its
// mark and asks since(mark) for what came after: a mark stays true however
// the list was cut meanwhile, where a size would not.
template <typename T>
class LogList {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;

  const std::vector<T>& entries() const { return entries_; }
  bool operator==(const std::vector<T>& entries) const { return entries_ == entries; }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const T& operator[](size_t i) const { return entries_[i]; }
  const T& front() const { return entries_.front(); }
  const T& back() const { return entries_.back(); }

  size_t given() const { return given_; }
  // The entries given after the mark that are still kept.
  std::span<const T> since(size_t mark) const {
    const size_t from = mark > first_ ? mark - first_ : 0;
    return std::span<const T>(entries_).subspan(std::min(from, entries_.size()));
  }

  void add(T entry) {
    entries_.push_back(std::move(entry));
    ++given_;
  }
  // An entry given and not kept: the list is full.
  void pass_over() { ++given_; }
  // Past max entries, only the latest keep of them stay.
  void keep_latest(size_t max, size_t keep) {
    if (entries_.size() <= max) return;
    const size_t cut = entries_.size() - keep;
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(cut));
    first_ += cut;
  }
  void clear() {
    entries_.clear();
    first_ = given_;
  }

 private:
  std::vector<T> entries_;
  size_t first_ = 0;  // the number the first kept entry had among all given
  size_t given_ = 0;
};

// Where a call into the module faulted: the exception's code and the
// address it struck at, both 0 for an end that is no exception (a call of
// ExitProcess or exit); the module's routine the host had called (null
// where the call went through no checked call of a routine), the call in
// words and how it ended ("crashed", "called ExitProcess(0)").
struct CrashPoint {
  uint32_t code = 0;
  uintptr_t address = 0;
  const void* routine = nullptr;
  std::string call;
  std::string ended;
};

class ModuleLog {
 public:
  // Each list keeps at most kMaxEntries entries, the latest.
  static constexpr size_t kMaxEntries = 100000;
  // Fault lines kept in all.
  static constexpr size_t kMaxFaults = 64;

  const LogList<ServiceCall>& service_calls() const { return service_calls_; }
  const LogList<KeyEvent>& events() const { return events_; }
  const LogList<uint32_t>& window_toggles() const { return window_toggles_; }
  // Slots the module must never call, and for each the call into the module
  // it came from ("" outside any).
  const LogList<uint32_t>& violations() const { return violations_; }
  const LogList<std::string>& violation_calls() const { return violation_calls_; }
  // What the module's callbacks did against the contract, each line naming
  // the element (a string callback writing past its text buffer, or
  // crashing); one line per element and kind of fault.
  const LogList<std::string>& element_violations() const { return element_violations_; }
  // What calls into the module did against the contract, one line per call
  // and kind of fault: crashes, exceptions, ExitProcess, floating-point
  // controls or the service table pointer left changed.
  const LogList<std::string>& module_faults() const { return module_faults_; }
  bool faulted() const { return !module_faults_.empty(); }
  // How many calls into the module ended in a fault (a crash, an exception, ExitProcess).
  size_t crashes() const { return crash_points_.given(); }
  // Where they struck, the first kMaxFaults of them (a mark: crashes()).
  const LogList<CrashPoint>& crash_points() const { return crash_points_; }
  // The module's GDI drawing, in order.
  const std::vector<GdiCall>& gdi_calls() const { return gdi_calls_; }

  // Called by the service table's slots, the host's mouse and the guard
  // around calls into the module.
  void add_service_call(const ServiceCall& call) { service_calls_.add(call); }
  void add_event(const KeyEvent& event) { events_.add(event); }
  void add_window_toggle(uint32_t window_id) { window_toggles_.add(window_id); }
  void add_violation(uint32_t slot, std::string call);
  // A line already told is not told again.
  void add_element_violation(std::string line);
  void add_fault(std::string line);
  void count_crash(CrashPoint where);
  // One list emptied, for a caller that watches it over a stretch.
  void clear_events() { events_.clear(); }
  void clear_service_calls() { service_calls_.clear(); }
  void clear_gdi_calls() { gdi_calls_.clear(); }
  // The list the GDI recorder appends to while the module is loaded.
  std::vector<GdiCall>* gdi_recording() { return &gdi_calls_; }

  // After every call into the module: each list past its bound cut back to
  // its latest entries (most calls find none there).
  void bound() {
    if (service_calls_.size() > kMaxEntries || events_.size() > kMaxEntries || window_toggles_.size() > kMaxEntries ||
        violations_.size() > kMaxEntries || violation_calls_.size() > kMaxEntries || gdi_calls_.size() > kMaxEntries) {
      cut_to_bounds();
    }
  }
  // Every list emptied; the crash count stays.
  void clear();

 private:
  void cut_to_bounds();

  LogList<ServiceCall> service_calls_;
  LogList<KeyEvent> events_;
  LogList<uint32_t> window_toggles_;
  LogList<uint32_t> violations_;
  LogList<std::string> violation_calls_;
  LogList<std::string> element_violations_;
  LogList<std::string> module_faults_;
  std::set<std::string> told_;  // element_violations_ and module_faults_, as given
  std::vector<GdiCall> gdi_calls_;
  LogList<CrashPoint> crash_points_;
};

}  // namespace panel
