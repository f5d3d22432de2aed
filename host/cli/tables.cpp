// panelhost tables: the host's tokens and events.
#include "cli/tables.h"

#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "core/format.h"
#include "sim/events.h"
#include "sim/tokens.h"

namespace panel::cli {

namespace {

struct TablesOptions {
  bool markdown = false;
};

std::function<int()> define(CLI::App& command) {
  auto o = std::make_shared<TablesOptions>();
  command.add_flag("--markdown", o->markdown, "as Markdown tables (the README's list)");
  return [o] {
    std::fputs(tables_text(o->markdown).c_str(), stdout);
    return kExitOk;
  };
}

}  // namespace

std::string tables_text(bool markdown) {
  std::string out;
  if (markdown) {
    out += "| Token | Name | Unit | Stored as |\n|---|---|---|---|\n";
    for (const sim::Token& t : sim::tokens()) {
      out += format("| %u | `%s` | %s | %s |\n", t.id, t.name, t.unit, sim::storage_name(t.storage));
    }
    out += "\n| Event | Name | What the host does |\n|---|---|---|\n";
    for (const sim::Event& e : sim::events()) out += format("| %u | `%s` | %s |\n", e.id, e.name, e.effect);
    return out;
  }
  out += "Tokens (--var TOKEN=VALUE, by number or name; any other token is a double):\n";
  for (const sim::Token& t : sim::tokens()) {
    out += format("  %5u  %-28s %-7s %s\n", t.id, t.name, sim::storage_name(t.storage), t.unit);
  }
  out += "Events the host acts on (any other is recorded and ignored):\n";
  for (const sim::Event& e : sim::events()) out += format("  %5u  %-28s %s\n", e.id, e.name, e.effect);
  return out;
}

extern const Command tables_command = {"tables", "list the host's tokens and events", define};

}  // namespace panel::cli
