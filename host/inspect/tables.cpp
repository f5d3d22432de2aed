/*
 * Turns the contract's tokens, events and failure keys into text, and gathers how a loaded
 * module's gauges react to each failure. failure_reactions walks the failure lists of the gauges'
 * elements and folds them into one string per key; tables_text takes that map, or null, and prints
 * the tables as Markdown or as aligned columns. Both forms go through the same rows in the same
 * order but are written out separately, so a table added to one has to be added to the other too.
 */
#include "inspect/tables.h"

#include <set>
#include <vector>

#include "core/elements.h"
#include "support/format.h"
#include "core/panel_host.h"
#include "failure_keys.h"
#include "sim/events.h"
#include "sim/quantities.h"
#include "sim/tokens.h"

namespace panel::inspect {

namespace {

// FAILURE_ACTION_NONE and a value not listed here both read as "no change".
const char* action_words(uint32_t action) {
  switch (action) {
    case FAILURE_ACTION_FREEZE: return "freeze";
    case FAILURE_ACTION_ZERO: return "zero";
    case FAILURE_ACTION_NOT_DRAWN: return "not drawn";
    default: return "no change";
  }
}

// The failure keys of the vocabulary, then any other key a module names.
std::vector<veldan::FailureKey> failure_rows(const FailureReactions* reactions) {
  // Starts from a copy of the vocabulary, so the keys added below follow it, in the ascending
  // order the map yields them.
  std::vector<veldan::FailureKey> rows(std::begin(veldan::kFailureKeys), std::end(veldan::kFailureKeys));
  if (reactions) {
    for (const auto& [key, gauges] : *reactions) {
      if (!veldan::find_failure(key)) rows.push_back({key, "", "a key the host does not model"});
    }
  }
  return rows;
}

}  // namespace

FailureReactions failure_reactions(const PanelHost& host) {
  // Per key, per gauge in table order, the actions its elements take.
  std::map<uint32_t, std::vector<std::pair<std::string, std::set<uint32_t>>>> found;
  for (GAUGEHDR* g : host.module().gauges()) {
    // The order matters: g must be readable before its element_list is fetched, and the list
    // before its first entry is. A gauge that fails either test is left out without a message.
    if (!readable_memory(g, sizeof(GAUGEHDR)) || !readable_memory(g->element_list, sizeof(void*))) continue;
    const std::string name = gauge_name(g);
    for_each_element(g->element_list[0], [&](ELEMENT_HEADER* e) {
      walk_failures(e->failures, [&](const FAILURE_RECORD& f, size_t) {
        auto& gauges = found[f.key];
        // One gauge's elements are walked in a single run, so its entry for a key can only be the
        // last one, and comparing with back() is enough to keep it from getting a second.
        if (gauges.empty() || gauges.back().first != name) gauges.push_back({name, {}});
        gauges.back().second.insert(f.action);
      });
    });
  }
  FailureReactions out;
  for (const auto& [key, gauges] : found) {
    std::string text;
    for (const auto& [name, actions] : gauges) {
      std::string what;
      for (uint32_t a : actions) {
        // "No change" is dropped beside a real action: a gauge with none and freeze reads
        // "freeze", and one with none alone reads "no change".
        if (a == FAILURE_ACTION_NONE && actions.size() > 1) continue;
        what += std::string(what.empty() ? "" : ", ") + action_words(a);
      }
      text += (text.empty() ? "" : ", ") + name + " (" + what + ")";
    }
    out[key] = text;
  }
  return out;
}

namespace {

// The values a token may take, "-180 to 180".
std::string range_text(const sim::Token& t) { return number_text(t.min) + " to " + number_text(t.max); }

}  // namespace

std::string tables_text(bool markdown, const FailureReactions* reactions) {
  // Dereferences reactions without a test, so it may be called only where reactions is not null.
  auto reacting = [&](uint32_t key) -> std::string {
    const auto it = reactions->find(key);
    return it == reactions->end() ? "none" : it->second;
  };
  std::string out;
  if (markdown) {
    out += "| Token | Name | Unit | Range | Stored as |\n|---|---|---|---|---|\n";
    for (const sim::Token& t : sim::tokens()) {
      out += format("| %u | `%s` | %s | %s | %s |\n", t.id, t.name, t.unit, range_text(t).c_str(),
                    sim::storage_name(t.storage));
    }
    // The world's quantities beside them, one name one meaning: a set step names either.
    for (const sim::Quantity& q : sim::quantities()) {
      // A quantity has no number, so its first cell stays empty to keep the five columns in line.
      out += format("| | `%s` | %s | %s | a quantity of the world (set steps) |\n", q.name, q.unit,
                    sim::range_text(q).c_str());
    }
    out += "\n| Event | Name | What the host does |\n|---|---|---|\n";
    for (const sim::Event& e : sim::events()) {
      out += format("| %u | `%s` | %s |\n", e.id, veldan::event_name(e.id), e.effect);
    }
    out += reactions ? "\n| Failure key | Name | What fails | Gauges that react |\n|---|---|---|---|\n"
                     : "\n| Failure key | Name | What fails |\n|---|---|---|\n";
    for (const veldan::FailureKey& f : failure_rows(reactions)) {
      // The row is left open after its third cell. With reactions a fourth cell closes it, without
      // them the line ends there, which matches the four or three columns of the heading chosen
      // above.
      out += format("| %u | `%s` | %s |", f.key, f.name, f.what_fails);
      if (reactions) out.append(" ").append(reacting(f.key)).append(" |\n");
      else out += "\n";
    }
    return out;
  }
  out += "Tokens (--var TOKEN=VALUE, by number or name; any other token is a double), and the world's quantities "
         "that a scenario's set step names beside them:\n";
  for (const sim::Token& t : sim::tokens()) {
    out += format("  %5u  %-28s %-7s %-20s %s\n", t.id, t.name, sim::storage_name(t.storage), range_text(t).c_str(),
                  t.unit);
  }
  for (const sim::Quantity& q : sim::quantities()) {
    out += format("  %5s  %-28s %-7s %-20s %s\n", "", q.name, "world", sim::range_text(q).c_str(), q.unit);
  }
  out += "Events the host acts on (any other is recorded and ignored):\n";
  for (const sim::Event& e : sim::events()) {
    out += format("  %5u  %-33s %s\n", e.id, veldan::event_name(e.id), e.effect);
  }
  out += reactions ? "Failure keys (--failure KEY), what fails, and the gauges that react:\n"
                   : "Failure keys (--failure KEY) and what fails:\n";
  for (const veldan::FailureKey& f : failure_rows(reactions)) {
    out += format("  %5u  %-28s %s\n", f.key, f.name, f.what_fails);
    if (reactions) out += format("  %5s  %-28s %s\n", "", "", ("gauges: " + reacting(f.key)).c_str());
  }
  return out;
}

}  // namespace panel::inspect
