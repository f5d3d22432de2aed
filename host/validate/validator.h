// The module validator: checks a gauge module against its contract the way a
// conformance tool would. Each check is named and reports PASS, FAIL with a
// reason, or MISSING for a gauge the module does not provide yet.
#pragma once

#include <string>
#include <vector>

namespace panel {

enum class CheckStatus { Pass, Fail, Missing };

struct CheckResult {
  std::string name;
  CheckStatus status;
  std::string detail;
};

struct ValidationReport {
  std::vector<CheckResult> results;

  int count(CheckStatus status) const;
  bool passed() const { return count(CheckStatus::Fail) == 0; }
  const CheckResult* find(const std::string& name) const;
  std::string text() const;
};

// Loads the module at path into a panel host of its own and checks it.
ValidationReport validate_module(const std::string& path);

}  // namespace panel
