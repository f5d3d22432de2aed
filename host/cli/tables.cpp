// panelhost tables: the host's tokens and events, and the failure keys with
// the gauges of the module that react to each.
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "cli/panel_open.h"
#include "cli/session.h"
#include "inspect/tables.h"
#include "support/paths.h"

namespace panel::cli {

namespace {

struct TablesOptions {
  bool markdown = false;
  std::string module;  // empty: VELDAN_GAUGE.dll beside panelhost.exe
};

// Called when the command runs: loads the module and prints the tables.
std::function<int()> define(Arguments& command) {
  auto o = std::make_shared<TablesOptions>();
  command.add_flag("--markdown", o->markdown, "as Markdown tables (the list in docs/reference/tables.md)");
  command.add_option("--module", o->module,
                     "the module whose failure lists say which gauges react to each failure key "
                     "(default: VELDAN_GAUGE.dll beside panelhost.exe)");
  return [o] {
    Session session;
    int status = kExitOk;
    if (!session.open(o->module.empty() ? support::program_folder() + "VELDAN_GAUGE.dll" : o->module, &status)) return status;
    const inspect::FailureReactions reactions = inspect::failure_reactions(session.host);
    std::fputs(inspect::tables_text(o->markdown, &reactions).c_str(), stdout);
    return kExitOk;
  };
}

}  // namespace

extern const Command tables_command = {"tables", "list the host's tokens, events and failure keys", define};

}  // namespace panel::cli
