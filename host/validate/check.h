// The validator's checks: a registry (registry.cpp) of named checks, each
// with an id, a one-line description, what it applies to (the module, or
// each gauge of the table in turn) and the function that runs it. A check
// sees the module through a CheckContext and answers with an Outcome.
//
// Adding a check: write its run function in checks_module.cpp,
// checks_gauge.cpp (a gauge's records) or checks_calls.cpp (a gauge's code
// run), declare it in checks.h and add its row, its fields named, to the
// table in registry.cpp, where the order of the rows is the order of the
// report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/format.h"
#include "support/shard.h"
#include "core/panel_host.h"
#include "probe/pe_image.h"
#include "probe/symbols.h"
#include "validate/expectations.h"

namespace panel {

enum class CheckStatus {
  Pass,
  Fail,
  Missing,  // the module does not provide this gauge (yet)
  Skipped,  // nothing for the check to look at, or what it needs is broken
  Crashed,  // a fault inside the check; the run goes on
  Timeout,  // the check did not end within its time limit; the run goes on
};
const char* status_name(CheckStatus status);

enum class CheckScope {
  Module,  // runs once
  Gauge,   // runs for each gauge the table holds, at its index
};

struct Outcome {
  CheckStatus status;
  std::string detail;
  // Where a fault during the check struck, in the check itself or in a call
  // into the module it made (probe/symbols.h).
  Fault fault{};
};

// What one run of the checks is told, the same in the validator and in each
// of its children (their command lines carry it): the expectations applied
// and the seed.
struct CheckSettings {
  const Expectations* expected = nullptr;  // null: none
  // The checks that draw their cases (gps-records) draw them from it: the
  // same seed draws the same cases, whatever process runs them.
  uint32_t seed = 1;
  // Of those cases, the share this run makes: of a run spread over several
  // machines, each drawing every case and making its own alone.
  Shard shard;

  // Whether the module's own design is held to as well (Expectations::module_design).
  bool module_design() const { return expected && expected->module_design; }
  // Said after a problem only that design asks: " (VELDAN_GAUGE's design)".
  std::string design_rule() const { return expected ? " (" + expected->source + "'s design)" : std::string(); }
};

// What the checks look at: the module's file as read before loading, the
// loaded module in a host of its own (for every check that is not of the
// file alone), its PE image, and the gauge headers the table holds (null
// where an entry is empty or no gauge header of the module). The module is
// the host's first, or for the contract checks of a panel any of its modules.
class CheckContext {
 public:
  explicit CheckContext(PanelHost& host, const CheckSettings& settings = {}) : CheckContext(host, host.module(), settings) {}
  CheckContext(PanelHost& host, LoadedModule& module, const CheckSettings& settings = {});
  // Whether the module is loaded (the file-only checks may run without).
  bool loaded() const { return module_.handle() != nullptr; }
  const PeFile& file() const { return module_.file(); }
  LoadedModule& module() { return module_; }
  const LoadedModule& module() const { return module_; }
  // Reads the gauge table; the runner calls it once, guarded, before any check.
  void find_gauges();

  PanelHost& host() { return host_; }
  const PanelHost& host() const { return host_; }
  const PeImage& image() const { return image_; }
  const CheckSettings& settings() const { return settings_; }
  GAUGEHDR* gauge(size_t index) const { return index < gauges_.size() ? gauges_[index] : nullptr; }
  // The table's entries up to its end, gaps included, as find_gauges read them.
  size_t table_length() const { return gauges_.size(); }
  // The table indexes a run has gauge rows for: the table's entries and any
  // index past them that the expectations name (a MISSING row of its own).
  size_t gauge_rows() const;
  // The first gauge header the table holds, or null.
  GAUGEHDR* first_gauge() const;

 private:
  PanelHost& host_;
  CheckSettings settings_;
  LoadedModule& module_;
  PeImage image_;
  std::vector<GAUGEHDR*> gauges_;
};

// What a check reads, which says where it can run.
enum class CheckReads {
  LoadedModule,  // the loaded module (and may run its code): with the module loaded, in a child process
  FileOnly,      // the module's file alone: in the validating process, whether or not the module loads
};

// A row of the registry, written with designated initializers.
struct Check {
  const char* id;
  CheckScope scope;
  const char* applies_to;  // for --list: "module", "each gauge", ...
  const char* description;
  // gauge: the table index, for a gauge-scope check; 0 otherwise.
  Outcome (*run)(CheckContext& context, size_t gauge);
  // Whether a gauge-scope check has anything to look at in that gauge; null
  // means every gauge the table holds (where the table's entry is no gauge
  // header the check is SKIPPED). A check that does not apply gives no row.
  bool (*applies)(const CheckContext& context, size_t gauge) = nullptr;
  CheckReads reads = CheckReads::LoadedModule;
  // The check's own verdict names the forbidden service slots the module
  // called, so the runner adds none of those to it.
  bool tells_forbidden_slots = false;
};

// Every check, in report order.
std::span<const Check> checks();
// The check of that id, or null.
const Check* find_check(std::string_view id);

// A count with its noun in the right number: "1 element", "3 elements".
inline std::string counted(size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Problems in a verdict's words, every distinct problem named in the order
// found. Only repeats of one problem are folded: problems that differ only in
// their place (before the first ": ", a few words and a number: "record 2",
// "needle 101") are named once with their places, the first three and how
// many more.
std::string fold_problems(const std::vector<std::string>& problems);

// The problems one check found: none is a PASS with the passing detail, any
// a FAIL naming every one of them (fold_problems).
class Problems {
 public:
  // A problem already listed is not listed again.
  void add(std::string problem) {
    for (const std::string& p : list_) {
      if (p == problem) return;
    }
    list_.push_back(std::move(problem));
  }
  bool empty() const { return list_.empty(); }
  Outcome verdict(std::string passed_detail) const;

 private:
  std::vector<std::string> list_;
};

}  // namespace panel
