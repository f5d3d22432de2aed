/*
 * Keeps the lists that record a module's doings and bounds their growth: faults by refusing
 * repeats and a surplus, the per-call lists by dropping their oldest entries.
 */
#include "core/module_log.h"

#include <utility>

namespace panel {

void ModuleLog::add_violation(uint32_t slot, std::string call) {
  violations_.push_back(slot);
  violation_calls_.push_back(std::move(call));
}

void ModuleLog::add_element_violation(std::string line) {
  if (told_.insert(line).second) element_violations_.push_back(std::move(line));
}

void ModuleLog::add_fault(std::string line) {
  // The size is tested first, so a line refused because the list is full is not remembered as
  // told.
  if (module_faults_.size() < kMaxFaults && told_.insert(line).second) module_faults_.push_back(std::move(line));
}

void ModuleLog::bound() {
  auto bound = [](auto& log) {
    // At 100001 entries the oldest 50001 go, so this costly erase runs rarely.
    if (log.size() > kMaxEntries) log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - kMaxEntries / 2));
  };
  bound(service_calls_);
  bound(events_);
  bound(window_toggles_);
  bound(violations_);
  bound(violation_calls_);
  bound(gdi_calls_);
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
