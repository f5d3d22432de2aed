/*
 * Turns the TOML text of a scripted flight into a Scenario: read() parses it, read_all() walks the
 * table, and each step ends up with the frame at which it begins. One frame counter runs through
 * the steps in file order; a step's `at` may move it forward, and the step's reader adds the
 * frames the step takes. The readers return the first Fault they meet or nothing, and pass it up
 * unchanged to read(), which puts the source and line in front and empties the result. Values
 * outside a token's range do not stop the reading; a last pass over the finished steps turns them
 * into warnings.
 */
#include "scenario/scenario.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <tuple>

// Must stand before the include. With exceptions off, toml::parse returns a result that holds
// either the table or the error, and read() relies on testing it; with them on, a syntax error
// would be thrown past read() instead.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include "support/format.h"
#include "core/text_file.h"
#include "failure_keys.h"
#include "sim/flight_model.h"
#include "sim/tokens.h"
#include "support/near_miss.h"

namespace panel::scenario {

namespace {

// A fault at a line of the file.
struct Fault {
  // Counted from 1. A fault about something absent has no node to take a line from, so it gives
  // the line of the enclosing table, or 1 for the whole file.
  int line;
  std::string text;
};

int line_of(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

// Why a file a scenario writes would land outside the output folder (an
// absolute path, a drive, or a ".." that climbs out of it), or empty: its
// files are written only there.
std::string leaves_output_folder(const std::string& name) {
  // The callers have already refused an empty name. A colon anywhere is refused, not only after a
  // drive letter, so "a:b.png" fails as "C:/b.png" does.
  if (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) {
    return "\"" + name + "\" is not a path inside the output folder (--out): give a name, or a path below it";
  }
  // depth counts the folders entered below the output folder. "a/../b.png" goes 1, 0, 1 and
  // passes; "a/../../b.png" goes 1, 0, -1 and is refused at the second "..".
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    // The loop runs to i == size so that the last part, which no separator ends, is weighed too.
    // Both slashes separate on every platform.
    if (i < name.size() && name[i] != '/' && name[i] != '\\') continue;
    const std::string part = name.substr(start, i - start);
    start = i + 1;
    if (part == "..") {
      // Refused at the first dip below 0, not by the final count: "../out/x.png" would end above 0
      // again, yet has left the folder on its way.
      if (--depth < 0) return "\"" + name + "\" leads out of the output folder (--out): give a name, or a path below it";
    } else if (!part.empty() && part != ".") {
      // Empty parts and "." stay in the same folder, so "a//b" and "a/./b" count as "a/b" does.
      ++depth;
    }
  }
  return {};
}

// A TOML integer or float as a double; text and booleans give nothing, since value_exact does not
// convert. A null node gives nothing as well, so the result of table.get() can be passed straight
// in. TOML floats include inf and nan, which come through here: each caller sets its own limits.
std::optional<double> number(const toml::node* node) {
  if (!node) return std::nullopt;
  if (auto v = node->value_exact<int64_t>()) return static_cast<double>(*v);
  if (auto v = node->value_exact<double>()) return *v;
  return std::nullopt;
}

// Every name a set step, an expectation or a list of tokens may give: the
// tokens' and the quantities', for the name a mistyped one meant.
const std::vector<std::string>& known_names(bool with_quantities) {
  // Both lists are built once, on first use, and handed out by reference. `all` starts as a copy
  // of `tokens`, so it has to come second.
  static const std::vector<std::string> tokens = [] {
    std::vector<std::string> names;
    for (const sim::Token& t : sim::tokens()) names.push_back(t.name);
    return names;
  }();
  static const std::vector<std::string> all = [] {
    std::vector<std::string> names = tokens;
    for (const sim::Quantity& q : sim::quantities()) names.push_back(q.name);
    return names;
  }();
  return with_quantities ? all : tokens;
}

// Suggests token names only, because it answers where a quantity would not be accepted; read_set
// makes its own message from both lists.
std::string unknown_token(const std::string& name) {
  return "unknown token \"" + name + "\"" + did_you_mean(name, known_names(false));
}

// The tokens of an array, each one the host knows.
std::optional<Fault> read_tokens(const toml::node& node, const char* key, const Names& names,
                                 std::vector<uint32_t>* out) {
  // Appends to *out as it goes, so a fault halfway leaves the earlier tokens there; read() throws
  // the whole scenario away in that case. Duplicates are kept.
  const toml::array* list = node.as_array();
  if (!list) return Fault{line_of(node), std::string(key) + " must be a list of token numbers or names"};
  for (const toml::node& item : *list) {
    auto t = item.value_exact<int64_t>();
    // A name is turned into its number and then passes the same checks as a number written out.
    // token_named answers 0 for a name it does not have. Without a token_named function, a name
    // leaves t empty and meets the general fault below.
    if (auto name = item.value_exact<std::string>(); name && names.token_named) {
      if (const uint32_t id = names.token_named(*name)) t = id;
      else return Fault{line_of(item), unknown_token(*name)};
    }
    // The range is checked before the cast to 32 bits: 4294967376 would otherwise wrap round to
    // token 80.
    if (!t || *t <= 0 || *t > 0xFFFFFFFFll) {
      return Fault{line_of(item), std::string(key) + " must be a list of token numbers or names"};
    }
    // A Names without a token function accepts any number in range.
    if (names.token && !names.token(static_cast<uint32_t>(*t))) {
      return Fault{line_of(item), "unknown token " + std::to_string(*t)};
    }
    out->push_back(static_cast<uint32_t>(*t));
  }
  return std::nullopt;
}

// What a step reader is given: the step's table, the node of its action and
// the flight time the steps above reach (which it moves on by the time the
// step takes).
struct StepInput {
  // Holds references only, so it lives no longer than the call it is made for: read_step builds it
  // in the call to the step's reader, and the readers keep nothing of it.
  const toml::table& table;
  const toml::node& node;
  const std::string& action;
  int line;
  const Names& names;
  int* frame;
};

// The rules of read_tokens for a single node: a name becomes a number, then range, then whether
// the host knows it. *out is left alone on a fault. read_set recognises the last fault by its
// opening words, "unknown token ", so the two texts have to change together.
std::optional<Fault> token_of(const StepInput& in, uint32_t* out) {
  auto t = in.node.value_exact<int64_t>();
  if (auto name = in.node.value_exact<std::string>(); name && in.names.token_named) {
    if (const uint32_t id = in.names.token_named(*name)) t = id;
    else return Fault{line_of(in.node), unknown_token(*name)};
  }
  if (!t || *t <= 0 || *t > 0xFFFFFFFFll) {
    return Fault{line_of(in.node), in.action + " names a token by its number or its name"};
  }
  if (in.names.token && !in.names.token(static_cast<uint32_t>(*t))) {
    return Fault{line_of(in.node), "unknown token " + std::to_string(*t)};
  }
  *out = static_cast<uint32_t>(*t);
  return std::nullopt;
}

std::optional<Fault> seconds(const toml::node& n, const char* what, double* out) {
  auto v = number(&n);
  // Written as !(v >= 0) so that nan, for which every comparison is false, is refused too; inf
  // falls to the upper limit, 100 hours.
  if (!v || !(*v >= 0.0) || *v > 360000.0) return Fault{line_of(n), std::string(what) + " must be seconds, 0 to 360000"};
  *out = *v;
  return std::nullopt;
}

std::string quoted_number(double v) { return exact_number_text(v); }

// set = TOKEN or set = "quantity", value = V: a quantity's value within its range.
std::optional<Fault> read_set(const StepInput& in, Step* step) {
  step->action = Action::Set;
  const sim::Quantity* quantity = nullptr;
  auto name = in.node.value_exact<std::string>();
  // Tokens are looked up before quantities, so a name that both have means the token. For a token
  // step->name stays empty, and that is what later tells a token's set from a quantity's.
  if (name && in.names.token_named && in.names.token_named(*name)) {
    step->token = in.names.token_named(*name);
  } else if (name) {
    // Without a quantity function any name is taken as it stands; quantity is then null and the
    // range check further down is skipped.
    quantity = in.names.quantity ? in.names.quantity(*name) : nullptr;
    if (in.names.quantity && !quantity) {
      // Reached only when neither a token nor a quantity is called "pitch". The answer is fixed
      // because the word could mean two things here, the command or the attitude.
      if (*name == "pitch") {
        return Fault{line_of(in.node), "\"pitch\" is now \"pitch_command\", the pilot's pitch command (the attitude, "
                                       "which follows it, is the token PITCH)"};
      }
      return Fault{line_of(in.node), "unknown quantity or token \"" + *name + "\"" + did_you_mean(*name, known_names(true))};
    }
    step->name = *name;
  } else if (auto f = token_of(in, &step->token)) {
    // The number it gave, where it gave one the host does not know.
    const auto t = in.node.value_exact<int64_t>();
    // rfind from position 0 asks whether the text begins with these words. The node is no string
    // in this branch, so a match means a valid number the host does not know; 0, a negative number
    // or a float gets the general message below.
    if (t && f->text.rfind("unknown token ", 0) == 0) {
      return Fault{f->line, "set names token " + std::to_string(*t) +
                                ", which the host does not know (a token by its number or a quantity by its name)"};
    }
    return Fault{f->line, "set names a token by its number or a quantity by its name"};
  }
  // A missing value and one that is not a number get the same answer, as number() gives nothing
  // for both.
  auto v = number(in.table.get("value"));
  if (!v) return Fault{in.line, "a set step needs a number: value = ..."};
  // A quantity outside its range is a fault, whereas a token outside its range is let through here
  // and only brings a warning at the end of read().
  if (quantity && !sim::accepts(*quantity, *v)) {
    return Fault{in.line, step->name + " must be " + sim::range_text(*quantity) + " (" + quantity->unit + "); " +
                              quoted_number(*v) + " is not"};
  }
  step->value = *v;
  return std::nullopt;
}

// click = "GAUGE", point = [x, y], hold = SECONDS.
std::optional<Fault> read_click(const StepInput& in, Step* step) {
  step->action = Action::Click;
  auto gauge = in.node.value_exact<std::string>();
  if (!gauge || gauge->empty()) return Fault{line_of(in.node), "click names a gauge: click = \"MyGauge\""};
  step->gauge = *gauge;
  const toml::node* point_node = in.table.get("point");
  const toml::array* point = point_node ? point_node->as_array() : nullptr;
  // The size is tested before either element is touched. Whole numbers only: [146.5, 110] is
  // refused. The limits below also keep the casts to int in range.
  auto px = point && point->size() == 2 ? (*point)[0].value_exact<int64_t>() : std::nullopt;
  auto py = point && point->size() == 2 ? (*point)[1].value_exact<int64_t>() : std::nullopt;
  if (!px || !py || *px < 0 || *py < 0 || *px > 100000 || *py > 100000) {
    return Fault{point_node ? line_of(*point_node) : in.line,
                 "a click needs a point in the gauge's design pixels: point = [x, y]"};
  }
  step->x = static_cast<int>(*px);
  step->y = static_cast<int>(*py);
  // The hold takes flight time: the next step begins after the release, not at the press. Without
  // the key, hold stays 0 and the frame counter does not move.
  if (const toml::node* hold = in.table.get("hold")) {
    if (auto f = seconds(*hold, "hold", &step->hold)) return f;
  }
  *in.frame += frames_for(step->hold);
  return std::nullopt;
}

// advance = SECONDS.
std::optional<Fault> read_advance(const StepInput& in, Step* step) {
  // Each advance is rounded to whole frames by itself, so several short ones need not add up to
  // one long one, and an advance of less than half a frame takes no frames at all.
  step->action = Action::Advance;
  double s = 0;
  if (auto f = seconds(in.node, "advance", &s)) return f;
  step->frames = frames_for(s);
  *in.frame += step->frames;
  return std::nullopt;
}

// frames = N.
std::optional<Fault> read_frames(const StepInput& in, Step* step) {
  // Gives the same Action::Advance as read_advance, with the count taken as written; whoever plays
  // the steps sees one kind for both keys.
  step->action = Action::Advance;
  auto n = in.node.value_exact<int64_t>();
  if (!n || *n < 1 || *n > 100000000) return Fault{line_of(in.node), "frames must be a whole number, 1 or more"};
  step->frames = static_cast<int>(*n);
  *in.frame += step->frames;
  return std::nullopt;
}

// png = "FILE", gauge = "GAUGE".
std::optional<Fault> read_png(const StepInput& in, Step* step) {
  step->action = Action::Png;
  auto file = in.node.value_exact<std::string>();
  if (!file || file->empty()) return Fault{line_of(in.node), "png names the file to write: png = \"panel.png\""};
  if (const std::string why = leaves_output_folder(*file); !why.empty()) return Fault{line_of(in.node), "png " + why};
  step->file = *file;
  // Without this key step->gauge stays empty, which stands for the whole panel. An empty string is
  // refused rather than read as that. A png step takes no flight time.
  if (const toml::node* g = in.table.get("gauge")) {
    auto gauge = g->value_exact<std::string>();
    if (!gauge || gauge->empty()) return Fault{line_of(*g), "gauge names a gauge: gauge = \"MyGauge\""};
    step->gauge = *gauge;
  }
  if (const toml::node* k = in.table.get("kept")) {
    auto kept = k->value_exact<std::string>();
    if (!kept || kept->empty()) return Fault{line_of(*k), "kept names the kept picture: kept = \"kept/panel.png\""};
    step->kept = *kept;
  }
  // Each row holds a key, the field it fills and its greatest value: 255 is the widest difference
  // an 8-bit channel can show, and both limits fit an int. The loop has to follow the reading of
  // `kept`, which it tests. A key left out keeps 0, an exact match.
  for (auto [key, out, most] : {std::tuple{"tolerance", &step->tolerance, int64_t{255}},
                                std::tuple{"pixels", &step->pixels, int64_t{1000000000}}}) {
    const toml::node* n = in.table.get(key);
    if (!n) continue;
    if (step->kept.empty()) return Fault{line_of(*n), std::string(key) + " goes with kept = \"FILE\", the picture compared"};
    auto v = n->value_exact<int64_t>();
    if (!v || *v < 0 || *v > most) {
      return Fault{line_of(*n), std::string(key) + " must be a whole number from 0 to " + std::to_string(most)};
    }
    *out = static_cast<int>(*v);
  }
  return std::nullopt;
}

// expect = TOKEN, equals = V or min = A and/or max = B, for = SECONDS.
std::optional<Fault> read_expect(const StepInput& in, Step* step) {
  step->action = Action::Expect;
  if (auto f = token_of(in, &step->token)) return f;
  const toml::node* equals = in.table.get("equals");
  const toml::node* min = in.table.get("min");
  const toml::node* max = in.table.get("max");
  if (equals && (min || max)) return Fault{in.line, "an expect step takes equals, or min and max, not both"};
  if (!equals && !min && !max) return Fault{in.line, "an expect step needs a condition: equals, min or max"};
  // equals is stored through min and copied to max below, so equals = 1 becomes the range 1 to 1.
  // A bound not given keeps the infinity Step starts with: min = 20 alone means 20 or more.
  for (auto [n, out] : {std::pair{equals, &step->min}, std::pair{min, &step->min}, std::pair{max, &step->max}}) {
    if (!n) continue;
    auto v = number(n);
    // nan is refused here because the min > max test below would be false for it and let it pass.
    if (!v || std::isnan(*v)) return Fault{line_of(*n), "a condition's bound must be a number"};
    *out = *v;
  }
  if (equals) step->max = step->min;
  if (step->min > step->max) return Fault{in.line, "min lies above max"};
  // With `for`, the frames watched count as flight time and the next step begins after them.
  // Without it frames stays 0 and the step takes no time.
  if (const toml::node* during = in.table.get("for")) {
    double s = 0;
    if (auto f = seconds(*during, "for", &s)) return f;
    step->frames = frames_for(s);
    *in.frame += step->frames;
  }
  return std::nullopt;
}

// fail = KEY or repair = KEY, by number or name.
std::optional<Fault> read_failure(const StepInput& in, Step* step) {
  // Both kinds of step share this reader, so in.action decides between them. The failure key goes
  // into step->token, the field that holds a token number in other steps; step->action says which
  // it is.
  step->action = in.action == "fail" ? Action::Fail : Action::Repair;
  if (auto name = in.node.value_exact<std::string>()) {
    const veldan::FailureKey* f = veldan::find_failure(*name);
    if (!f) return Fault{line_of(in.node), "unknown failure key \"" + *name + "\" (panelhost tables lists them)"};
    step->token = f->key;
    return std::nullopt;
  }
  auto key = in.node.value_exact<int64_t>();
  // As with tokens, the range is checked before the cast, so that a larger number cannot wrap
  // round to a key that exists.
  if (!key || *key <= 0 || *key > 0xFFFFFFFFll) {
    return Fault{line_of(in.node), in.action + " names a failure key by its number or name: " + in.action +
                                       " = \"ELECTRICAL_BUS\""};
  }
  if (!veldan::find_failure(static_cast<uint32_t>(*key))) {
    return Fault{line_of(in.node), "unknown failure key " + std::to_string(*key) + " (panelhost tables lists them)"};
  }
  step->token = static_cast<uint32_t>(*key);
  return std::nullopt;
}

// The kinds of step: the key that names each, the keys it takes beside
// that and "at", and its reader.
struct StepKind {
  const char* action;
  const char* article;  // for "a set step", "an expect step"
  // Slots a row does not fill are null, so each loop over keys has to skip them. A kind with more
  // than four keys needs a wider array here.
  std::array<const char*, 4> keys;
  std::optional<Fault> (*read)(const StepInput&, Step*);
};

// read_step finds the action, checks the keys and calls the reader from this table alone. A new
// kind needs its row here, and its name in read_step's "a step needs one action" message, which is
// written out by hand.
constexpr StepKind kStepKinds[] = {
    {.action = "set", .article = "a", .keys = {"value"}, .read = read_set},
    {.action = "click", .article = "a", .keys = {"point", "hold"}, .read = read_click},
    {.action = "advance", .article = "an", .keys = {}, .read = read_advance},
    {.action = "frames", .article = "a", .keys = {}, .read = read_frames},
    {.action = "png", .article = "a", .keys = {"gauge", "kept", "tolerance", "pixels"}, .read = read_png},
    {.action = "expect", .article = "an", .keys = {"min", "max", "equals", "for"}, .read = read_expect},
    {.action = "fail", .article = "a", .keys = {}, .read = read_failure},
    {.action = "repair", .article = "a", .keys = {}, .read = read_failure},
};

bool takes_key(const StepKind& kind, std::string_view key) {
  if (key == "at" || key == kind.action) return true;
  for (const char* k : kind.keys) {
    // The null test comes first: comparing a string_view with a null pointer is undefined.
    if (k && key == k) return true;
  }
  return false;
}

// at = SECONDS: the flight time the step starts at, not before the steps above.
std::optional<Fault> read_at(const toml::table& table, int* frame) {
  const toml::node* at = table.get("at");
  if (!at) return std::nullopt;
  auto t = number(at);
  // There is no upper limit in this check, so inf has to be refused by name, besides nan and
  // negative times.
  if (!t || !(*t >= 0.0) || !std::isfinite(*t)) return Fault{line_of(*at), "at must be a time in seconds, 0 or more"};
  const int f = frames_for(*t);
  // Compared in frames, not seconds, so a time that rounds to the frame already reached is
  // accepted. A later one leaves a gap in which only time passes.
  if (f < *frame) {
    return Fault{line_of(*at), "at " + number_text(*t) + " s lies before the time the steps above reach (" +
                                   number_text(seconds_for(*frame)) + " s)"};
  }
  *frame = f;
  return std::nullopt;
}

// One step of the flight; *frame is the flight time it begins at and moves
// on by the time it takes.
std::optional<Fault> read_step(const toml::table& table, const Names& names, int* frame, Step* step) {
  const int line = line_of(table);
  step->line = line;
  const StepKind* kind = nullptr;
  // Goes through the whole table even after a match, so that a step with two actions is refused
  // instead of one being silently dropped.
  for (const StepKind& k : kStepKinds) {
    if (!table.contains(k.action)) continue;
    if (kind) return Fault{line, std::string("a step has one action; this one has both ") + kind->action + " and " + k.action};
    kind = &k;
  }
  if (!kind) {
    std::vector<std::string> actions;
    for (const StepKind& k : kStepKinds) actions.push_back(k.action);
    std::string meant;
    // Offers a suggestion for the first key that resembles an action, so a mistyped action is
    // named in the fault.
    for (const auto& [key, value] : table) {
      if (meant.empty()) meant = did_you_mean(key.str(), actions);
    }
    return Fault{line, "a step needs one action: set, click, advance, frames, png, expect, fail or repair" + meant};
  }
  // A key that does not belong to the kind is a fault, so a mistyped optional key such as "hld"
  // cannot pass unnoticed and leave its default in force.
  for (const auto& [key, value] : table) {
    if (!takes_key(*kind, key.str())) {
      std::vector<std::string> keys{"at"};
      for (const char* k : kind->keys) {
        if (k) keys.push_back(k);
      }
      return Fault{line_of(value), std::string(kind->article) + " " + kind->action + " step has no key \"" +
                                       std::string(key.str()) + "\"" + did_you_mean(key.str(), keys)};
    }
  }
  // The order matters: `at` moves the counter first, then the step's beginning is noted, and only
  // then does the reader add the step's own time. After advance = 30, a click with at = 40 and
  // hold = 0.5 begins at 40 s and leaves the counter at 40.5 s, to the nearest frame.
  if (auto f = read_at(table, frame)) return f;
  step->frame = *frame;
  const std::string action = kind->action;
  // get() cannot give null here, since the loop above found this key in the table.
  return kind->read({table, *table.get(kind->action), action, line, names, frame}, step);
}

// title = "...", panel = "...", gauges = [...].
std::optional<Fault> read_heading(const toml::table& root, Scenario* out) {
  if (const toml::node* title = root.get("title")) {
    auto t = title->value_exact<std::string>();
    if (!t) return Fault{line_of(*title), "title must be text"};
    out->title = *t;
  }
  if (const toml::node* panel = root.get("panel")) {
    auto file = panel->value_exact<std::string>();
    // An empty name is refused because an empty Scenario::panel stands for the default panel file.
    if (!file || file->empty()) return Fault{line_of(*panel), "panel must be the name of a panel file"};
    out->panel = *file;
    out->panel_line = line_of(*panel);
  }
  if (const toml::node* gauges = root.get("gauges")) {
    const toml::array* list = gauges->as_array();
    // The names are not compared with the module's gauges here; their line is kept beside them. An
    // empty list reads the same as no list: every gauge.
    if (!list) return Fault{line_of(*gauges), "gauges must be a list of gauge names"};
    out->gauges_line = line_of(*gauges);
    for (const toml::node& g : *list) {
      auto name = g.value_exact<std::string>();
      if (!name) return Fault{line_of(g), "gauges must be a list of gauge names"};
      out->gauges.push_back(*name);
    }
  }
  return std::nullopt;
}

// [record]: tokens, every, csv.
std::optional<Fault> read_record(const toml::node& record, const Names& names, Scenario* out) {
  const toml::table* t = record.as_table();
  if (!t) return Fault{line_of(record), "record must be a table: [record]"};
  for (const auto& [key, value] : *t) {
    const std::string k(key.str());
    if (k == "tokens") {
      if (auto f = read_tokens(value, "tokens", names, &out->record)) return f;
    } else if (k == "every") {
      auto v = number(&value);
      if (!v || !(*v > 0.0) || *v > 3600.0) return Fault{line_of(value), "every must be seconds above 0"};
      // A short interval can round to 0 frames; a row every frame is the least that makes sense,
      // so 1 is the floor.
      out->record_every = std::max(1, frames_for(*v));
    } else if (k == "csv") {
      auto csv = value.value_exact<std::string>();
      if (!csv || csv->empty()) return Fault{line_of(value), "csv names the file to write"};
      if (const std::string why = leaves_output_folder(*csv); !why.empty()) return Fault{line_of(value), "csv " + why};
      out->csv = *csv;
    } else {
      return Fault{line_of(value), "[record] has no key \"" + k + "\" (it has tokens, every and csv)"};
    }
  }
  // Checked after the loop, as the keys may come in any order; tokens = [] ends here too.
  if (out->record.empty()) return Fault{line_of(record), "[record] needs the tokens to record: tokens = [80]"};
  return std::nullopt;
}

// One [[plot]]: file, title, tokens, references; its tokens join the record.
std::optional<Fault> read_plot(const toml::node& p, const Names& names, Scenario* out) {
  const toml::table* t = p.as_table();
  if (!t) return Fault{line_of(p), "plot must be a list of tables: [[plot]]"};
  Plot plot;
  plot.line = line_of(p);
  for (const auto& [key, value] : *t) {
    const std::string k(key.str());
    if (k == "file") {
      auto file = value.value_exact<std::string>();
      if (!file || file->empty()) return Fault{line_of(value), "file names the PNG to write"};
      if (const std::string why = leaves_output_folder(*file); !why.empty()) return Fault{line_of(value), "file " + why};
      plot.file = *file;
    } else if (k == "tokens") {
      if (auto f = read_tokens(value, "tokens", names, &plot.tokens)) return f;
    } else if (k == "references") {
      const toml::array* list = value.as_array();
      if (!list) return Fault{line_of(value), "references must be a list of numbers"};
      for (const toml::node& r : *list) {
        auto v = number(&r);
        if (!v || !std::isfinite(*v)) return Fault{line_of(r), "references must be a list of numbers"};
        plot.references.push_back(*v);
      }
    } else if (k == "title") {
      auto title = value.value_exact<std::string>();
      if (!title) return Fault{line_of(value), "title must be text"};
      plot.title = *title;
    } else {
      return Fault{line_of(value), "[[plot]] has no key \"" + k + "\" (it has file, title, tokens and references)"};
    }
  }
  // The required keys are checked once all have been read. The plot is built apart and joins the
  // scenario only when complete.
  if (plot.file.empty()) return Fault{plot.line, "a plot needs its file: file = \"bank.png\""};
  // Takes the record as it stands at this moment, with what earlier plots added. With [80, 83]
  // recorded and a first plot of token 90, a second plot without tokens draws 80, 83 and 90.
  if (plot.tokens.empty()) plot.tokens = out->record;
  if (plot.tokens.empty()) return Fault{plot.line, "a plot needs tokens: give them here or in [record]"};
  for (uint32_t token : plot.tokens) {
    // Added only when not yet there, so a token shared by several plots is recorded once. The
    // order of the existing tokens does not change.
    if (std::find(out->record.begin(), out->record.end(), token) == out->record.end()) out->record.push_back(token);
  }
  out->plots.push_back(std::move(plot));
  return std::nullopt;
}

// [[step]] ...: the steps in order, and the flight's length.
std::optional<Fault> read_steps(const toml::node* steps, const Names& names, Scenario* out) {
  if (!steps) return Fault{1, "a scenario needs steps: [[step]]"};
  const toml::array* list = steps->as_array();
  if (!list) return Fault{line_of(*steps), "step must be a list of tables: [[step]]"};
  // The one counter for the whole flight, in frames. read_step moves it on for each step, and
  // where it stands after the last one is the length of the flight.
  int frame = 0;
  for (const toml::node& s : *list) {
    const toml::table* t = s.as_table();
    if (!t) return Fault{line_of(s), "step must be a list of tables: [[step]]"};
    Step step;
    if (auto f = read_step(*t, names, &frame, &step)) return f;
    out->steps.push_back(std::move(step));
  }
  out->total_frames = frame;
  return std::nullopt;
}

std::optional<Fault> read_all(const toml::table& root, const Names& names, Scenario* out) {
  // Keys outside this set are refused before anything is read. A new top-level key needs its name
  // here, in the message below and a reader.
  static const std::set<std::string> top = {"title", "gauges", "panel", "record", "plot", "step"};
  for (const auto& [key, value] : root) {
    if (!top.count(std::string(key.str()))) {
      return Fault{line_of(value), "unknown key \"" + std::string(key.str()) +
                                       "\" (a scenario has title, gauges, panel, record, plot and step)" +
                                       did_you_mean(key.str(), {top.begin(), top.end()})};
    }
  }
  // [record] is read before the plots, wherever it stands in the file, because a plot without
  // tokens takes the recorded ones and every plot adds its own to them.
  if (auto f = read_heading(root, out)) return f;
  if (const toml::node* record = root.get("record")) {
    if (auto f = read_record(*record, names, out)) return f;
  }
  if (const toml::node* plots = root.get("plot")) {
    const toml::array* list = plots->as_array();
    if (!list) return Fault{line_of(*plots), "plot must be a list of tables: [[plot]]"};
    for (const toml::node& p : *list) {
      if (auto f = read_plot(p, names, out)) return f;
    }
  }
  return read_steps(root.get("step"), names, out);
}

}  // namespace

// lround takes halves away from zero. Every conversion from seconds in this reader goes through
// here, so equal times always meet on the same frame.
int frames_for(double seconds) { return static_cast<int>(std::lround(seconds * panel::sim::kGaugeRate)); }

// Undoes frames_for only to the nearest frame: a time sent through both comes back up to half a
// frame off.
double seconds_for(int frames) { return frames / panel::sim::kGaugeRate; }

// *out is emptied at the start and again on a fault, so a caller never sees a half-read scenario.
// *error is written only when the answer is false.
bool read(std::string_view text, const std::string& source, const Names& names, Scenario* out, std::string* error) {
  *out = Scenario{};
  toml::parse_result parsed = toml::parse(text, source);
  if (!parsed) {
    *error = source + ":" + std::to_string(parsed.error().source().begin.line) + ": " +
             std::string(parsed.error().description());
    return false;
  }
  if (auto fault = read_all(parsed.table(), names, out)) {
    *error = source + ":" + std::to_string(fault->line) + ": " + fault->text;
    *out = Scenario{};
    return false;
  }
  for (const Step& step : out->steps) {
    // In a fail or repair step token is a failure key, so t means nothing there; only the expect
    // branch uses it.
    const sim::Token* t = sim::find_token(step.token);
    std::string why;
    if (step.action == Action::Set && step.name.empty()) {
      why = sim::range_warning(step.token, step.value);
    } else if (step.action == Action::Expect && t && (step.max < t->min || step.min > t->max)) {
      why = sim::range_warning(step.token, step.max < t->min ? step.max : step.min) + ": the expectation cannot hold";
    }
    if (!why.empty()) out->warnings.push_back(source + ":" + std::to_string(step.line) + ": " + why);
  }
  return true;
}

bool read_file(const std::string& path, const Names& names, Scenario* out, std::string* error) {
  std::string text, why;
  if (!read_text_file(path, &text, &why)) {
    *error = path + ": cannot read the file: " + why;
    return false;
  }
  if (!read(text, path, names, out, error)) return false;
  // The folder is set after read(), which empties *out first and would wipe it. "flights/a.toml"
  // gives "flights"; a bare file name gives "".
  const size_t slash = path.find_last_of("/\\");
  out->folder = slash == std::string::npos ? "" : path.substr(0, slash);
  return true;
}

}  // namespace panel::scenario
