// panelhost validate: check a module against its contract.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "validate/validator.h"

namespace panel::cli {

namespace {

struct ValidateCliOptions {
  std::string module;
  std::vector<std::string> checks;  // ids; empty: all
  bool list = false;
};

void print_list() {
  std::printf("%-18s %-34s %s\n", "CHECK", "APPLIES TO", "WHAT IT CHECKS");
  std::printf("%-18s %-34s %s\n", "load", "module", "the file loads as a 32-bit DLL exporting ImportTable and Linkage");
  for (const Check& c : checks()) std::printf("%-18s %-34s %s\n", c.id, c.applies_to, c.description);
}

// Each result is printed as it comes, so that nothing is lost if the run ends early.
void print_result(const CheckResult& result) {
  std::fputs(ValidationReport::line(result).c_str(), stdout);
  std::fflush(stdout);
}

int run_validate(const ValidateCliOptions& o) {
  if (o.list) {
    print_list();
    return kExitOk;
  }
  if (o.module.empty()) {
    std::fprintf(stderr, "panelhost validate: MODULE is required (see panelhost validate --help)\n");
    return kExitBadInput;
  }
  const ValidationReport report = validate_module(o.module, {.only = o.checks}, checks(), print_result);
  std::fputs(report.summary().c_str(), stdout);
  const CheckResult* load = report.find("load");
  if (load && load->status == CheckStatus::Fail) return kExitBadInput;
  return report.passed() ? kExitOk : kExitFailed;
}

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<ValidateCliOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)");
  command.add_option("--check", o->checks, "run only this check (repeatable; --list names them)")
      ->type_name("ID")
      ->check(CLI::Validator(
          [](std::string& id) -> std::string {
            if (find_check(id)) return "";
            std::string ids;
            for (const Check& c : checks()) ids += std::string(ids.empty() ? "" : ", ") + c.id;
            return "no check \"" + id + "\" (the checks: " + ids + ")";
          },
          ""));
  command.add_flag("--list", o->list, "list the checks: id, what each applies to, what it checks");
  command.footer(
      "Each result is PASS, FAIL with the reason, MISSING for a gauge the module does not provide yet, "
      "SKIPPED where there is nothing to check, or CRASHED for a fault inside a check (the run goes on).\n"
      "Exit status: 0 all passed, 1 a check failed or crashed, 2 a bad command line or a module that cannot be loaded.");
  return [o] { return run_validate(*o); };
}

}  // namespace

extern const Command validate_command = {"validate", "check a module against its contract, check by check", define};

}  // namespace panel::cli
