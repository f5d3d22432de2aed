// panelhost validate: check a module against its contract.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/values.h"
#include "probe/child_runner.h"
#include "validate/validator.h"

namespace panel::cli {

namespace {

struct ValidateCliOptions {
  std::string module;
  std::vector<std::string> checks;  // ids; empty: all
  bool list = false;
  bool in_process = false;
  double timeout = 10.0;
  int jobs = 0;
  std::string child;        // a child's task (run by the host itself)
  std::string result_file;  // where a child says what it found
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
  if (!o.child.empty()) return run_validation_child(o.module, o.child, o.result_file, o.timeout);
  ValidateOptions options{.only = o.checks, .time_limit = o.timeout, .parallel = static_cast<unsigned>(o.jobs)};
  if (!o.in_process) options.child_program = own_program_path();
  const ValidationReport report = validate_module(o.module, options, checks(), print_result);
  std::fputs(report.summary().c_str(), stdout);
  if (report.unreadable) return kExitBadInput;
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
  command.add_flag("--in-process", o->in_process,
                   "run every check in this process, for debugging (a module that hangs then ends the run)");
  command.add_option("--timeout", o->timeout, "seconds each check may take (default 10)")
      ->type_name("SECONDS")
      ->check(number_in(0.0, false, 3600.0));
  command.add_option("--jobs", o->jobs, "child processes at once, the checks shared out among them (default 1)")
      ->type_name("N")
      ->check(integer_in(1, 64));
  command.add_option("--child", o->child)->group("");
  command.add_option("--result", o->result_file)->group("");
  command.footer(
      "The checks run one after another in a child process, each with a time limit; after a check that crashed, "
      "timed out or saw the module break a rule, a new child goes on with the next. Each result is PASS, FAIL with "
      "the reason, "
      "MISSING for a gauge the module does not provide yet, SKIPPED where there is nothing to check, CRASHED for a "
      "fault inside a check (naming the call into the module and the address), or TIMEOUT for a check that did not "
      "end in time; the run goes on, and each result is printed as it comes.\n"
      "Exit status: 0 all passed, 1 a check failed, crashed or timed out, 2 a bad command line or a file that cannot "
      "be read as a module.");
  return [o] { return run_validate(*o); };
}

}  // namespace

extern const Command validate_command = {"validate", "check a module against its contract, check by check", define};

}  // namespace panel::cli
