// The contract checks before a running command: the validator's checks that
// read the module's file and records and run none of its code (the exports,
// the imports, ImportTable, Linkage, the gauge table and names, and each
// gauge's header, element tree, mouse list and bitmaps), made on the loaded
// module and the gauges the command runs. A module that fails them is
// refused in the checks' own words, as validate reports them; --force runs
// it anyway, the failures printed first.
#pragma once

#include "cli/arguments.h"

#include <string>
#include <vector>

#include "core/panel_host.h"
#include "validate/validator.h"

namespace panel::cli {

// The ids of those checks, in report order.
const std::vector<std::string>& contract_check_ids();

// The checks on one module of the host, and the gauge checks on each gauge
// given, in report order; only the results that failed (or crashed inside
// the check).
std::vector<CheckResult> failed_contract_checks(PanelHost& host, LoadedModule& module,
                                               const std::vector<GAUGEHDR*>& gauges);

// --force on a running command: run a module that fails its contract checks.
void add_force_option(Arguments& command);
// Whether --force was given (for a replay line that repeats it).
bool force_given();

// Called by a running command (named in what it prints; null for none) once the module is loaded and before any of
// its gauges is installed: true where it may go on (the checks passed, or
// --force was given, the failures then printed as a warning); false, with
// the failures printed and *status set to 1, where it is refused. A module
// that may go on is started (its init routine called) here.
bool contract_checks_allow(const char* command, PanelHost& host, LoadedModule& module,
                           const std::vector<GAUGEHDR*>& gauges, int* status);
// The same for the host's first module.
inline bool contract_checks_allow(const char* command, PanelHost& host, const std::vector<GAUGEHDR*>& gauges,
                                  int* status) {
  return contract_checks_allow(command, host, host.module(), gauges, status);
}
// The same for a module loaded while the panel runs (view --watch), with
// every gauge its table holds: "" where it may go on (and it is started),
// else what failed in words for the status line ("it fails the contract
// check header (MyGauge): ..."); everything printed as contract_checks_allow
// prints it.
std::string contract_checks_refusal(const char* command, PanelHost& host, LoadedModule& module);
// contract_checks_allow for every module loaded into the host, each with
// every gauge its table holds; false at the first refused.
bool every_module_allowed(const char* command, PanelHost& host, int* status);

// Every gauge the module's table holds.
std::vector<GAUGEHDR*> all_gauges(const LoadedModule& module);

}  // namespace panel::cli
