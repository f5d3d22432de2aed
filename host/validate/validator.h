// The module validator: runs the registry's checks (check.h) against a
// module. By default for panelhost the checks run in a child process, one
// after another, each with a time limit: whatever the module does there
// (crash, loop, throw, call ExitProcess) is that check's CRASHED or TIMEOUT,
// naming what the host was calling, and the checks after it go on in a new
// child, so that no check sees the wreck of another. A child is replaced
// after a crash or a time-out, and after any check during which the module
// broke a rule while it ran (a fault, a forbidden service slot, a text
// written past its buffer). In process (for debugging, and the library's
// default), each check is guarded: a fault is CRASHED and the run goes on,
// but a time-out ends the run.
#pragma once

#include <optional>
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
  double seconds = 0;  // how long the check ran
  Fault fault{};       // where a fault during the check struck (its own, or the module's first), where known

  // The check's id, and the gauge's name in quotes after it: elements "MyGauge".
  std::string name() const;
};

struct ValidationReport {
  std::vector<CheckResult> results;

  int count(CheckStatus status) const;
  // No check failed, crashed or timed out, and no gauge the manifest
  // expects is MISSING.
  bool passed() const {
    return count(CheckStatus::Fail) == 0 && count(CheckStatus::Crashed) == 0 && count(CheckStatus::Timeout) == 0 &&
           count(CheckStatus::Missing) == 0;
  }
  // The file could not be read as a module at all (not found, a folder,
  // empty, truncated, not a PE file, 64-bit).
  bool unreadable = false;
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
  // The checks in child processes of this program: run with
  // "validate MODULE --child TASK --result FILE" (run_validation_child).
  // Empty: every check in this process.
  std::string child_program;
  // Seconds a check may take (each call into the module, in process); 0 for none.
  double time_limit = 0;
  // The expectations the checks apply (expectations.h); none by default. The
  // children are given their source as --expect.
  std::optional<Expectations> expectations;
  // Children at once, the checks shared out among them; 0 or 1: one.
  unsigned parallel = 1;
  // The seed the checks draw their cases from, and the share of those
  // cases run (CheckSettings).
  uint32_t seed = 1;
  Shard shard;
};

// Called with each result as it comes, and how many results the run gives
// in all once the children have listed the report's rows (its progress: n
// of these); 0 before, and in process.
using OnResult = void (*)(const CheckResult& result, size_t results_expected);

// Loads the module at path and runs the checks (by default the registry's)
// that the options select, in order. on_result, where given, sees each
// result as it comes.
ValidationReport validate_module(const std::string& path, const ValidateOptions& options = {},
                                 std::span<const Check> registry = checks(), OnResult on_result = nullptr);

// The child's side: loads the module, reads the gauge table, lists the
// report's rows and runs those the task (child_protocol.h) names, saying
// each as it goes into result_file; it stops after a row during which the
// module broke a rule, and returns the exit status. settings: the run's, as
// the validating process gave them on the child's command line. refused:
// the module's routines that did not return in an earlier child of the run,
// each "OFFSET<tab>WHAT" (its offset in the module in hex, and the time-out
// in words): they are not called again, and a row that needs one is not run.
int run_validation_child(const std::string& path, const std::string& task, const std::string& result_file,
                         double time_limit, const CheckSettings& settings, const std::vector<std::string>& refused = {});

}  // namespace panel
