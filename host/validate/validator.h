// The module validator: loads a module into a panel host of its own and
// runs the registry's checks (check.h) against it, each guarded: a fault
// inside a check is CRASHED, naming the check and the address, and the run
// goes on.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "validate/check.h"

namespace panel {

struct CheckResult {
  std::string check;  // the check's id ("load" for loading the module)
  std::string gauge;  // the gauge's name, for a gauge-scope check
  CheckStatus status;
  std::string detail;

  // The check's id, and the gauge's name in quotes after it: elements "Attitude".
  std::string name() const;
};

struct ValidationReport {
  std::vector<CheckResult> results;

  int count(CheckStatus status) const;
  // No check failed or crashed.
  bool passed() const { return count(CheckStatus::Fail) == 0 && count(CheckStatus::Crashed) == 0; }
  // A check's result by id, and for a gauge-scope check the gauge's name.
  const CheckResult* find(const std::string& check, const std::string& gauge = "") const;
  std::string text() const;
  // One line of the report.
  static std::string line(const CheckResult& result);
  std::string summary() const;
};

struct ValidateOptions {
  // Ids of the checks to run; empty runs them all. Loading always runs.
  std::vector<std::string> only;
};

// Loads the module at path and runs the checks (by default the registry's)
// that the options select, in order. on_result, where given, sees each
// result as it comes.
ValidationReport validate_module(const std::string& path, const ValidateOptions& options = {},
                                 std::span<const Check> registry = checks(),
                                 void (*on_result)(const CheckResult&) = nullptr);

}  // namespace panel
