/*
 * Turns one word into an optional Expectations: the built-in manifest, none at all, or what a TOML
 * file says. The first thing wrong in a file ends the reading with one message, placed by file and
 * line where a line is known. Unknown keys are refused too, so a misspelt optional key is told
 * instead of being silently dropped. A file's values are gathered in a local and moved to the
 * caller at the end, so a failed read leaves the caller's value as it was. The default word comes
 * from the module's file name alone.
 */
#include "cli/expect.h"

// As the scenario reader includes it: without exceptions.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/limits.h"
#include "gauge_abi.h"

namespace panel::cli {

namespace {

// [roll_knob]: gauge = "Name", event = N, left = [...], right = [...].
template <typename At>
bool read_roll_knob(const toml::node& node, const At& at, Expectations* x, std::string* error) {
  const toml::table* t = node.as_table();
  // The comma operator stores the message first and then returns false; the refusals below use the
  // same form.
  if (!t) return *error = at(node) + "roll_knob must be a table: [roll_knob]", false;
  ExpectedRollKnob knob;
  const auto gauge = (*t)["gauge"].value<std::string>();
  const auto event = (*t)["event"].value<int64_t>();
  if (!gauge || gauge->empty()) return *error = at(node) + "a roll knob needs the name of its gauge", false;
  // The event is read as 64 bits so that the range can be checked before it is narrowed:
  // 4294967295 still fits uint32_t, while -1 and 4294967296 are refused instead of wrapping.
  if (!event || *event < 0 || *event > 0xFFFFFFFFll) return *error = at(node) + "a roll knob needs the event of its commands", false;
  knob.gauge = *gauge;
  knob.command_event = static_cast<uint32_t>(*event);
  for (const char* side : {"left", "right"}) {
    const toml::array* values = (*t)[side].as_array();
    // The first letter is enough to tell "left" from "right". Both lists must be present, but an
    // empty one passes, since only a missing or non-array value gives null here.
    std::vector<int32_t>& out = side[0] == 'l' ? knob.left : knob.right;
    if (!values) return *error = at(node) + "a roll knob needs its " + side + " commands: " + side + " = [N, ...]", false;
    for (const toml::node& v : *values) {
      const auto n = v.value<int64_t>();
      // Checked before the cast below, so 2147483648 is refused and does not turn into a negative
      // command.
      if (!n || *n < INT32_MIN || *n > INT32_MAX) return *error = at(v) + "a command is a 32-bit whole number", false;
      out.push_back(static_cast<int32_t>(*n));
    }
  }
  // Comes after the known keys, so a missing or bad one is reported before a key that does not
  // belong.
  for (const auto& [key, value] : *t) {
    const std::string k(key.str());
    if (k != "gauge" && k != "event" && k != "left" && k != "right") {
      return *error = at(value) + "a roll knob has no key \"" + k + "\" (it has gauge, event, left, right)", false;
    }
  }
  x->roll_knob = std::move(knob);
  return true;
}

}  // namespace

bool read_expectations(const std::string& what, std::optional<Expectations>* out, std::string* error) {
  if (what == "none") {
    out->reset();
    return true;
  }
  if (what == "VELDAN_GAUGE") {
    *out = project_manifest();
    return true;
  }
  // With exceptions off, parse_file returns a result that holds either a table or an error, so it
  // must be tested before the table is taken out of it.
  toml::parse_result parsed = toml::parse_file(what);
  if (!parsed) {
    const auto line = parsed.error().source().begin.line;
    *error = what + (line ? ":" + std::to_string(line) : std::string()) + ": " + std::string(parsed.error().description());
    return false;
  }
  toml::table table = std::move(parsed).table();
  Expectations x{.source = what};
  auto at = [&](const toml::node& n) { return what + ":" + std::to_string(n.source().begin.line) + ": "; };
  for (const auto& [key, value] : table) {
    if (key.str() == "export_name") {
      if (!value.is_string()) return *error = at(value) + "export_name must be a text", false;
      x.export_name = *value.value<std::string>();
    } else if (key.str() == "roll_knob") {
      if (!read_roll_knob(value, at, &x, error)) return false;
    } else if (key.str() != "gauge") {
      // "gauge" passes through this loop untouched and is read below, where its form is checked.
      return *error = at(value) + "no key \"" + std::string(key.str()) + "\" (the keys: export_name, [[gauge]], [roll_knob])", false;
    }
  }
  if (const toml::array* gauges = table["gauge"].as_array()) {
    for (const toml::node& node : *gauges) {
      const toml::table* g = node.as_table();
      if (!g) return *error = at(node) + "each [[gauge]] is a table", false;
      ExpectedGauge want;
      const auto index = (*g)["index"].value<int64_t>();
      const auto name = (*g)["name"].value<std::string>();
      // The index must stay below kMaxGauges, so the last one accepted is kMaxGauges - 1, as the
      // message says.
      if (!index || *index < 0 || *index >= static_cast<int64_t>(kMaxGauges)) {
        return *error = at(node) + "a gauge needs its index, 0 to " + std::to_string(kMaxGauges - 1), false;
      }
      if (!name || name->empty() || name->size() > kMaxGaugeName) return *error = at(node) + "a gauge needs its name", false;
      want.index = static_cast<uint32_t>(*index);
      want.name = *name;
      if (const auto w = (*g)["design_width"].value<int64_t>()) {
        if (*w <= 0 || *w > 16384) return *error = at(node) + "design_width must be 1 to 16384", false;
        want.design_width = static_cast<uint32_t>(*w);
      }
      // A missing callback key counts as false, the same as writing callback = false.
      want.has_callback = (*g)["callback"].value_or(false);
      for (const auto& [key, value] : *g) {
        const std::string k(key.str());
        if (k != "index" && k != "name" && k != "design_width" && k != "callback") {
          return *error = at(value) + "a gauge has no key \"" + k + "\" (it has index, name, design_width, callback)",
                 false;
        }
      }
      // Looked up before this gauge is added, so it can only meet an earlier entry with the same
      // index.
      if (x.at(want.index)) return *error = at(node) + "index " + std::to_string(want.index) + " given twice", false;
      x.gauges.push_back(want);
    }
  } else if (table.contains("gauge")) {
    // Reached when gauge exists but is no array, as when [gauge] is written with single brackets;
    // without this the table would be ignored.
    return *error = what + ": gauge must be a list of tables: [[gauge]]", false;
  }
  *out = std::move(x);
  return true;
}

std::string default_expectations(const std::string& module_path) {
  std::string name = std::filesystem::path(module_path).filename().string();
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char can hold for letters outside ASCII. The folder is already cut off, so
  // "C:\sim\Veldan_Gauge.DLL" becomes "veldan_gauge.dll" and matches.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "veldan_gauge.dll" ? "VELDAN_GAUGE" : "none";
}

}  // namespace panel::cli
