#include "validate/validator.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <map>
#include <optional>

#include "core/elements.h"
#include "core/limits.h"
#include "core/wall_clock.h"
#include "validate/expectations.h"
#include "probe/child_runner.h"
#include "probe/guard.h"
#include "support/child_output.h"
#include "probe/stack_check.h"
#include "validate/child_protocol.h"

namespace panel {

namespace {

// One row of the report still to be decided: a check, for a gauge-scope
// check the gauge's index.
struct Row {
  const Check* check;
  size_t gauge;
};

// The names the module gives its gauges, by table index, as this process
// read them or a child said them: one run's own.
using GaugeNames = std::map<size_t, std::string>;

void read_gauge_names(const CheckContext& context, GaugeNames& names) {
  for (size_t i = 0; i < context.table_length(); ++i) {
    const std::string quoted = context.gauge(i) ? gauge_name(context.gauge(i)) : "";
    if (quoted.size() > 2 && quoted != "\"?\"") names[i] = quoted.substr(1, quoted.size() - 2);
  }
}

// A gauge-scope row's gauge: its name in the module, else the name the
// expectations give it, else its index.
std::string gauge_label(const Check& check, size_t gauge, const GaugeNames& names, const Expectations* expected) {
  if (check.scope != CheckScope::Gauge) return "";
  if (const auto named = names.find(gauge); named != names.end() && !named->second.empty()) return named->second;
  if (expected && expected->at(gauge)) return expected->at(gauge)->name;
  return format("gauge %u", unsigned(gauge));
}

bool selected(const ValidateOptions& options, const Check& check) {
  return options.only.empty() ||
         std::find(options.only.begin(), options.only.end(), check.id) != options.only.end();
}

// Whether a gauge-scope check applies to a gauge; the outcome where it is
// decided without running (an entry that is no gauge header).
bool applies(const Check& check, CheckContext& context, size_t gauge, std::optional<Outcome>* decided) {
  if (check.scope != CheckScope::Gauge) return true;
  if (check.applies) return check.applies(context, gauge);
  if (!context.host().module().gauge(gauge)) return false;
  if (!context.gauge(gauge)) *decided = Outcome{CheckStatus::Skipped, "the gauge table's entry is no gauge header of the module"};
  return true;
}

// Marks in the host's log of the module's misdeeds, taken at a moment:
// what was given since is what happened after.
struct Misdeeds {
  size_t faults, crashes, violations, element_violations;

  static Misdeeds of(const PanelHost& host) {
    const ModuleLog& log = host.log();
    return {log.module_faults().given(), log.crashes(), log.violations().given(), log.element_violations().given()};
  }
  bool grew(const PanelHost& host) const {
    const Misdeeds now = of(host);
    return now.faults > faults || now.crashes > crashes || now.violations > violations ||
           now.element_violations > element_violations;
  }
};

// What the module did during a check beyond what the check itself says:
// faults of calls into it (the check is CRASHED) and calls of forbidden
// slots (the check FAILs), each naming the call.
void fold_module_faults(const Check& check, PanelHost& host, const Misdeeds& before, Outcome* outcome) {
  const ModuleLog& log = host.log();
  const std::span<const std::string> faults = log.module_faults().since(before.faults);
  std::vector<std::string> lines(faults.begin(), faults.end());
  if (log.module_faults().given() - before.faults > faults.size()) {
    lines.push_back(counted(log.module_faults().given() - before.faults - faults.size(), "fault", "faults") +
                    format(" past the first %u the host keeps", static_cast<unsigned>(ModuleLog::kMaxFaults)));
  }
  for (const std::string& line : log.element_violations().since(before.element_violations)) {
    if (outcome->detail.find(line) == std::string::npos) lines.push_back(line);
  }
  if (!check.tells_forbidden_slots) {
    const std::span<const uint32_t> slots = log.violations().since(before.violations);
    const std::span<const std::string> calls = log.violation_calls().since(before.violations);
    for (size_t k = 0; k < slots.size() && k < calls.size(); ++k) {
      const std::string line = format("%s called slot %u, which no module may call",
                                      calls[k].empty() ? "the module" : calls[k].c_str(), slots[k]);
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
  }
  if (lines.empty() && log.crashes() == before.crashes) return;
  const std::string joined = fold_problems(lines);
  const CheckStatus was = outcome->status;
  if (log.crashes() > before.crashes) {
    outcome->status = CheckStatus::Crashed;
    // Where the first fault of a call into the module struck, unless the
    // check itself faulted.
    for (const CrashPoint& point : log.crash_points().since(before.crashes)) {
      if (outcome->fault.code || outcome->fault.address) break;
      outcome->fault = {point.code, point.address};
    }
  } else if (outcome->status == CheckStatus::Pass) {
    outcome->status = CheckStatus::Fail;
  }
  if (was == CheckStatus::Pass) outcome->detail.clear();
  if (joined.empty()) return;
  // What went wrong in the module first: the check's own findings may only follow from it.
  outcome->detail = outcome->detail.empty() || outcome->status == CheckStatus::Pass ? joined : joined + "; " + outcome->detail;
}

// Why each refused routine is refused, by its address: the words after
// "not run: " of a row that needs it.
std::map<const void*, std::string> refusals;

// One check run here, guarded.
struct RowRun {
  std::optional<Outcome> outcome;  // nullopt where the check does not apply
  bool misdeed = false;            // the module broke a rule while it ran
  double seconds = 0;
  // The module's routines whose calls faulted in the row, each once: the
  // first fault of each.
  std::vector<CrashPoint> faulted;
};

RowRun run_here(const Check& check, CheckContext& context, size_t gauge) {
  PanelHost& host = context.host();
  const Misdeeds before = Misdeeds::of(host);
  const size_t refused = g_refused_calls;
  const double started = now_seconds();
  std::optional<Outcome> decided;
  Outcome outcome{CheckStatus::Pass, ""};
  bool applied = true;
  const GuardResult guard = guarded([&] {
    applied = applies(check, context, gauge, &decided);
    if (applied && !decided) outcome = check.run(context, gauge);
  });
  RowRun run{.seconds = now_seconds() - started};
  if (guard.ok && !applied) return run;
  if (decided) {
    run.outcome = decided;
    return run;
  }
  if (!guard.ok) {
    outcome = {CheckStatus::Crashed, format("the check \"%s\" %s", check.id, guard.describe().c_str()),
               guard.kind == FaultKind::Exit ? Fault{} : Fault{guard.fault_code, guard.address}};
  }
  fold_module_faults(check, host, before, &outcome);
  if (outcome.fault.code || outcome.fault.address) outcome.fault = fault_at(outcome.fault.code, outcome.fault.address);
  run.misdeed = !guard.ok || before.grew(host);
  for (const CrashPoint& point : host.log().crash_points().since(before.crashes)) {
    const bool told = std::any_of(run.faulted.begin(), run.faulted.end(),
                                  [&](const CrashPoint& p) { return p.routine == point.routine; });
    if (point.routine && context.image().in_code(point.routine) && !told) run.faulted.push_back(point);
  }
  // A row that needed a call that faulted or did not return before is not
  // run: what it found without that call says nothing. A fault of another
  // routine it met is its own all the same.
  if (g_refused_calls > refused) {
    const auto why = refusals.find(g_last_refused);
    const std::string words =
        why == refusals.end() ? "it calls a routine that faulted or did not return before" : why->second;
    if (run.faulted.empty()) {
      outcome = {CheckStatus::Skipped, "not run: " + words};
    } else {
      outcome.detail += "; and " + words + " (not called)";
    }
  }
  run.outcome = outcome;
  return run;
}

// A routine's faulted call in words: ""MyGauge" needle 101: its value
// callback, which crashed".
std::string faulted_call(const CrashPoint& point) { return point.call + ", which " + point.ended; }
// How a row that needs a routine whose call faulted in an earlier row (in
// where, the row's name) says so, after "not run: ".
std::string needs_faulted(const std::string& faulted, const std::string& where) {
  return "it needs " + faulted + " in " + where;
}

// The rows the registry gives for a loaded module, in report order:
// consecutive gauge checks run gauge by gauge (for each of the run's gauge
// rows, CheckContext::gauge_rows), every one of them for the first gauge,
// then for the next.
template <typename Each>
void for_each_row(std::span<const Check> registry, const std::vector<std::string>& only, size_t gauges, Each&& each) {
  auto chosen = [&](const Check& c) { return only.empty() || std::find(only.begin(), only.end(), c.id) != only.end(); };
  for (size_t i = 0; i < registry.size();) {
    if (registry[i].scope == CheckScope::Module) {
      if (chosen(registry[i])) each(Row{&registry[i], 0});
      ++i;
      continue;
    }
    size_t end = i;
    while (end < registry.size() && registry[end].scope == CheckScope::Gauge) ++end;
    for (size_t g = 0; g < gauges; ++g) {
      for (size_t k = i; k < end; ++k) {
        if (chosen(registry[k])) each(Row{&registry[k], g});
      }
    }
    i = end;
  }
}

// The rows that apply to a loaded module, in report order.
std::vector<Row> applying_rows(std::span<const Check> registry, const std::vector<std::string>& only,
                               CheckContext& context) {
  std::vector<Row> rows;
  for_each_row(registry, only, context.gauge_rows(), [&](const Row& row) {
    std::optional<Outcome> decided;
    bool applied = true;
    const GuardResult guard = guarded([&] { applied = applies(*row.check, context, row.gauge, &decided); });
    if (!guard.ok || applied) rows.push_back(row);
  });
  return rows;
}

// What the options tell every check of the run.
CheckSettings settings_of(const ValidateOptions& options) {
  return {.expected = options.expectations ? &*options.expectations : nullptr, .seed = options.seed,
          .shard = options.shard};
}

// The results as they come, into the report and to the caller's on_result
// with the count of results the run gives in all (0 while unknown).
class Report {
 public:
  Report(ValidationReport& report, const ValidateOptions& options, OnResult on_result)
      : report_(report), options_(options), on_result_(on_result) {}
  void add(CheckResult result) {
    if (on_result_) on_result_(result, expected_);
    report_.results.push_back(std::move(result));
  }
  void add(const Row& row, const RowRun& run) {
    if (run.outcome) add(result(row, *run.outcome, run.seconds));
  }
  // The row's result, its gauge named as the run knows it.
  CheckResult result(const Row& row, const Outcome& outcome, double seconds) const {
    return {row.check->id, gauge_label(*row.check, row.gauge, names_, settings_of(options_).expected), outcome.status,
            outcome.detail, seconds, outcome.fault};
  }
  GaugeNames& names() { return names_; }
  // Called once the children have listed the report's rows.
  void expect(size_t results) { expected_ = results; }

 private:
  ValidationReport& report_;
  const ValidateOptions& options_;
  OnResult on_result_;
  size_t expected_ = 0;
  GaugeNames names_;
};

// The checks that read the file alone, where the module does not load.
void file_checks(std::span<const Check> registry, const ValidateOptions& options, CheckContext& context, Report& out) {
  for (const Check& c : registry) {
    if (c.reads == CheckReads::FileOnly && selected(options, c)) out.add(Row{&c, 0}, run_here(c, context, 0));
  }
}

// Every check in this process.
void validate_here(const std::string& path, const ValidateOptions& options, std::span<const Check> registry,
                   Report& out, ValidationReport& report) {
  sim::World world;
  PanelHost host(world);
  host.module().set_heap_checks(LoadedModule::HeapChecks::EveryCall);
  host.module().set_page_heap(true);
  set_call_time_limit(options.time_limit);
  std::string error;
  if (!host.module().load(path, &error)) {
    report.unreadable = host.module().load_problem() == LoadProblem::Unreadable;
    out.add({"load", "", CheckStatus::Fail, path + ": " + error});
    if (report.unreadable) return;
    // What the file alone says is still worth saying.
    CheckContext context(host, settings_of(options));
    file_checks(registry, options, context, out);
    return;
  }
  out.add({"load", "", CheckStatus::Pass, host.module().file().path});
  CheckContext context(host, settings_of(options));
  const GuardResult found = guarded([&] { context.find_gauges(); });
  if (!found.ok) out.add({"load", "", CheckStatus::Crashed, "reading the gauge table " + found.describe()});
  if (found.ok) guarded([&] { read_gauge_names(context, out.names()); });
  // A routine whose call faulted is not called again: the rows after that need it say so.
  g_refused_routines.clear();
  for_each_row(registry, options.only, context.gauge_rows(), [&](const Row& row) {
    const RowRun run = run_here(*row.check, context, row.gauge);
    out.add(row, run);
    for (const CrashPoint& point : run.faulted) {
      if (refusals.emplace(point.routine, needs_faulted(faulted_call(point), out.result(row, {}, 0).name())).second) {
        g_refused_routines.push_back(point.routine);
      }
    }
  });
  g_refused_routines.clear();
  refusals.clear();
}

// --- Children ---------------------------------------------------------------

// What a child's end says about the check it was running and left without a result.
Outcome outcome_of(const ChildOutcome& child, double time_limit) {
  if (!child.error.empty()) return {CheckStatus::Crashed, child.error};
  const std::string said = support::last_words(child.output);
  if (child.end == ChildOutcome::End::TimedOut) {
    return {CheckStatus::Timeout, format("the check did not end within %g s and was stopped", time_limit) +
                                      (said.empty() ? "" : " (it printed: " + said + ")")};
  }
  return {CheckStatus::Crashed, format("the check's process ended with exit code 0x%X and no result", child.exit_code) +
                                    (said.empty() ? "" : " (it printed: " + said + ")")};
}

// The validating side: children run the rows of the report, a new one
// taking over after the row where another stopped; the rows of the file
// alone run here; results are given in report order as they are known.
class ChildRun {
 public:
  ChildRun(const std::string& path, const ValidateOptions& options, std::span<const Check> registry, Report& out)
      : path_(path), options_(options), registry_(registry), out_(out), pool_(options.parallel ? options.parallel : 1) {}

  void run() {
    const unsigned parts = std::max(1u, options_.parallel);
    for (unsigned k = 0; k < parts; ++k) start({.part = k, .parts = parts, .only = options_.only});
    // The file is read here while the children start.
    file_host_.module().inspect(path_);
    while (pool_.next([&](size_t id, const ChildOutcome& o) { ended(id, o); },
                      [&](size_t id, std::string_view lines) { take(id, lines); })) {
    }
    if (!load_told_) told_load({CheckStatus::Crashed, "no child process said whether the module loads"});
    for (Pending& p : rows_) {
      if (!p.result && p.row.check->reads != CheckReads::FileOnly) {
        p.result = out_.result(p.row, {CheckStatus::Crashed, "no child process ran the check"}, 0);
      }
    }
    emit();
  }

 private:
  struct Pending {
    Row row;
    std::optional<CheckResult> result;
    size_t known = 0;  // the hung routines its child knew of (see Hung)
  };
  // A routine that did not return or whose call faulted: its offset in the
  // module, the row of its first time-out or fault and what a row that needs
  // it says after "not run: ". The rows after that row do without it,
  // whichever child runs them.
  struct Hung {
    uint32_t offset;
    size_t row;
    std::string what;
  };
  struct Child {
    ChildTask task;
    bool loaded = false;        // it said the module loaded
    bool load_said = false;     // it said whether
    std::optional<size_t> running;  // the row it started and has not finished
    double running_since = 0;
    size_t settled = 0;         // rows it finished
    size_t consumed = 0;        // bytes of its result file taken so far
    std::vector<size_t> told_rows;  // the row of each hung routine it was told of, the first ones
  };

  void start(ChildTask task) {
    const double limit = options_.time_limit > 0 ? options_.time_limit : 1e6;
    std::vector<std::string> args = {"validate", path_, "--child", task.encode(), "--result", "{result}", "--timeout",
                                     format("%g", options_.time_limit), "--expect",
                                     options_.expectations ? options_.expectations->source : "none", "--seed",
                                     format("%u", options_.seed)};
    if (!options_.shard.whole()) args.insert(args.end(), {"--shard", options_.shard.text()});
    for (const Hung& h : hung_) {
      args.push_back("--refuse");
      args.push_back(format("%X\t%u\t", h.offset, unsigned(h.row)) + h.what);
    }
    const size_t id = pool_.add({std::move(args), limit});
    std::vector<size_t> told_rows;
    for (const Hung& h : hung_) told_rows.push_back(h.row);
    children_[id] = Child{.task = std::move(task), .told_rows = std::move(told_rows)};
  }

  void take(size_t id, std::string_view lines) {
    Child& child = children_[id];
    child.consumed += lines.size();
    for (const ChildRecord& r : decode_records(lines)) take(child, r);
    emit();
  }

  void take(Child& child, const ChildRecord& r) {
    switch (r.kind) {
      case ChildRecord::Kind::Begin:
        break;
      case ChildRecord::Kind::Load:
        child.load_said = true;
        child.loaded = r.status == CheckStatus::Pass;
        if (!load_told_) {
          told_load({r.status, r.detail});
        } else if (!child.loaded) {
          settle_range(child, {CheckStatus::Skipped, "the module did not load again: " + r.detail});
        }
        break;
      case ChildRecord::Kind::Row:
        if (!listed_ && r.row == rows_.size()) {
          const Check* check = find_in_registry(r.check);
          if (check && r.gauge < kMaxGauges) rows_.push_back({Row{check, r.gauge}, std::nullopt});
          if (r.gauge < kMaxGauges && !r.detail.empty()) out_.names()[r.gauge] = r.detail;
        }
        break;
      case ChildRecord::Kind::Start:
        listed_ = listed_ || load_told_;
        child.running = r.row;
        child.running_since = now_seconds();
        break;
      case ChildRecord::Kind::Hung:
      case ChildRecord::Kind::Faulted:
        // The row under way takes the time-out or the fault; the rows after
        // it do without the routine: what a child that knew nothing of it
        // found there is found again.
        if (child.running && *child.running < rows_.size() && knows_all_before(child, *child.running)) {
          const size_t at = *child.running;
          const std::string where = out_.result(rows_[at].row, {}, 0).name();
          const auto offset = static_cast<uint32_t>(r.fault.address);
          const std::string what = r.kind == ChildRecord::Kind::Hung
                                       ? "it calls a routine that did not return before: " + r.detail +
                                             format(" did not return within %g s in %s", options_.time_limit, where.c_str())
                                       : needs_faulted(r.detail, where);
          const auto known = std::find_if(hung_.begin(), hung_.end(), [&](const Hung& h) { return h.offset == offset; });
          if (known == hung_.end()) {
            hung_.push_back({offset, at, what});
            for (size_t i = at + 1; i < rows_.size(); ++i) {
              if (rows_[i].result && rows_[i].known < hung_.size() && rows_[i].row.check->reads != CheckReads::FileOnly) {
                rows_[i].result.reset();
              }
            }
          } else if (at < known->row) {
            // Children side by side: the routine failed in an earlier row
            // too, told after the later one. It is the earlier row's, as a
            // run in one child has it, and every row after that one is
            // found again knowing it so (those that were run without the
            // routine name the later row).
            known->row = at;
            known->what = what;
            for (size_t i = at + 1; i < rows_.size(); ++i) {
              if (rows_[i].row.check->reads != CheckReads::FileOnly) rows_[i].result.reset();
            }
          }
        }
        break;
      case ChildRecord::Kind::Result:
        listed_ = listed_ || load_told_;
        if (r.row < rows_.size() && !rows_[r.row].result) {
          // Counted either way: the child did its part of the row.
          if (knows_all_before(child, r.row)) {
            rows_[r.row].result = out_.result(rows_[r.row].row, {r.status, r.detail, r.fault}, r.seconds);
            rows_[r.row].known = hung_.size();
          }
          ++child.settled;
        }
        if (child.running == r.row) child.running.reset();
        break;
    }
  }

  // Whether a child knew of every routine that hung in a row before this one
  // (one it was told of with a later row than it now has, told again
  // earlier, it knew of only from that later row on).
  bool knows_all_before(const Child& child, size_t row) const {
    for (size_t k = 0; k < hung_.size(); ++k) {
      const bool told = k < child.told_rows.size() && child.told_rows[k] == hung_[k].row;
      if (!told && hung_[k].row < row) return false;
    }
    return true;
  }

  // Called when the last child has ended: the rows whose results were
  // found again (after a routine hung) run in new children, a child for
  // each run of them.
  void run_rows_left() {
    if (hung_.empty() || !loaded_ || !children_.empty()) return;
    auto left = [&](size_t i) { return !rows_[i].result && rows_[i].row.check->reads != CheckReads::FileOnly; };
    for (size_t i = 0; i < rows_.size();) {
      if (!left(i)) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < rows_.size() && left(end)) ++end;
      start({.first = i, .end = end, .only = options_.only});
      i = end;
    }
  }

  void told_load(const Outcome& load) {
    load_told_ = true;
    loaded_ = load.status == CheckStatus::Pass;
    out_.add({"load", "", load.status, load.detail});
    if (!loaded_) {
      // The file's checks still say what they can.
      rows_.clear();
      for (const Check& c : registry_) {
        if (c.reads == CheckReads::FileOnly && selected(options_, c)) rows_.push_back({Row{&c, 0}, std::nullopt});
      }
      listed_ = true;
    }
  }

  const Check* find_in_registry(const std::string& id) const {
    for (const Check& c : registry_) {
      if (id == c.id) return &c;
    }
    return nullptr;
  }

  // Every unsettled row the child was to run: this outcome.
  void settle_range(const Child& child, const Outcome& outcome) {
    const auto [begin, end] = child.task.range(rows_.size());
    for (size_t i = begin; i < end; ++i) {
      if (!rows_[i].result && rows_[i].row.check->reads != CheckReads::FileOnly) {
        rows_[i].result = out_.result(rows_[i].row, outcome, 0);
      }
    }
  }

  // A child has ended: the row it died in is told, and a new child takes
  // up what is left of its rows.
  void ended(size_t id, const ChildOutcome& o) {
    Child child = children_[id];
    children_.erase(id);
    const std::string_view rest =
        o.result.size() >= child.consumed ? std::string_view(o.result).substr(child.consumed) : std::string_view();
    for (const ChildRecord& r : decode_records(rest)) take(child, r);
    listed_ = listed_ || load_told_;
    if (!child.load_said) {
      const Outcome why = outcome_of(o, options_.time_limit);
      if (!load_told_) {
        told_load({why.status, "loading the module and reading its gauge table: " + why.detail});
      } else if (loaded_) {
        settle_range(child, why);
      }
    } else if (child.loaded) {
      resume(child, o);
    }
    run_rows_left();
    emit();
  }

  void resume(Child& child, const ChildOutcome& o) {
    const auto [begin, end] = child.task.range(rows_.size());
    auto unsettled = [&](size_t i) { return !rows_[i].result && rows_[i].row.check->reads != CheckReads::FileOnly; };
    if (child.running && *child.running < rows_.size() && unsettled(*child.running)) {
      rows_[*child.running].result = out_.result(rows_[*child.running].row, outcome_of(o, options_.time_limit),
                                               now_seconds() - child.running_since);
      ++child.settled;
    }
    size_t next = begin;
    while (next < end && !unsettled(next)) ++next;
    if (next == end) return;
    if (child.settled == 0) {
      // It ended without finishing anything: the row it stopped before takes the blame.
      rows_[next].result = out_.result(rows_[next].row, outcome_of(o, options_.time_limit), 0);
      while (next < end && !unsettled(next)) ++next;
      if (next == end) return;
    }
    start({.first = next, .end = end, .only = options_.only});
  }

  // The results known, in report order, up to the first still to come; the
  // file's own checks run here as their turn comes.
  void emit() {
    if (!listed_) return;
    out_.expect(1 + rows_.size());
    while (next_ < rows_.size()) {
      Pending& p = rows_[next_];
      if (p.row.check->reads == CheckReads::FileOnly && !p.result) {
        CheckContext context(file_host_, settings_of(options_));
        const RowRun run = run_here(*p.row.check, context, p.row.gauge);
        if (run.outcome) p.result = out_.result(p.row, *run.outcome, run.seconds);
        else p.result = CheckResult{};  // does not apply: no row
      }
      if (!p.result) return;
      if (!p.result->check.empty()) out_.add(*p.result);
      ++next_;
    }
  }

  const std::string& path_;
  const ValidateOptions& options_;
  std::span<const Check> registry_;
  Report& out_;
  sim::World world_;
  PanelHost file_host_{world_};
  ChildPool pool_;
  std::map<size_t, Child> children_;
  std::vector<Pending> rows_;
  // The module's routines that did not return, in the order they were met.
  std::vector<Hung> hung_;
  bool load_told_ = false, loaded_ = false, listed_ = false;
  size_t next_ = 0;
};

void validate_in_children(const std::string& path, const ValidateOptions& options, std::span<const Check> registry,
                          Report& out, ValidationReport& report) {
  const PeFile file = read_pe_file(path);
  if (file.kind == PeProblem::Unreadable) {
    report.unreadable = true;
    out.add({"load", "", CheckStatus::Fail, path + ": " + file.problem});
    return;
  }
  ChildRun(path, options, registry, out).run();
}

// The child's side: its result file, open for the length of the child, and
// the row it is running, for the time-out handler.
HANDLE g_result = INVALID_HANDLE_VALUE;
std::atomic<long> g_running_row{-1};
uintptr_t g_module_base = 0;  // where the module is loaded

void say(const ChildRecord& record) { say_line(g_result, record.encode()); }

// Called on the watchdog's thread when a call into the module overran; the
// process then ends.
void child_timeout(const char* what, double seconds) {
  const long row = g_running_row.load();
  const auto routine = reinterpret_cast<uintptr_t>(g_routine_under_way.load(std::memory_order_relaxed));
  if (row >= 0 && routine > g_module_base && g_module_base) {
    say({.kind = ChildRecord::Kind::Hung, .detail = what, .fault = {.address = routine - g_module_base}});
  }
  ChildRecord r{.kind = row < 0 ? ChildRecord::Kind::Load : ChildRecord::Kind::Result,
                .row = static_cast<size_t>(row < 0 ? 0 : row),
                .status = CheckStatus::Timeout,
                .detail = format("%s did not return within %g s", what, seconds)};
  if (row < 0) r.detail = "loading the module and reading its gauge table: " + r.detail;
  say(r);
}


}  // namespace

std::string CheckResult::name() const { return gauge.empty() ? check : check + " \"" + gauge + "\""; }

int ValidationReport::count(CheckStatus status) const {
  return static_cast<int>(
      std::count_if(results.begin(), results.end(), [&](const CheckResult& r) { return r.status == status; }));
}

const CheckResult* ValidationReport::find(const std::string& check, const std::string& gauge) const {
  for (const CheckResult& r : results) {
    if (r.check == check && r.gauge == gauge) return &r;
  }
  return nullptr;
}

std::string ValidationReport::line(const CheckResult& r) {
  return format("%-7s %-28s %s\n", status_name(r.status), r.name().c_str(), r.detail.c_str());
}

std::string ValidationReport::summary() const {
  std::string out = format("validation: %d passed, %d failed, %d missing, %d skipped, %d crashed", count(CheckStatus::Pass),
                           count(CheckStatus::Fail), count(CheckStatus::Missing), count(CheckStatus::Skipped),
                           count(CheckStatus::Crashed));
  if (count(CheckStatus::Timeout)) out += format(", %d timed out", count(CheckStatus::Timeout));
  return out + "\n";
}

std::string ValidationReport::text() const {
  std::string out;
  for (const CheckResult& r : results) out += line(r);
  return out + summary();
}

ValidationReport validate_module(const std::string& path, const ValidateOptions& options,
                                 std::span<const Check> registry, OnResult on_result) {
  ValidationReport report;
  Report out(report, options, on_result);
  if (options.child_program.empty()) {
    validate_here(path, options, registry, out, report);
  } else {
    validate_in_children(path, options, registry, out, report);
  }
  return report;
}

int run_validation_child(const std::string& path, const std::string& task_text, const std::string& result_file,
                         double time_limit, const CheckSettings& settings, const std::vector<std::string>& refused) {
  g_result = open_result_file(result_file);
  if (g_result == INVALID_HANDLE_VALUE) return 2;
  end_quietly_on_unheld_faults();
  say({.kind = ChildRecord::Kind::Begin});
  install_guard();
  set_timeout_handler(child_timeout);
  set_call_time_limit(time_limit);
  const std::optional<ChildTask> task = ChildTask::decode(task_text);
  if (!task) {
    say({.kind = ChildRecord::Kind::Load, .status = CheckStatus::Crashed, .detail = "no child task \"" + task_text + "\""});
    end_child_process(2);
  }
  sim::World world;
  PanelHost host(world);
  host.module().set_heap_checks(LoadedModule::HeapChecks::EveryCall);
  host.module().set_page_heap(true);
  std::string error;
  if (!host.module().load(path, &error)) {
    say({.kind = ChildRecord::Kind::Load, .status = CheckStatus::Fail, .detail = path + ": " + error});
    end_child_process(0);
  }
  g_module_base = reinterpret_cast<uintptr_t>(host.module().handle());
  // Each refused routine: its address here and the row after which it is
  // not called (of a routine refused twice, the first).
  std::vector<std::pair<const void*, size_t>> refused_after;
  for (const std::string& routine : refused) {
    char* end = nullptr;
    const uintptr_t offset = std::strtoul(routine.c_str(), &end, 16);
    const size_t row = *end == '\t' ? std::strtoul(end + 1, &end, 10) : 0;
    if (offset == 0 || *end != '\t') continue;
    const void* address = reinterpret_cast<const void*>(g_module_base + offset);
    if (!refusals.emplace(address, end + 1).second) continue;
    refused_after.emplace_back(address, row);
  }
  CheckContext context(host, settings);
  const GuardResult found = guarded([&] { context.find_gauges(); });
  if (!found.ok) {
    say({.kind = ChildRecord::Kind::Load, .status = CheckStatus::Crashed,
         .detail = "reading the gauge table " + found.describe()});
    end_child_process(0);
  }
  // Each row starts from the floating-point state the module was loaded
  // into: no sticky flag of one check is seen by the next.
  GaugeNames gauge_names;
  guarded([&] { read_gauge_names(context, gauge_names); });
  const FpuState fpu = read_fpu_state();
  say({.kind = ChildRecord::Kind::Load, .status = CheckStatus::Pass, .detail = host.module().file().path});
  const std::vector<Row> rows = applying_rows(checks(), task->only, context);
  for (size_t i = 0; i < rows.size(); ++i) {
    say({.kind = ChildRecord::Kind::Row, .row = i, .check = rows[i].check->id, .gauge = rows[i].gauge,
         .detail = gauge_names.count(rows[i].gauge) ? gauge_names[rows[i].gauge] : ""});
  }
  const auto [begin, end] = task->range(rows.size());
  for (size_t i = begin; i < end; ++i) {
    const Row& row = rows[i];
    if (row.check->reads == CheckReads::FileOnly) continue;  // the validating process runs those
    write_fpu_state(fpu);
    g_refused_routines.clear();
    for (const auto& [address, after] : refused_after) {
      if (i > after) g_refused_routines.push_back(address);
    }
    g_running_row = static_cast<long>(i);
    say({.kind = ChildRecord::Kind::Start, .row = i});
    const RowRun run = run_here(*row.check, context, row.gauge);
    const Outcome outcome = run.outcome.value_or(Outcome{CheckStatus::Skipped, "the check does not apply here"});
    for (const CrashPoint& point : run.faulted) {
      say({.kind = ChildRecord::Kind::Faulted, .detail = faulted_call(point),
           .fault = {.address = reinterpret_cast<uintptr_t>(point.routine) - g_module_base}});
    }
    say({.kind = ChildRecord::Kind::Result, .row = i, .status = outcome.status, .detail = outcome.detail,
         .seconds = run.seconds, .fault = outcome.fault});
    g_running_row = -1;
    // What the module broke may be broken for the rows after: a new child takes them.
    if (run.misdeed) end_child_process(0);
  }
  end_child_process(0);
}

}  // namespace panel
