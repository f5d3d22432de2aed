// The command line: every command of commands.def under one CLI11 app. The
// one file that includes CLI11: the commands declare what they take through
// the face of cli/arguments.h, made here.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/values.h"
#include "support/format.h"
#include "gauge_abi.h"
#include "core/limits.h"
#include "inspect/tables.h"
#include "probe/guard.h"
#include "probe/page_heap.h"

namespace panel::cli {

// commands.def is read twice in this file: here each of its lines becomes an extern declaration,
// and at kCommands an address in the table. A command named there but defined nowhere is found out
// only when the program is linked.
#define PANELHOST_COMMAND(name) extern const Command name##_command;
#include "cli/commands.def"
#undef PANELHOST_COMMAND

namespace {

// The library calls refuse with the text by reference and takes an empty answer as accepted, which
// is the convention ValueCheck already follows, so no adapter is needed.
CLI::Validator validator(ValueCheck check) { return CLI::Validator(std::move(check.refuse), check.description); }

// The usage lines of a command that gives its own forms.
class FormsFormatter : public CLI::Formatter {
 public:
  // A command with forms of its own swaps the formatter it shares with the app for this one, so
  // the column width that run() sets has to be set here again.
  explicit FormsFormatter(std::vector<std::string> forms) : forms_(std::move(forms)) { column_width(32); }
  std::string make_usage(const CLI::App*, std::string name) const override {
    std::string lines;
    // Only the first form carries "Usage: "; the others get seven spaces, the same width, so that
    // the forms line up under each other.
    for (const std::string& form : forms_) lines += (lines.empty() ? "Usage: " : "       ") + name + " " + form + "\n";
    return lines;
  }

 private:
  std::vector<std::string> forms_;
};

}  // namespace

// Like the calls below it, this forwards to the library and returns the wrapper, not the library's
// pointer, so a chain of calls never needs CLI11's own types.
Option* Option::type_name(const std::string& name) {
  option_->type_name(name);
  return this;
}

Option* Option::check(ValueCheck check) {
  option_->check(validator(std::move(check)));
  return this;
}

Option* Option::transform(ValueCheck check) {
  option_->transform(validator(std::move(check)));
  return this;
}

Option* Option::required() {
  option_->required();
  return this;
}

Option* Option::allow_extra_args(bool allow) {
  option_->allow_extra_args(allow);
  return this;
}

Option* Option::group(const std::string& name) {
  option_->group(name);
  return this;
}

// Defined here because the body needs CLI11. The library keeps a reference to into and writes it
// while parsing, so into must outlive app.parse; the commands see to that with a shared options
// struct held by the function they return.
template <typename T>
Option* Arguments::add_option(const std::string& names, T& into, const std::string& help) {
  return keep(app_.add_option(names, into, help));
}

// The types a command can bind. An option of another type compiles in the command's file but does
// not link until it has a line here and its extern twin in arguments.h.
template Option* Arguments::add_option(const std::string&, std::string&, const std::string&);
template Option* Arguments::add_option(const std::string&, int&, const std::string&);
template Option* Arguments::add_option(const std::string&, double&, const std::string&);
template Option* Arguments::add_option(const std::string&, uint32_t&, const std::string&);
template Option* Arguments::add_option(const std::string&, std::vector<std::string>&, const std::string&);
template Option* Arguments::add_option(const std::string&, std::vector<uint32_t>&, const std::string&);

Option* Arguments::add_flag(const std::string& names, bool& into, const std::string& help) {
  return keep(app_.add_flag(names, into, help));
}

void Arguments::footer(const std::string& text) { app_.footer(text); }
void Arguments::usage(const std::vector<std::string>& forms) { app_.formatter(std::make_shared<FormsFormatter>(forms)); }
std::string Arguments::get_footer() const { return app_.get_footer(); }
bool Arguments::has_option(const std::string& name) const { return app_.get_option_no_throw(name) != nullptr; }

// The returned pointer is to an element of options_, and a deque leaves its elements in place as
// it grows at the end; a vector would move them and leave earlier pointers dangling.
Option* Arguments::keep(CLI::Option* option) { return &options_.emplace_back(option); }

namespace {

// The order of commands.def is the order of the sub-commands in --help and of the names listed
// when a command is not known.
const Command* const kCommands[] = {
#define PANELHOST_COMMAND(name) &name##_command,
#include "cli/commands.def"
#undef PANELHOST_COMMAND
};

}  // namespace

// Declares the root options and every command, refuses an unknown first word, parses, then runs
// the one command that was named. Nothing of a command runs before the whole line has been
// accepted.
int run(int argc, const char* const* argv) {
  CLI::App app("panelhost: loads a gauge module the way the simulator does, validates it and runs its gauges.",
               "panelhost");
  app.require_subcommand(1);
  app.allow_windows_style_options(false);  // a path may start with a slash
  // Lets a root option stand after the command, as in "panelhost click --timeout 5". Sub-commands
  // copy this setting from the app when they are added, so it must come before the loop over
  // kCommands.
  app.fallthrough();
  double time_limit = 10.0;
  Arguments root(app);
  root.add_option("--timeout", time_limit,
                 "seconds any one call into the module may take before the run is stopped (default 10; "
                 "for validate, each check's limit)")
      ->type_name("SECONDS")
      ->check(number_in(0.0, false, 3600.0));
  bool page_heap = false;
  root.add_flag("--page-heap", page_heap,
                "route the module's heap calls to a guarded allocator: an overrun, a write before a block or a use "
                "after free is named with its block, and the blocks it never freed are told at its unloading "
                "(validate always does)");
  app.set_version_flag("--version",
                       format("panelhost %s: loads, runs and validates gauge modules of linkage version 0x%X "
                              "(gauge headers of version %u, a gauge table of up to %u gauges)",
                              PANELHOST_VERSION, LINKAGE_VERSION, GAUGE_HEADER_VERSION, unsigned(kMaxGauges)),
                       "print panelhost's version and the gauge interface it speaks");
  app.get_formatter()->column_width(32);
  std::vector<std::pair<CLI::App*, std::function<int()>>> commands;
  // Arguments can be neither copied nor moved, and the Option pointers handed out point into it,
  // so each is built in place in a deque and kept until run() returns.
  std::deque<Arguments> declared;
  for (const Command* c : kCommands) {
    CLI::App* sub = app.add_subcommand(c->name, c->summary);
    // define runs for every command at every start, before anything is parsed: it may only declare
    // options and return the function to run later.
    commands.emplace_back(sub, c->define(declared.emplace_back(*sub)));
    // A command that declares its own --timeout explains it itself. The others take the root's,
    // which their own --help would not list, so a line on it is added after their footer.
    if (!sub->get_option_no_throw("--timeout")) {
      const std::string footer = sub->get_footer();
      sub->footer((footer.empty() ? "" : footer + "\n") +
                  "--timeout SECONDS: the longest any one call into the module may take before the command stops "
                  "with its name (default 10).");
    }
  }
  // Set after the loop because a sub-command copies the app's footer when it is added; set
  // earlier, this text would also end up in the --help of the commands.
  app.footer("Run 'panelhost COMMAND --help' for a command's arguments and options. A module with a flight map\n"
             "flies a sample flight plan in every running command.\n\n" +
             inspect::tables_text(false));
  // Looks at the first word only where it is no option, so "panelhost --timeout 5 nosuch" is left
  // to the library. An empty first word counts as an unknown command.
  if (argc >= 2 && argv[1][0] != '-') {
    bool known = false;
    std::string names;
    for (const Command* c : kCommands) {
      known = known || argv[1] == std::string(c->name);
      names += std::string(names.empty() ? "" : ", ") + c->name;
    }
    if (!known) {
      std::fprintf(stderr, "panelhost: no command \"%s\" (the commands: %s; see panelhost --help)\n", argv[1],
                   names.c_str());
      return kExitBadInput;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The library reports --help and --version as parse errors with the exit code for success;
    // app.exit prints their text and gives 0.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
    std::string where = "panelhost";
    for (const auto& [sub, run_command] : commands) {
      // A command already reached is added to the name, so the hint reads "see panelhost click
      // --help" and not the general help.
      if (sub->parsed()) where += std::string(" ") + sub->get_name();
    }
    // An unknown option before any command is named, not taken for a
    // missing command.
    const std::vector<std::string> left = app.remaining();
    if (where == "panelhost" && !left.empty() && left.front().starts_with('-')) {
      std::fprintf(stderr, "panelhost: no option \"%s\" (see panelhost --help)\n", left.front().c_str());
      return kExitBadInput;
    }
    std::fprintf(stderr, "%s: %s (see %s --help)\n", where.c_str(), e.what(), where.c_str());
    return kExitBadInput;
  }
  set_call_time_limit(time_limit);
  if (page_heap) page_heap::enable();
  for (const auto& [sub, run_command] : commands) {
    if (!sub->parsed()) continue;
    // A fault in the host's own code (reading records that are not what
    // they claim) ends the command with a word, not with the process.
    int status = kExitFailed;
    // status is written only when the command returns, so after a fault the message below and
    // kExitFailed take its place.
    const GuardResult run = guarded([&] { status = run_command(); });
    if (run.ok) return status;
    // What the command had printed so far goes out before the message on stderr.
    std::fflush(stdout);
    std::fprintf(stderr, "panelhost %s: the host stopped on what the module gave it: %s\n", sub->get_name().c_str(),
                 run.describe().c_str());
    return kExitFailed;
  }
  // Not reached in practice: require_subcommand(1) makes a line without a command a parse error
  // above.
  return kExitBadInput;
}

}  // namespace panel::cli
