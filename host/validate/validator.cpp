#include "validate/validator.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "probe/child_runner.h"
#include "probe/guard.h"
#include "validate/expected_gauges.h"

namespace panel {

namespace {

// One row of the report still to be decided: a check, for a gauge-scope
// check the gauge's index.
struct Row {
  const Check* check;
  size_t gauge;
};

std::string gauge_label(const Check& check, size_t gauge) {
  return check.scope == CheckScope::Gauge ? expected_gauges[gauge].name : "";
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
  if (!context.host().module().linkage()->gauges.entry[gauge]) return false;
  if (!context.gauge(gauge)) *decided = Outcome{CheckStatus::Skipped, "the gauge table's entry is no gauge header of the module"};
  return true;
}

// What the module did during a check beyond what the check itself says:
// faults of calls into it (the check is CRASHED) and calls of forbidden
// slots (the check FAILs), each naming the call.
void fold_module_faults(const Check& check, PanelHost& host, size_t faults_before, size_t crashes_before,
                        size_t violations_before, size_t element_violations_before, Outcome* outcome) {
  std::vector<std::string> lines(host.log().module_faults().begin() + static_cast<std::ptrdiff_t>(faults_before),
                                 host.log().module_faults().end());
  for (size_t k = element_violations_before; k < host.log().element_violations().size(); ++k) {
    if (outcome->detail.find(host.log().element_violations()[k]) == std::string::npos) lines.push_back(host.log().element_violations()[k]);
  }
  if (std::string_view(check.id) != "service-slots") {
    for (size_t k = violations_before; k < host.log().violations().size() && k < host.log().violation_calls().size(); ++k) {
      const std::string& where = host.log().violation_calls()[k];
      const std::string line = format("%s called slot %u, which no module may call",
                                      where.empty() ? "the module" : where.c_str(), host.log().violations()[k]);
      if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
  }
  if (lines.empty() && host.log().crashes() == crashes_before) return;
  std::string joined;
  const size_t shown = std::min<size_t>(lines.size(), 4);
  for (size_t i = 0; i < shown; ++i) joined += (i ? "; " : "") + lines[i];
  if (lines.size() > shown) joined += format("; and %u more", static_cast<unsigned>(lines.size() - shown));
  const CheckStatus was = outcome->status;
  if (host.log().crashes() > crashes_before) {
    outcome->status = CheckStatus::Crashed;
  } else if (outcome->status == CheckStatus::Pass) {
    outcome->status = CheckStatus::Fail;
  }
  if (was == CheckStatus::Pass) outcome->detail.clear();
  if (joined.empty()) return;
  // What went wrong in the module first: the check's own findings may only follow from it.
  outcome->detail = outcome->detail.empty() || outcome->status == CheckStatus::Pass ? joined : joined + "; " + outcome->detail;
}

// Runs one check here, guarded; nullopt where it does not apply.
std::optional<Outcome> run_here(const Check& check, CheckContext& context, size_t gauge) {
  PanelHost& host = context.host();
  const size_t faults = host.log().module_faults().size(), crashes = host.log().crashes(), violations = host.log().violations().size();
  const size_t element_violations = host.log().element_violations().size();
  std::optional<Outcome> decided;
  Outcome outcome{CheckStatus::Pass, ""};
  bool applied = true;
  const GuardResult guard = guarded([&] {
    applied = applies(check, context, gauge, &decided);
    if (applied && !decided) outcome = check.run(context, gauge);
  });
  if (guard.ok && !applied) return std::nullopt;
  if (decided) return decided;
  if (!guard.ok) outcome = {CheckStatus::Crashed, format("the check \"%s\" %s", check.id, guard.describe().c_str())};
  fold_module_faults(check, host, faults, crashes, violations, element_violations, &outcome);
  return outcome;
}

// The rows the registry gives for a loaded module, in report order:
// consecutive gauge checks run gauge by gauge, every one of them for the
// first gauge, then for the next.
template <typename Each>
void for_each_row(std::span<const Check> registry, const ValidateOptions& options, Each&& each) {
  for (size_t i = 0; i < registry.size();) {
    if (registry[i].scope == CheckScope::Module) {
      if (selected(options, registry[i])) each(Row{&registry[i], 0});
      ++i;
      continue;
    }
    size_t end = i;
    while (end < registry.size() && registry[end].scope == CheckScope::Gauge) ++end;
    for (size_t g = 0; g < GAUGE_COUNT; ++g) {
      for (size_t k = i; k < end; ++k) {
        if (selected(options, registry[k])) each(Row{&registry[k], g});
      }
    }
    i = end;
  }
}

class Report {
 public:
  Report(ValidationReport& report, void (*on_result)(const CheckResult&)) : report_(report), on_result_(on_result) {}
  void add(CheckResult result) {
    if (on_result_) on_result_(result);
    report_.results.push_back(std::move(result));
  }
  void add(const Row& row, const Outcome& outcome) {
    add({row.check->id, gauge_label(*row.check, row.gauge), outcome.status, outcome.detail});
  }

 private:
  ValidationReport& report_;
  void (*on_result_)(const CheckResult&);
};

// Every check in this process.
void validate_here(const std::string& path, const ValidateOptions& options, std::span<const Check> registry,
                   Report& out, ValidationReport& report) {
  sim::World world;
  PanelHost host(world);
  set_call_time_limit(options.time_limit);
  std::string error;
  if (!host.module().load(path, &error)) {
    report.unreadable = host.module().load_problem() == LoadProblem::Unreadable;
    out.add({"load", "", CheckStatus::Fail, path + ": " + error});
    if (report.unreadable) return;
    // What the file alone says is still worth saying.
    CheckContext context(host);
    for (const Check& c : registry) {
      if (c.file_only && selected(options, c)) {
        if (auto o = run_here(c, context, 0)) out.add(Row{&c, 0}, *o);
      }
    }
    return;
  }
  out.add({"load", "", CheckStatus::Pass, host.module().file().path});
  CheckContext context(host);
  const GuardResult found = guarded([&] { context.find_gauges(); });
  if (!found.ok) out.add({"load", "", CheckStatus::Crashed, "reading the gauge table " + found.describe()});
  for_each_row(registry, options, [&](const Row& row) {
    if (auto o = run_here(*row.check, context, row.gauge)) out.add(row, *o);
  });
}

// --- Children ---------------------------------------------------------------

std::string g_child_result;

void write_result(const std::string& text) {
  HANDLE h = CreateFileA(g_child_result.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
}

void child_timeout(const char* what, double seconds) {
  write_result(format("TIMEOUT\t%s did not return within %g s\n", what, seconds));
}

// Ends the child at once: whatever the module left behind (a loader lock,
// a damaged heap, its detach code) stays with it.
[[noreturn]] void end_child(int status) {
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::abort();
}

std::string one_line(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

std::optional<CheckStatus> status_named(const std::string& name) {
  for (CheckStatus s : {CheckStatus::Pass, CheckStatus::Fail, CheckStatus::Missing, CheckStatus::Skipped,
                        CheckStatus::Crashed, CheckStatus::Timeout}) {
    if (name == status_name(s)) return s;
  }
  return std::nullopt;
}

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == by) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// The last line a child printed that says something (a message of the
// module's runtime, "terminate called after throwing ...").
std::string last_words(const std::string& output) {
  std::vector<std::string> lines = split(output, '\n');
  std::string out;
  for (const std::string& l : lines) {
    std::string t = one_line(l);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty() || t.find("fixme:") != std::string::npos || t.find("err:") != std::string::npos) continue;
    out = out.empty() ? t : out + " " + t;
    if (out.size() > 300) out = out.substr(out.size() - 300);
  }
  return out;
}

// What a child's end says about the check it ran.
Outcome outcome_of(const ChildOutcome& child, double time_limit) {
  if (!child.error.empty()) return {CheckStatus::Crashed, child.error};
  const std::vector<std::string> fields = split(child.result.substr(0, child.result.find('\n')), '\t');
  if (fields.size() >= 2) {
    if (auto status = status_named(fields[0])) return {*status, fields[1]};
  }
  const std::string said = last_words(child.output);
  if (child.end == ChildOutcome::End::TimedOut) {
    return {CheckStatus::Timeout, format("the check did not end within %g s and was stopped", time_limit) +
                                      (said.empty() ? "" : " (it printed: " + said + ")")};
  }
  return {CheckStatus::Crashed, format("the check's process ended with exit code 0x%X and no result", child.exit_code) +
                                    (said.empty() ? "" : " (it printed: " + said + ")")};
}

std::vector<std::string> child_args(const std::string& path, const std::string& task, const ValidateOptions& options) {
  return {"validate", path, "--child", task, "--result", "{result}", "--timeout", format("%g", options.time_limit)};
}

// Every check of the module in a child process of its own.
void validate_in_children(const std::string& path, const ValidateOptions& options, std::span<const Check> registry,
                          Report& out, ValidationReport& report) {
  sim::World world;
  PanelHost file_host(world);
  const PeFile file = read_pe_file(path);
  if (file.kind == PeProblem::Unreadable) {
    report.unreadable = true;
    out.add({"load", "", CheckStatus::Fail, path + ": " + file.problem});
    return;
  }
  // The probe loads the module, reads the gauge table and says which rows there are.
  ChildOutcome probe;
  run_children({ChildJob{child_args(path, "probe", options), options.time_limit}}, 1,
               [&](size_t, const ChildOutcome& o) { probe = o; });
  std::vector<std::string> lines = split(probe.result, '\n');
  const std::vector<std::string> first = lines.empty() ? std::vector<std::string>{} : split(lines[0], '\t');
  const bool loaded = first.size() >= 3 && first[0] == "load" && first[1] == "PASS";
  if (first.size() >= 3 && first[0] == "load") {
    out.add({"load", "", status_named(first[1]).value_or(CheckStatus::Fail), first[2]});
  } else {
    const Outcome o = outcome_of(probe, options.time_limit);
    out.add({"load", "", o.status == CheckStatus::Pass ? CheckStatus::Crashed : o.status,
             "loading the module and reading its gauge table: " + o.detail});
  }

  // The file's checks here, the others each in a child, in report order.
  file_host.module().inspect(path);
  CheckContext file_context(file_host);
  struct Pending {
    Row row;
    std::optional<Outcome> outcome;  // decided without a child
    int job = -1;
  };
  std::vector<Pending> rows;
  if (loaded) {
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = split(lines[i], '\t');
      if (f.size() < 3) continue;
      const Check* check = nullptr;
      for (const Check& c : registry) {
        if (f[1] == c.id) check = &c;
      }
      if (!check || !selected(options, *check)) continue;
      Pending p{Row{check, static_cast<size_t>(std::strtoul(f[2].c_str(), nullptr, 10))}, std::nullopt};
      if (f[0] == "result" && f.size() >= 5) p.outcome = Outcome{status_named(f[3]).value_or(CheckStatus::Fail), f[4]};
      rows.push_back(p);
    }
  } else {
    for (const Check& c : registry) {
      if (c.file_only && selected(options, c)) rows.push_back({Row{&c, 0}, std::nullopt});
    }
  }
  std::vector<ChildJob> jobs;
  for (Pending& p : rows) {
    if (p.outcome || p.row.check->file_only) continue;
    p.job = static_cast<int>(jobs.size());
    const std::string task = p.row.check->scope == CheckScope::Gauge
                                 ? format("%s:%u", p.row.check->id, static_cast<unsigned>(p.row.gauge))
                                 : std::string(p.row.check->id);
    jobs.push_back({child_args(path, task, options), options.time_limit});
  }
  size_t next = 0;
  auto emit_up_to = [&](int job) {
    while (next < rows.size()) {
      Pending& p = rows[next];
      if (p.job >= 0 && p.job > job) return;
      if (p.job < 0) {
        if (!p.outcome) p.outcome = run_here(*p.row.check, file_context, p.row.gauge);
        if (p.outcome) out.add(p.row, *p.outcome);
      } else if (p.outcome) {
        out.add(p.row, *p.outcome);
      }
      ++next;
    }
  };
  run_children(jobs, options.parallel, [&](size_t index, const ChildOutcome& child) {
    for (Pending& p : rows) {
      if (p.job == static_cast<int>(index)) p.outcome = outcome_of(child, options.time_limit);
    }
    emit_up_to(static_cast<int>(index));
  });
  emit_up_to(static_cast<int>(jobs.size()));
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
                                 std::span<const Check> registry, void (*on_result)(const CheckResult&)) {
  ValidationReport report;
  Report out(report, on_result);
  if (options.child_program.empty()) {
    validate_here(path, options, registry, out, report);
  } else {
    validate_in_children(path, options, registry, out, report);
  }
  return report;
}

int run_validation_child(const std::string& path, const std::string& task, const std::string& result_file,
                         double time_limit) {
  g_child_result = result_file;
  install_guard();
  set_timeout_handler(child_timeout);
  set_call_time_limit(time_limit);
  sim::World world;
  PanelHost host(world);
  std::string error;
  if (!host.module().load(path, &error)) {
    write_result(task == "probe" ? "load\tFAIL\t" + one_line(path + ": " + error) + "\n"
                                 : "SKIPPED\tthe module does not load: " + one_line(error) + "\n");
    end_child(0);
  }
  CheckContext context(host);
  const GuardResult found = guarded([&] { context.find_gauges(); });
  if (!found.ok) {
    write_result(task == "probe" ? "load\tCRASHED\treading the gauge table " + found.describe() + "\n"
                                 : "CRASHED\treading the gauge table " + found.describe() + "\n");
    end_child(0);
  }
  if (task == "probe") {
    std::string text = "load\tPASS\t" + one_line(host.module().file().path) + "\n";
    for_each_row(checks(), {}, [&](const Row& row) {
      const Check& c = *row.check;
      std::optional<Outcome> decided;
      bool applied = true;
      const GuardResult guard = guarded([&] { applied = applies(c, context, row.gauge, &decided); });
      if (guard.ok && !applied) return;
      if (guard.ok && !decided && c.with_table) decided = run_here(c, context, row.gauge);
      if (decided) {
        text += format("result\t%s\t%u\t%s\t", c.id, static_cast<unsigned>(row.gauge), status_name(decided->status)) +
                one_line(decided->detail) + "\n";
      } else {
        text += format("row\t%s\t%u\n", c.id, static_cast<unsigned>(row.gauge));
      }
    });
    write_result(text);
    end_child(0);
  }
  const size_t colon = task.find(':');
  const Check* check = find_check(task.substr(0, colon));
  const size_t gauge = colon == std::string::npos ? 0 : std::strtoul(task.c_str() + colon + 1, nullptr, 10);
  if (!check || gauge >= GAUGE_COUNT) {
    write_result("CRASHED\tno check \"" + one_line(task) + "\"\n");
    end_child(2);
  }
  const std::optional<Outcome> outcome = run_here(*check, context, gauge);
  write_result(outcome ? std::string(status_name(outcome->status)) + "\t" + one_line(outcome->detail) + "\n"
                       : "SKIPPED\tthe check does not apply here\n");
  end_child(0);
}

}  // namespace panel
