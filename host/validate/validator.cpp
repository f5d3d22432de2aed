#include "validate/validator.h"

#include <algorithm>

#include "probe/guard.h"
#include "validate/expected_gauges.h"

namespace panel {

namespace {

class Runner {
 public:
  Runner(ValidationReport& report, void (*on_result)(const CheckResult&)) : report_(report), on_result_(on_result) {}

  void add(CheckResult result) {
    if (on_result_) on_result_(result);
    report_.results.push_back(std::move(result));
  }

  // Runs one check with its faults contained: where it applies, and for a
  // gauge check where the gauge can be read.
  void run(const Check& check, CheckContext& context, size_t gauge) {
    Outcome outcome{CheckStatus::Pass, ""};
    bool applies = true;
    const GuardResult guard = guarded([&] {
      if (check.scope == CheckScope::Gauge && check.applies) {
        applies = check.applies(context, gauge);
      } else if (check.scope == CheckScope::Gauge) {
        applies = context.host().linkage()->gauges.entry[gauge] != nullptr;
        if (applies && !context.gauge(gauge)) {
          outcome = {CheckStatus::Skipped, "the gauge table's entry is no gauge header of the module"};
          return;
        }
      }
      if (applies) outcome = check.run(context, gauge);
    });
    if (guard.ok && !applies) return;
    if (!guard.ok) {
      outcome = {CheckStatus::Crashed, format("the check \"%s\" %s", check.id, guard.describe().c_str())};
    }
    std::string name;
    if (check.scope == CheckScope::Gauge) name = expected_gauges[gauge].name;
    add({check.id, name, outcome.status, outcome.detail});
  }

 private:
  ValidationReport& report_;
  void (*on_result_)(const CheckResult&);
};

bool selected(const ValidateOptions& options, const Check& check) {
  return options.only.empty() ||
         std::find(options.only.begin(), options.only.end(), check.id) != options.only.end();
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
  return format("validation: %d passed, %d failed, %d missing, %d skipped, %d crashed\n", count(CheckStatus::Pass),
                count(CheckStatus::Fail), count(CheckStatus::Missing), count(CheckStatus::Skipped),
                count(CheckStatus::Crashed));
}

std::string ValidationReport::text() const {
  std::string out;
  for (const CheckResult& r : results) out += line(r);
  return out + summary();
}

ValidationReport validate_module(const std::string& path, const ValidateOptions& options,
                                 std::span<const Check> registry, void (*on_result)(const CheckResult&)) {
  ValidationReport report;
  Runner runner(report, on_result);
  sim::World world;
  PanelHost host(world);
  std::string error;
  if (!host.load(path, &error)) {
    runner.add({"load", "", CheckStatus::Fail, path + ": " + error});
    return report;
  }
  runner.add({"load", "", CheckStatus::Pass, path});
  CheckContext context(host);
  const GuardResult found = guarded([&] { context.find_gauges(); });
  if (!found.ok) runner.add({"load", "", CheckStatus::Crashed, "reading the gauge table " + found.describe()});

  for (size_t i = 0; i < registry.size();) {
    if (registry[i].scope == CheckScope::Module) {
      if (selected(options, registry[i])) runner.run(registry[i], context, 0);
      ++i;
      continue;
    }
    // A run of gauge checks: all of them for each gauge in turn.
    size_t end = i;
    while (end < registry.size() && registry[end].scope == CheckScope::Gauge) ++end;
    for (size_t g = 0; g < GAUGE_COUNT; ++g) {
      for (size_t k = i; k < end; ++k) {
        const Check& check = registry[k];
        if (selected(options, check)) runner.run(check, context, g);
      }
    }
    i = end;
  }
  return report;
}

}  // namespace panel
