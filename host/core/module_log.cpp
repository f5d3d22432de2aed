/*
 * Bounds what the log keeps: lists past their limit are cut to their latest entries, while the
 * fault and crash lists stop growing at a cap and only count what follows.
 */
#include "core/module_log.h"

#include <utility>

namespace panel {

void ModuleLog::add_violation(uint32_t slot, std::string call) {
  violations_.add(slot);
  violation_calls_.add(std::move(call));
}

void ModuleLog::add_element_violation(std::string line) {
  if (told_.insert(line).second) element_violations_.add(std::move(line));
}

void ModuleLog::add_fault(std::string line) {
  if (told_.contains(line)) return;
  // Repeats have already returned uncounted; a new line past the cap is counted but not put in
  // told_.
  if (module_faults_.size() >= kMaxFaults) {
    module_faults_.pass_over();
    return;
  }
  told_.insert(line);
  module_faults_.add(std::move(line));
}

void ModuleLog::count_crash(CrashPoint where) {
  if (crash_points_.size() < kMaxFaults) crash_points_.add(where);
  else crash_points_.pass_over();
}

void ModuleLog::cut_to_bounds() {
  service_calls_.keep_latest(kMaxEntries, kMaxEntries / 2);
  events_.keep_latest(kMaxEntries, kMaxEntries / 2);
  window_toggles_.keep_latest(kMaxEntries, kMaxEntries / 2);
  violations_.keep_latest(kMaxEntries, kMaxEntries / 2);
  violation_calls_.keep_latest(kMaxEntries, kMaxEntries / 2);
  // A plain vector, trimmed in place because the recorder holds a pointer to it: 100001 entries
  // become the latest 50000.
  if (gdi_calls_.size() > kMaxEntries) {
    gdi_calls_.erase(gdi_calls_.begin(), gdi_calls_.begin() + static_cast<std::ptrdiff_t>(gdi_calls_.size() - kMaxEntries / 2));
  }
}

void ModuleLog::clear() {
  service_calls_.clear();
  events_.clear();
  window_toggles_.clear();
  violations_.clear();
  violation_calls_.clear();
  element_violations_.clear();
  module_faults_.clear();
  told_.clear();
  gdi_calls_.clear();
}

}  // namespace panel
