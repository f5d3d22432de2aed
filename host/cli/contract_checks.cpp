/*
 * Decides whether a loaded module may run, and starts it if so. A chosen part of validate's checks
 * is run under a guard, the failures are printed to stderr, and the module is refused unless
 * --force was given. Only after that is its init routine run, and a fault there refuses the module
 * even with --force. The public entry points share one path through the checks, the flag and the
 * start, and differ in whether a refusal comes back as an exit status or as words.
 */
#include "cli/contract_checks.h"

#include <algorithm>
#include <cstdio>

#include "cli/command.h"
#include "support/format.h"
#include "core/limits.h"
#include "probe/guard.h"
#include "validate/check.h"

namespace panel::cli {

namespace {

// One flag for the process: add_force_option binds the command line to it and the decision reads
// it, so callers need not pass it along. It has its value only once the command line has been
// parsed.
bool g_force = false;

// The gauge as a report names it: its name where it can be read.
std::string label(const LoadedModule& module, size_t index) {
  const GAUGEHDR* g = module.gauge(index);
  // The order matters: the header must be readable before its name is fetched, and the name must
  // prove a readable string of limited length before it is copied. A bad record at index 3 is
  // named "entry 3".
  if (g && readable_memory(g, sizeof(GAUGEHDR)) && readable_string(g->name, kMaxGaugeName)) return g->name;
  return format("entry %u", static_cast<unsigned>(index));
}

// What a running command's lines to stderr start with: "panelhost frame".
std::string speaker(const char* command) {
  return command ? std::string("panelhost ") + command : std::string("panelhost");
}

// Called once a module is accepted: its init routine run; what went wrong
// in it printed, and the run refused, where it faulted (*words then say so).
bool started(const char* command, LoadedModule& module, int* status, std::string* words = nullptr) {
  if (module.start()) return true;
  std::fflush(stdout);
  const std::string who = speaker(command);
  for (const std::string& fault : module.log().module_faults()) {
    std::fprintf(stderr, "%s: %s: %s\n", who.c_str(), module.name().c_str(), fault.c_str());
  }
  std::fprintf(stderr, "%s: %s: the module's init routine faulted; none of its gauges is run\n", who.c_str(),
               module.name().c_str());
  if (status) *status = kExitFailed;
  if (words) {
    // The last fault logged stands for the failure in words; stderr has had them all.
    const auto& faults = module.log().module_faults();
    *words = faults.empty() ? "its init routine faulted" : faults.back();
  }
  return false;
}

// contract_checks_allow's work, with what refused the module in *words.
bool allowed(const char* command, PanelHost& host, LoadedModule& module, const std::vector<GAUGEHDR*>& gauges,
             int* status, std::string* words) {
  const std::vector<CheckResult> failed = failed_contract_checks(host, module, gauges);
  if (failed.empty()) return started(command, module, status, words);
  std::fflush(stdout);
  const std::string who = speaker(command);
  std::fprintf(stderr, "%s: %s fails the contract checks:\n", who.c_str(), module.file().path.c_str());
  for (const CheckResult& r : failed) std::fprintf(stderr, "%s", ValidationReport::line(r).c_str());
  if (g_force) {
    std::fprintf(stderr, "%s: run all the same (--force)\n", who.c_str());
    return started(command, module, status, words);
  }
  std::fprintf(stderr, "%s: refused; --force runs it all the same\n", who.c_str());
  if (status) *status = kExitFailed;
  if (words) {
    *words = "it fails the contract check " + failed.front().name() + ": " + failed.front().detail;
    // The words name the first failure only: with three failed checks they end in "(and 2 more, on
    // the console)".
    if (failed.size() > 1) *words += format(" (and %u more, on the console)", static_cast<unsigned>(failed.size() - 1));
  }
  return false;
}

}  // namespace

// The ids must match those in checks(): one that matches no check there is passed over without a
// word, and the gate is then weaker by that check.
const std::vector<std::string>& contract_check_ids() {
  static const std::vector<std::string> ids = {"exports", "imports", "import-table", "linkage", "gauge-table",
                                               "gauge-names", "header", "elements", "mouse", "bitmaps"};
  return ids;
}

std::vector<CheckResult> failed_contract_checks(PanelHost& host, LoadedModule& module,
                                               const std::vector<GAUGEHDR*>& gauges) {
  std::vector<CheckResult> failed;
  CheckContext context(host, module);
  // Must come first, since the checks below work on what the context finds here. A fault in it is
  // reported as the only failure, because the rest would have nothing to stand on.
  const GuardResult found = guarded([&] { context.find_gauges(); });
  if (!found.ok) {
    failed.push_back({"gauge-table", "", CheckStatus::Crashed, "reading the gauge table " + found.describe()});
    return failed;
  }
  // Turns the gauges asked for into their places in the table, since the checks go by index. With
  // only the second entry asked for, this holds just 1; a pointer that is not in the table adds
  // nothing.
  std::vector<size_t> indexes;
  for (size_t i = 0; i < module.table_length(); ++i) {
    if (std::find(gauges.begin(), gauges.end(), module.gauge(i)) != gauges.end()) indexes.push_back(i);
  }
  const std::vector<std::string>& ids = contract_check_ids();
  // Goes through checks() and not through the ids, so failures come in the order of validate's own
  // list.
  for (const Check& check : checks()) {
    if (std::find(ids.begin(), ids.end(), check.id) == ids.end()) continue;
    auto run = [&](size_t gauge) {
      Outcome outcome{CheckStatus::Pass, ""};
      bool applies = true;
      const GuardResult guard = guarded([&] {
        // Asked inside the guard because it may read the module's records as well. A module-wide
        // check, or one without an applies function, is always run; one that does not apply keeps
        // the outcome Pass and is not reported.
        applies = check.scope == CheckScope::Module || !check.applies || check.applies(context, gauge);
        if (applies) outcome = check.run(context, gauge);
      });
      // A fault becomes a result of its own, so one crashed check does not keep the others from
      // being made.
      if (!guard.ok) outcome = {CheckStatus::Crashed, format("the check \"%s\" %s", check.id, guard.describe().c_str())};
      // Any other outcome does not refuse the module here.
      if (outcome.status == CheckStatus::Fail || outcome.status == CheckStatus::Crashed) {
        failed.push_back({check.id, check.scope == CheckScope::Gauge ? label(module, gauge) : "", outcome.status,
                          outcome.detail});
      }
    };
    if (check.scope == CheckScope::Module) {
      // The index means nothing to a check of the whole module, and the result then carries no
      // gauge name.
      run(0);
      continue;
    }
    // An entry that is no gauge header of the module is the gauge table's to report.
    for (size_t i : indexes) {
      if (context.gauge(i)) run(i);
    }
  }
  return failed;
}

void add_force_option(Arguments& command) {
  command.add_flag("--force", g_force, "run the module even where it fails the contract checks validate makes of "
                                       "its file and records (they are printed first)");
}

bool force_given() { return g_force; }

bool contract_checks_allow(const char* command, PanelHost& host, LoadedModule& module,
                           const std::vector<GAUGEHDR*>& gauges, int* status) {
  return allowed(command, host, module, gauges, status, nullptr);
}

// For a caller that shows the reason itself: an empty string means the module was accepted and
// started. The details are still printed to stderr, and all the gauges are checked.
std::string contract_checks_refusal(const char* command, PanelHost& host, LoadedModule& module) {
  std::string words;
  return allowed(command, host, module, all_gauges(module), nullptr, &words) ? std::string() : words;
}

std::vector<GAUGEHDR*> all_gauges(const LoadedModule& module) {
  return module.gauges();
}

// Stops at the first module refused: those before it have already been started, those after it are
// neither checked nor started. An entry without a module handle has nothing to check and is
// skipped.
bool every_module_allowed(const char* command, PanelHost& host, int* status) {
  for (const auto& m : host.modules()) {
    if (m->module.handle() && !contract_checks_allow(command, host, m->module, all_gauges(m->module), status)) return false;
  }
  return true;
}

}  // namespace panel::cli
