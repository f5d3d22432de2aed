// panelhost validate: check a module against its contract.
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "cli/command.h"
#include "cli/expect.h"
#include "cli/panel_check.h"
#include "cli/session.h"
#include "cli/values.h"
#include "support/format.h"
#include "probe/child_runner.h"
#include "results/validate_output.h"
#include "support/files.h"
#include "support/paths.h"
#include "validate/fuzz.h"
#include "validate/validator.h"

namespace panel::cli {

using results::fuzz_json;
using results::fuzz_junit;
using results::fuzz_replay;
using results::fuzz_text;
using results::result_line;
using results::validation_json;
using results::validation_junit;

namespace {

// Whether the program's standard output (1) or error (2) is a terminal: the
// console itself, or, run through cmake/wine-run.sh, the terminal the
// wrapper's own was (it says so in VELDAN_TERMINAL, "1", "2" or "12").
bool on_terminal(int stream) {
  // When the variable is set it decides alone and _isatty is not asked. With "2", stream 1 looks
  // for '1' and gets false, while stream 2 looks for '2' and gets true; set to neither digit, both
  // streams count as no terminal.
  if (const char* said = std::getenv("VELDAN_TERMINAL")) {
    return std::strchr(said, static_cast<char>('0' + stream)) != nullptr;
  }
  return _isatty(stream) != 0;
}

// What the command line said, filled through the references define hands out and read by
// run_validate. The numbers that may be left out stay text, because an empty string tells "not
// given" from a real value: --fuzz-case 0 is a valid case, and a missing --seed means 1 for the
// checks but a fresh seed for the fuzz.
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
  std::string panel;   // a panel file to check as a whole, in place of the module's checks
  bool list = false;
  bool in_process = false;
  double timeout = 10.0;
  // 0 stands for "not given", as --jobs itself accepts only 1 to 64; it is passed on as it is in
  // the options' parallel field.
  int jobs = 0;
  std::string child;        // a child's task (run by the host itself)
  std::string result_file;  // where a child says what it found
  std::string fuzz;         // --fuzz N: the number of cases; empty: the checks
  std::string seed;         // --seed S: of the checks that draw their cases (else 1) and of the fuzz (else a fresh one)
  std::string fuzz_case;    // --fuzz-case K: that case alone
  std::string fuzz_child;   // a fuzz child's task
  std::string shard;        // --shard K/N: the K-th of N shares of the fuzz's cases, or of gps-records' trials
  std::vector<std::string> refused;  // a child's routines not to call: "OFFSET<tab>WHAT" each
};

// The cases done so far, on a terminal's stderr.
void print_fuzz_progress(uint64_t done, uint64_t total) {
  // The carriage return and the erase sequence make each count overwrite the one before. No
  // newline is written, so run_fuzz has to wipe the last count before it prints anything else.
  std::fprintf(stderr, "\r\x1b[K[%llu/%llu cases]", static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(total));
  std::fflush(stderr);
}

// The report in its --format: into --output, else on stdout where the text
// lines are not; the exit status.
int deliver(const ValidateCliOptions& o, const std::string& formatted, bool unreadable, bool passed) {
  // A given --output is written for every format, text included. If that write fails the status is
  // kExitFailed at once, whatever the module's own result was. Without --output only json and
  // junit are printed here, because the callers have already printed the text form themselves.
  if (!o.output.empty()) {
    std::string reason;
    if (!support::write_file(o.output, formatted, &reason)) {
      std::fprintf(stderr, "panelhost validate: cannot write %s: %s\n", o.output.c_str(), reason.c_str());
      return kExitFailed;
    }
  } else if (o.format != "text") {
    std::fputs(formatted.c_str(), stdout);
  }
  std::fflush(stdout);
  // An unreadable module outranks the pass flag, so a script can tell bad input from a module that
  // failed.
  if (unreadable) return kExitBadInput;
  return passed ? kExitOk : kExitFailed;
}

// validate --fuzz: the seed first, then what the fuzz found, per callback.
int run_fuzz(const ValidateCliOptions& o, const std::string& expect, Shard shard) {
  // Prints the reason and gives back the status for bad input, so that each refusal below is a
  // single return.
  auto refuse = [](const char* why) {
    std::fprintf(stderr, "panelhost validate: %s\n", why);
    return kExitBadInput;
  };
  if (o.list || o.in_process || !o.checks.empty() || !o.skip.empty()) {
    return refuse("--fuzz runs the fuzz alone: it takes no --list, --in-process, --check or --skip");
  }
  FuzzOptions options{.time_limit = o.timeout, .parallel = static_cast<unsigned>(o.jobs), .expect = expect};
  // The results of the parses here are not looked at: the checks define attaches to --fuzz, --seed
  // and --fuzz-case have already turned away any text these functions would refuse.
  parse_uint64(o.fuzz, &options.cases);
  if (o.seed.empty()) {
    options.seed = fresh_seed();
  } else {
    parse_uint64(o.seed, &options.seed);
  }
  // Without --seed a fresh one was just drawn, and case K of that run would be a different case
  // each time.
  if (!o.fuzz_case.empty() && o.seed.empty()) {
    return refuse("--fuzz-case: a case is of a run of one seed: give its --seed too");
  }
  if (!shard.whole() && o.seed.empty()) return refuse("--shard: the shards of a run share its seed: give --seed too");
  // Every share must get a case: 4 shards of 3 cases are refused, 4 shards of 4 are accepted. The
  // message built by format is a temporary that lives until the return statement ends, so refuse
  // can still read it.
  if (options.cases < shard.count) {
    return refuse(format("--shard: %u shards of %s: give --fuzz %u or more, each shard a case at least", shard.count,
                         counted(static_cast<long long>(options.cases), "case").c_str(), shard.count)
                      .c_str());
  }
  options.shard = shard;
  if (!o.fuzz_case.empty()) {
    uint64_t k = 0;
    parse_uint64(o.fuzz_case, &k);
    // Cases count from 0: with --fuzz 100 the valid ones are 0 to 99. This has to be tested here,
    // since the option's own check sees K without knowing N.
    if (k >= options.cases) return refuse("--fuzz-case: the case must be one of the run's, below its --fuzz count");
    options.only_case = k;
  }
  // True when the json or junit report itself goes to stdout; no text line may then be printed
  // there, or the output would no longer parse.
  const bool to_stdout = o.output.empty() && o.format != "text";
  // A report holding only the run's settings, with no findings yet, so that fuzz_replay can give
  // the replay command before the first case has run.
  FuzzReport shown{.seed = options.seed, .cases = options.cases, .shard = options.shard, .time_limit = options.time_limit};
  if (!to_stdout) {
    // The share is the half-open range from first to end, so the last case shown is end - 1: an
    // end of 5 is shown as case 4. An end of 0 is kept at 0, as subtracting would wrap the
    // unsigned value.
    const auto [first, end] = shard_cases(options.cases, options.shard);
    std::printf("fuzz: %s, %s, seed 0x%llX\nreplay: %s\n", o.module.c_str(),
                options.only_case ? format("case %llu", static_cast<unsigned long long>(*options.only_case)).c_str()
                : !options.shard.whole()
                    ? format("%llu cases, shard %u of %u: cases %llu to %llu", static_cast<unsigned long long>(options.cases),
                             options.shard.index, options.shard.count, static_cast<unsigned long long>(first),
                             static_cast<unsigned long long>(end ? end - 1 : 0))
                          .c_str()
                    : format("%llu cases", static_cast<unsigned long long>(options.cases)).c_str(),
                static_cast<unsigned long long>(options.seed), fuzz_replay(shown, o.module, options.only_case).c_str());
    // Flushed before the fuzz starts, so that the seed and the replay command are already out if
    // the run is cut short.
    std::fflush(stdout);
  }
  const bool progress = !o.quiet && on_terminal(2);
  const FuzzReport report = fuzz_module(o.module, options, progress ? print_fuzz_progress : nullptr);
  // Clears the last progress count, which would otherwise stay in front of the findings.
  if (progress) std::fputs("\r\x1b[K", stderr);
  if (!to_stdout) std::fputs(fuzz_text(report, o.module, o.quiet).c_str(), stdout);
  std::string formatted;
  if (o.format == "json") {
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the library's default is to throw, which would lose the whole report over one odd string
    // from a module.
    formatted = fuzz_json(report, o.module).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  } else if (o.format == "junit") {
    formatted = fuzz_junit(report, o.module);
  } else if (!o.output.empty()) {
    // The file's text is made without the --quiet argument that the stdout text gets above.
    formatted = fuzz_text(report, o.module);
  }
  return deliver(o, formatted, report.unreadable, report.clean());
}

void print_list() {
  std::printf("%-18s %-34s %s\n", "CHECK", "APPLIES TO", "WHAT IT CHECKS");
  // Loading is not an entry of checks(), so its row is written by hand; known_check and the
  // --check and --skip handling in run_validate treat "load" apart for the same reason.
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
// print_result is handed only a result and a total, so its settings and its running count are kept
// here. run_validate must fill them in before it calls validate_module.
LiveOutput live;

// Each result is printed as it comes, so that nothing is lost if the run ends early.
void print_result(const CheckResult& result, size_t total) {
  // Counted before any filtering, so that passes hidden by --quiet still move the count on.
  ++live.done;
  if (live.progress) {
    // The total is shown only while it is not below the count: the 3rd of 10 gives "[3/10]", but
    // an 11th result against a total of 10 gives just "[11]".
    if (total >= static_cast<size_t>(live.done)) {
      std::fprintf(stderr, "\r\x1b[K[%d/%zu] %s", live.done, total, result.name().c_str());
    } else {
      std::fprintf(stderr, "\r\x1b[K[%d] %s", live.done, result.name().c_str());
    }
  }
  if (live.lines && !(live.quiet && result.status == CheckStatus::Pass)) {
    // stdout and stderr may share one terminal, so the count is erased before the result is
    // written over it; it appears again with the next result.
    if (live.progress) std::fputs("\r\x1b[K", stderr);
    std::string line = result_line(result, live.colour);
    // The time goes in before the line's last character, the newline that ends it. The line must
    // not be empty, since size() - 1 would then wrap round and insert would throw.
    if (live.verbose) line.insert(line.size() - 1, format("  (%.3f s)", result.seconds));
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
  if (live.progress) std::fflush(stderr);
}

// The id of a check --list shows ("load" among them), or an error naming them all.
std::string known_check(const std::string& id) {
  // An empty string is how a ValueCheck says the value is accepted; any other string is the error
  // shown to the user.
  if (id == "load" || find_check(id)) return "";
  std::string ids = "load";
  for (const Check& c : checks()) ids += std::string(", ") + c.id;
  return "no check \"" + id + "\" (the checks: " + ids + ")";
}

// The order of the branches matters. --list and --panel come first because they need no MODULE;
// the expectations, seed and shard are read next because child processes use them too; the child
// tasks return before the output folder is made; the fuzz and the checks come last. The value
// returned is the process's exit status.
int run_validate(const ValidateCliOptions& o) {
  if (o.list) {
    print_list();
    return kExitOk;
  }
  if (!o.panel.empty()) {
    if (!o.shard.empty()) {
      std::fprintf(stderr, "panelhost validate: --shard shares out a module's fuzz or gps-records trials, not a --panel's check\n");
      return kExitBadInput;
    }
    return run_panel_check(o.panel, o.module);
  }
  if (o.module.empty()) {
    std::fprintf(stderr, "panelhost validate: MODULE is required (see panelhost validate --help)\n");
    return kExitBadInput;
  }
  // The expectations applied: as asked, else this project's manifest for
  // VELDAN_GAUGE.dll and none for any other module.
  const std::string expect = o.expect.empty() ? default_expectations(o.module) : o.expect;
  std::optional<Expectations> expectations;
  {
    // Read before any branch that runs the module, so a bad manifest ends the run as bad input
    // first. The fuzz is given the name in expect, not the parsed form.
    std::string error;
    if (!read_expectations(expect, &expectations, &error)) {
      std::fprintf(stderr, "panelhost validate: --expect: %s\n", error.c_str());
      return kExitBadInput;
    }
  }
  // The checks' default seed. run_fuzz reads o.seed again for itself, because there an empty one
  // means a fresh seed and not 1.
  uint32_t seed = 1;
  if (!o.seed.empty()) parse_uint32(o.seed, &seed);
  Shard shard;  // --shard K/N, as its check let it through
  std::string why;
  if (!o.shard.empty()) read_shard(o.shard, &shard, &why);
  if (!o.child.empty()) {
    // The settings point into the local expectations, which stay alive until run_validation_child
    // returns; the pointer is null when no manifest applies.
    const CheckSettings settings{.expected = expectations ? &*expectations : nullptr, .seed = seed, .shard = shard};
    return run_validation_child(o.module, o.child, o.result_file, o.timeout, settings, o.refused);
  }
  if (!o.fuzz_child.empty()) return run_fuzz_child(o.module, o.fuzz_child, o.result_file, o.timeout);
  // Made before the run, so that a folder that cannot be created is reported at once and not after
  // a long run. A bare file name has no parent path and needs no folder.
  if (!o.output.empty()) {
    const std::filesystem::path parent = std::filesystem::path(o.output).parent_path();
    if (!parent.empty() && !make_folder("validate", parent.string())) return kExitFailed;
  }
  if (!o.fuzz.empty()) return run_fuzz(o, expect, shard);
  // Reached only when --fuzz was not given, as run_fuzz has returned otherwise.
  if (!o.fuzz_case.empty()) {
    std::fprintf(stderr, "panelhost validate: --fuzz-case belongs to a fuzz: give --fuzz N too\n");
    return kExitBadInput;
  }
  // --skip: every check but those (loading always runs).
  std::vector<std::string> only;
  // "load" is dropped from the list because it is not one of checks() and loading happens in any
  // case.
  for (const std::string& id : o.checks) {
    if (id != "load") only.push_back(id);
  }
  if (!o.skip.empty()) {
    // --skip alone starts from the full list and takes ids away. With --check A --check B --skip
    // A, the list starts as A and B and ends as B.
    if (only.empty()) {
      for (const Check& c : checks()) only.push_back(c.id);
    }
    std::erase_if(only, [&](const std::string& id) { return std::find(o.skip.begin(), o.skip.end(), id) != o.skip.end(); });
    // An empty list would stand for every check, so when all of them were skipped "load" is put in
    // to mean loading and nothing more.
    if (only.empty()) only.push_back("load");
  } else if (only.empty() && !o.checks.empty()) {
    only.push_back("load");  // --check load: loading alone
  }
  const bool to_stdout = o.output.empty() && o.format != "text";
  live.lines = !to_stdout;
  live.quiet = o.quiet;
  live.verbose = o.verbose;
  // "always" wins over NO_COLOR; "auto" needs stdout to be a terminal and NO_COLOR to be unset,
  // whatever its value. Note that colour depends on stdout and progress on stderr, so redirecting
  // one leaves the other as it was.
  live.colour = o.colour == "always" || (o.colour == "auto" && on_terminal(1) && !std::getenv("NO_COLOR"));
  live.progress = !o.quiet && on_terminal(2);
  // The expectations are moved into the options here, so the local variable must not be used after
  // this point.
  ValidateOptions options{.only = only, .time_limit = o.timeout, .expectations = std::move(expectations),
                          .parallel = static_cast<unsigned>(o.jobs),
                          .seed = seed,
                          .shard = shard};
  // Naming this same program as the child is what puts the checks in child processes; with
  // --in-process the field is left as it was and they run here.
  if (!o.in_process) options.child_program = support::program_path();
  const ValidationReport report = validate_module(o.module, options, checks(), print_result);
  if (live.progress) std::fputs("\r\x1b[K", stderr);
  if (live.lines) {
    if (o.verbose) {
      // Repeats the results that need attention, grouped by status in this order and in report
      // order within a group. Passed and skipped checks are left out.
      for (CheckStatus s : {CheckStatus::Fail, CheckStatus::Crashed, CheckStatus::Timeout, CheckStatus::Missing}) {
        for (const CheckResult& r : report.results) {
          if (r.status == s) std::fputs(("  not passed: " + result_line(r, live.colour)).c_str(), stdout);
        }
      }
    }
    // Printed under --quiet as well, which hides only the lines of passed checks.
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
  return deliver(o, formatted, report.unreadable, report.passed());
}

// The options write straight into the fields of o, which happens after this function has returned.
// The object is therefore shared: the returned function holds it and keeps it alive until the
// command has run.
std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<ValidateCliOptions>();
  command.add_option("MODULE", o->module, "the gauge module (a 32-bit DLL)");
  // Each --check takes exactly one id, so that a MODULE written after it is not swallowed as a
  // second id.
  command.add_option("--check", o->checks, "run only this check (repeatable; --list names them)")
      ->type_name("ID")
      ->allow_extra_args(false)
      ->check(ValueCheck{known_check, ""});
  command.add_option("--skip", o->skip, "do not run this check (repeatable; every id --list names but load)")
      ->type_name("ID")
      ->allow_extra_args(false)
      ->check(ValueCheck{
          // "load" is refused before known_check is asked, since known_check would accept it.
          [](std::string& id) -> std::string {
            if (id == "load") return "the check \"load\" cannot be skipped: every other check needs the module loaded";
            return known_check(id);
          },
          ""});
  command.add_option("--format", o->format, "text (default), json or junit: the report's form (schemas in host/cli/schemas; docs/reference/validate.md)")
      ->type_name("FORMAT")
      ->check(one_of({"text", "json", "junit"}));
  command.add_option("--output", o->output,
                     "write the report in its --format into FILE (its folder made if missing); the text lines still "
                     "come on stdout")
      ->type_name("FILE");
  command.add_option("--expect", o->expect,
                     "what this module in particular must provide: VELDAN_GAUGE (this project's manifest, the default "
                     "for a module named VELDAN_GAUGE.dll), a manifest FILE (TOML, see docs/reference/validate.md) or none (the default "
                     "for any other module); checked by the manifest check, a MISSING row per expected gauge absent")
      ->type_name("WHAT");
  command.add_flag("--quiet", o->quiet, "print only the checks that did not pass, and the summary");
  command.add_flag("--verbose", o->verbose,
                   "each result with how long its check ran, and after them every check that did not pass again");
  command.add_option("--color", o->colour, "auto (default: on a terminal, unless NO_COLOR is set), always or never")
      ->type_name("WHEN")
      ->check(one_of({"auto", "always", "never"}));
  command.add_option("--panel", o->panel,
                     "check a panel file as a whole in place of the module (MODULE, else the one its gauge lines name): "
                     "its lines, modules, gauges, layout and the windows its clicks open")
      ->type_name("FILE");
  command.add_flag("--list", o->list, "list the checks: id, what each applies to, what it checks");
  command.add_flag("--in-process", o->in_process,
                   "run every check in this process, for debugging (a module that hangs then ends the run)");
  // 0 is refused and 3600 accepted: the lower bound is excluded, the upper one included.
  command.add_option("--timeout", o->timeout, "seconds each check may take (default 10)")
      ->type_name("SECONDS")
      ->check(number_in(0.0, false, 3600.0));
  command.add_option("--jobs", o->jobs, "child processes at once, the checks shared out among them (default 1; the fuzz: one per processor, at most 8)")
      ->type_name("N")
      ->check(integer_in(1, 64));
  command.add_option("--fuzz", o->fuzz,
                     "instead of the checks, call every callback the records name N times in all with extreme and "
                     "random values, flags and points, and report per callback what went wrong")
      ->type_name("N")
      ->check(whole_number_in(1, 1000000000));
  // The check keeps the seed within 32 bits, so run_validate can read it with parse_uint32 and
  // run_fuzz with parse_uint64 and both get the same number.
  command.add_option("--seed", o->seed,
                     "the seed of the cases drawn, 0 to 4294967295 (decimal or 0x hex): of the checks that draw theirs "
                     "(gps-records; default 1) and of the fuzz (default a fresh one, printed first): the same seed "
                     "draws the same cases, and a result names the seed it was found with")
      ->type_name("S")
      ->check(uint32_value());
  command.add_option("--shard", o->shard,
                     "run the K-th of N equal shares of the cases drawn from the seed alone, one machine of N running "
                     "each: of the fuzz of --seed S, its cases; of the checks, gps-records' trials (the other checks "
                     "run whole). Together the N shards run every case once, and the first finding of each callback "
                     "(each gauge's first failing trial) among them is the whole run's")
      ->type_name("K/N")
      ->check(shard_value());
  // Any 64-bit number passes here; run_fuzz compares it with the count of --fuzz, which may come
  // later on the command line.
  command.add_option("--fuzz-case", o->fuzz_case, "run case K of the fuzz of --seed S alone, in a process of its own; where it finds nothing "
                    "alone, again after the cases before it in its process, as the run ran them")
      ->type_name("K")
      ->check(whole_number_in(0, UINT64_MAX));
  // This option and the three after it carry no description and no value check: they are for the
  // host when it starts itself as a child.
  command.add_option("--fuzz-child", o->fuzz_child)->group("");
  command.add_option("--child", o->child)->group("");
  command.add_option("--result", o->result_file)->group("");
  command.add_option("--refuse", o->refused)->group("");
  command.footer(
      "The checks run one after another in a child process, each with a time limit; after a check that crashed, "
      "timed out or saw the module break a rule, a new child goes on with the next. Each result is PASS, FAIL with "
      "the reason, "
      "MISSING for a gauge the manifest (--expect) expects and the module does not provide yet, SKIPPED where there is nothing to check, CRASHED for a "
      "fault inside a check (naming the call into the module and the address), or TIMEOUT for a check that did not "
      "end in time; the run goes on, and each result is printed as it comes.\n"
      "With --fuzz N the checks give way to N cases, each of which calls one callback (value, string, mouse, "
      "tooltip or gauge callback) with the tokens it reads at extreme or random values (not a number with payloads, "
      "infinities, zeros, subnormals, integer edges, huge values, random bits), a mouse function with random flags "
      "and a point in or out of its rectangle. Found per callback: crashes, hangs, contract violations, results its "
      "element cannot show, texts longer than their room, heap and stack damage; each with what it was given and "
      "the command that replays it. The seed is printed first.\n"
      "Exit status: 0 all passed (the fuzz: nothing found), 1 a check failed, crashed or timed out or an expected gauge is MISSING (the fuzz found "
      "something), 2 a bad command line or a file that cannot be read as a module.");
  // Captures the shared pointer by value, which is what keeps the options alive until they are
  // used.
  return [o] { return run_validate(*o); };
}

}  // namespace

// A const at namespace scope is local to its file by default; extern lets other files refer to
// this command.
extern const Command validate_command = {"validate", "check a module against its contract, check by check", define};

}  // namespace panel::cli
