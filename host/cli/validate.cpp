// panelhost validate: check a module against its contract.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/command.h"
#include "cli/expect.h"
#include "cli/session.h"
#include "cli/validate_output.h"
#include "cli/values.h"
#include "core/format.h"
#include "probe/child_runner.h"
#include "validate/validator.h"

namespace panel::cli {

namespace {

struct ValidateCliOptions {
  std::string module;
  std::vector<std::string> checks;  // ids; empty: all
  std::vector<std::string> skip;    // ids not to run
  std::string format = "text";      // text, json or junit
  std::string output;               // the file the format goes into; empty: stdout
  bool quiet = false;
  bool verbose = false;
  std::string colour = "auto";
  std::string expect;  // VELDAN_GAUGE, none or a file; empty: by the module's name
  bool list = false;
  bool in_process = false;
  double timeout = 10.0;
  int jobs = 0;
  uint32_t seed = 1;        // of the checks that draw their cases
  std::string child;        // a child's task (run by the host itself)
  std::string result_file;  // where a child says what it found
};

void print_list() {
  std::printf("%-18s %-34s %s\n", "CHECK", "APPLIES TO", "WHAT IT CHECKS");
  std::printf("%-18s %-34s %s\n", "load", "module", "the file loads as a 32-bit DLL exporting ImportTable and Linkage");
  for (const Check& c : checks()) std::printf("%-18s %-34s %s\n", c.id, c.applies_to, c.description);
}

// How results are shown as they come: the text lines (all, or with
// --quiet only those that did not pass), in colour or not, and on a
// terminal the count of checks finished so far on stderr.
struct LiveOutput {
  bool lines = true;
  bool quiet = false;
  bool colour = false;
  bool progress = false;
  bool verbose = false;  // each line with how long its check ran
  int done = 0;
};
LiveOutput live;

// Each result is printed as it comes, so that nothing is lost if the run ends early.
void print_result(const CheckResult& result) {
  ++live.done;
  const size_t total = results_expected();
  if (live.progress) {
    if (total >= static_cast<size_t>(live.done)) {
      std::fprintf(stderr, "\r\x1b[K[%d/%zu] %s", live.done, total, result.name().c_str());
    } else {
      std::fprintf(stderr, "\r\x1b[K[%d] %s", live.done, result.name().c_str());
    }
  }
  if (live.lines && !(live.quiet && result.status == CheckStatus::Pass)) {
    if (live.progress) std::fputs("\r\x1b[K", stderr);
    std::string line = result_line(result, live.colour);
    if (live.verbose) line.insert(line.size() - 1, format("  (%.3f s)", result.seconds));
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
  if (live.progress) std::fflush(stderr);
}

// The id of a check --list shows ("load" among them), or an error naming them all.
std::string known_check(const std::string& id) {
  if (id == "load" || find_check(id)) return "";
  std::string ids = "load";
  for (const Check& c : checks()) ids += std::string(", ") + c.id;
  return "no check \"" + id + "\" (the checks: " + ids + ")";
}

// Writes text into the file, or says why it cannot.
bool write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "panelhost validate: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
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
  // The expectations applied: as asked, else this project's manifest for
  // VELDAN_GAUGE.dll and none for any other module.
  const std::string expect = o.expect.empty() ? default_expectations(o.module) : o.expect;
  {
    std::optional<Expectations> expectations;
    std::string error;
    if (!read_expectations(expect, &expectations, &error)) {
      std::fprintf(stderr, "panelhost validate: --expect: %s\n", error.c_str());
      return kExitBadInput;
    }
    set_expected(std::move(expectations));
  }
  set_check_seed(o.seed);
  if (!o.child.empty()) return run_validation_child(o.module, o.child, o.result_file, o.timeout);
  // --skip: every check but those (loading always runs).
  std::vector<std::string> only;
  for (const std::string& id : o.checks) {
    if (id != "load") only.push_back(id);
  }
  if (!o.skip.empty()) {
    if (only.empty()) {
      for (const Check& c : checks()) only.push_back(c.id);
    }
    std::erase_if(only, [&](const std::string& id) { return std::find(o.skip.begin(), o.skip.end(), id) != o.skip.end(); });
    if (only.empty()) only.push_back("load");
  } else if (only.empty() && !o.checks.empty()) {
    only.push_back("load");  // --check load: loading alone
  }
  if (!o.output.empty()) {
    const std::filesystem::path parent = std::filesystem::path(o.output).parent_path();
    if (!parent.empty() && !make_folder("validate", parent.string())) return kExitFailed;
  }
  const bool to_stdout = o.output.empty() && o.format != "text";
  live.lines = !to_stdout;
  live.quiet = o.quiet;
  live.verbose = o.verbose;
  live.colour = o.colour == "always" || (o.colour == "auto" && on_terminal(1) && !std::getenv("NO_COLOR"));
  live.progress = !o.quiet && on_terminal(2);
  ValidateOptions options{.only = only, .time_limit = o.timeout, .expect = expect, .parallel = static_cast<unsigned>(o.jobs),
                          .seed = o.seed};
  if (!o.in_process) options.child_program = own_program_path();
  const ValidationReport report = validate_module(o.module, options, checks(), print_result);
  if (live.progress) std::fputs("\r\x1b[K", stderr);
  if (live.lines) {
    if (o.verbose) {
      for (CheckStatus s : {CheckStatus::Fail, CheckStatus::Crashed, CheckStatus::Timeout, CheckStatus::Missing}) {
        for (const CheckResult& r : report.results) {
          if (r.status == s) std::fputs(("  not passed: " + result_line(r, live.colour)).c_str(), stdout);
        }
      }
    }
    std::fputs(report.summary().c_str(), stdout);
  }
  std::string formatted;
  if (o.format == "json") {
    formatted = validation_json(report, o.module).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  } else if (o.format == "junit") {
    formatted = validation_junit(report, o.module);
  } else if (!o.output.empty()) {
    formatted = report.text();
  }
  if (!o.output.empty()) {
    if (!write_file(o.output, formatted)) return kExitFailed;
  } else if (to_stdout) {
    std::fputs(formatted.c_str(), stdout);
  }
  std::fflush(stdout);
  if (report.unreadable) return kExitBadInput;
  return report.passed() ? kExitOk : kExitFailed;
}

std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<ValidateCliOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)");
  command.add_option("--check", o->checks, "run only this check (repeatable; --list names them)")
      ->type_name("ID")
      ->allow_extra_args(false)
      ->check(ValueCheck{known_check, ""});
  command.add_option("--skip", o->skip, "do not run this check (repeatable; every id --list names but load)")
      ->type_name("ID")
      ->allow_extra_args(false)
      ->check(ValueCheck{
          [](std::string& id) -> std::string {
            if (id == "load") return "the check \"load\" cannot be skipped: every other check needs the module loaded";
            return known_check(id);
          },
          ""});
  command.add_option("--format", o->format, "text (default), json or junit: the report's form (schemas in the README)")
      ->type_name("FORMAT")
      ->check(one_of({"text", "json", "junit"}));
  command.add_option("--output", o->output,
                     "write the report in its --format into FILE (its folder made if missing); the text lines still "
                     "come on stdout")
      ->type_name("FILE");
  command.add_option("--expect", o->expect,
                     "what this module in particular must provide: VELDAN_GAUGE (this project's manifest, the default "
                     "for a module named VELDAN_GAUGE.dll), a manifest FILE (TOML, see the README) or none (the default "
                     "for any other module); checked by the manifest check, a MISSING row per expected gauge absent")
      ->type_name("WHAT");
  command.add_flag("--quiet", o->quiet, "print only the checks that did not pass, and the summary");
  command.add_flag("--verbose", o->verbose,
                   "each result with how long its check ran, and after them every check that did not pass again");
  command.add_option("--color", o->colour, "auto (default: on a terminal, unless NO_COLOR is set), always or never")
      ->type_name("WHEN")
      ->check(one_of({"auto", "always", "never"}));
  command.add_flag("--list", o->list, "list the checks: id, what each applies to, what it checks");
  command.add_flag("--in-process", o->in_process,
                   "run every check in this process, for debugging (a module that hangs then ends the run)");
  command.add_option("--timeout", o->timeout, "seconds each check may take (default 10)")
      ->type_name("SECONDS")
      ->check(number_in(0.0, false, 3600.0));
  command.add_option("--jobs", o->jobs, "child processes at once, the checks shared out among them (default 1)")
      ->type_name("N")
      ->check(integer_in(1, 64));
  command.add_option("--seed", o->seed,
                     "the seed of the checks that draw their cases (gps-records), 0 to 4294967295 (default 1): the "
                     "same seed draws the same cases, and a result names the seed it was found with")
      ->type_name("S")
      ->check(uint32_value());
  command.add_option("--child", o->child)->group("");
  command.add_option("--result", o->result_file)->group("");
  command.footer(
      "The checks run one after another in a child process, each with a time limit; after a check that crashed, "
      "timed out or saw the module break a rule, a new child goes on with the next. Each result is PASS, FAIL with "
      "the reason, "
      "MISSING for a gauge the manifest (--expect) expects and the module does not provide yet, SKIPPED where there is nothing to check, CRASHED for a "
      "fault inside a check (naming the call into the module and the address), or TIMEOUT for a check that did not "
      "end in time; the run goes on, and each result is printed as it comes.\n"
      "Exit status: 0 all passed, 1 a check failed, crashed or timed out, 2 a bad command line or a file that cannot "
      "be read as a module.");
  return [o] { return run_validate(*o); };
}

}  // namespace

extern const Command validate_command = {"validate", "check a module against its contract, check by check", define};

}  // namespace panel::cli
