// The contract's vocabulary as text: the host's tokens and events, and the
// failure keys with the gauges of a module that react to each. For --help,
// for panelhost tables, and (as Markdown) for docs/reference/tables.md.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace panel {
class PanelHost;
}

namespace panel::inspect {

// Per failure key, the gauges whose failure lists name it and what each does
// then: "MyGauge (freeze)".
using FailureReactions = std::map<uint32_t, std::string>;

// Read from the failure lists of every element of every gauge the module
// loaded in host has, as far as the host can read them.
FailureReactions failure_reactions(const PanelHost& host);

// The tables; the failure keys with the gauges that react where reactions
// is given (the keys a module names that the vocabulary lacks join them).
std::string tables_text(bool markdown, const FailureReactions* reactions = nullptr);

}  // namespace panel::inspect
