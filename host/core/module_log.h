// What a loaded module did through the host: its calls of the service
// table, the key events it and the host's mouse sent, the GDI drawing it
// did, and every fault of a call into it or of its callbacks. The loaded
// module and the gauges it runs write here; commands, the validator and
// the tests read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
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

class ModuleLog {
 public:
  // Each list keeps at most kMaxEntries entries, the latest.
  static constexpr size_t kMaxEntries = 100000;
  // Fault lines kept in all.
  static constexpr size_t kMaxFaults = 64;

  const std::vector<ServiceCall>& service_calls() const { return service_calls_; }
  const std::vector<KeyEvent>& events() const { return events_; }
  const std::vector<uint32_t>& window_toggles() const { return window_toggles_; }
  // Slots the module must never call, and for each the call into the module
  // it came from ("" outside any).
  const std::vector<uint32_t>& violations() const { return violations_; }
  const std::vector<std::string>& violation_calls() const { return violation_calls_; }
  // What the module's callbacks did against the contract, each line naming
  // the element (a string callback writing past its text buffer, or
  // crashing); one line per element and kind of fault.
  const std::vector<std::string>& element_violations() const { return element_violations_; }
  // What calls into the module did against the contract, one line per call
  // and kind of fault: crashes, exceptions, ExitProcess, floating-point
  // controls or the service table pointer left changed.
  const std::vector<std::string>& module_faults() const { return module_faults_; }
  bool faulted() const { return !module_faults_.empty(); }
  // How many calls into the module ended in a fault (a crash, an exception, ExitProcess).
  size_t crashes() const { return crashes_; }
  // The module's GDI drawing, in order.
  const std::vector<GdiCall>& gdi_calls() const { return gdi_calls_; }

  // Called by the service table's slots, the host's mouse and the guard
  // around calls into the module.
  void add_service_call(const ServiceCall& call) { service_calls_.push_back(call); }
  void add_event(const KeyEvent& event) { events_.push_back(event); }
  void add_window_toggle(uint32_t window_id) { window_toggles_.push_back(window_id); }
  void add_violation(uint32_t slot, std::string call);
  // A line already told is not told again.
  void add_element_violation(std::string line);
  void add_fault(std::string line);
  void count_crash() { ++crashes_; }
  // One list emptied, for a caller that watches it over a stretch.
  void clear_events() { events_.clear(); }
  void clear_service_calls() { service_calls_.clear(); }
  void clear_gdi_calls() { gdi_calls_.clear(); }
  // The list the GDI recorder appends to while the module is loaded.
  std::vector<GdiCall>* gdi_recording() { return &gdi_calls_; }

  // After every call into the module: each list cut back to its latest entries.
  void bound();
  // Every list emptied; the crash count stays.
  void clear();

 private:
  std::vector<ServiceCall> service_calls_;
  std::vector<KeyEvent> events_;
  std::vector<uint32_t> window_toggles_;
  std::vector<uint32_t> violations_;
  std::vector<std::string> violation_calls_;
  std::vector<std::string> element_violations_;
  std::vector<std::string> module_faults_;
  std::set<std::string> told_;  // element_violations_ and module_faults_, as given
  std::vector<GdiCall> gdi_calls_;
  size_t crashes_ = 0;
};

}  // namespace panel
