#include <algorithm>
#include <regex>

#include "core/limits.h"
#include "validate/check.h"
#include "validate/checks.h"

namespace panel {

namespace {

using enum CheckScope;
using enum CheckReads;

// One row per check, in report order. Consecutive gauge checks run gauge
// by gauge: every one of them for the first gauge, then for the next. The
// value callbacks are called one at a time, each input named, before the
// checks that run whole frames call them: a callback's fault is told by the
// row that names its input, and the rows after that need it say so.
constexpr Check kChecks[] = {
    {.id = "exports", .scope = Module, .applies_to = "module file",
     .description = "ImportTable @1 and Linkage @2 are the only exports, both data", .run = verify::exports,
     .reads = FileOnly},
    {.id = "imports", .scope = Module, .applies_to = "module file",
     .description = "the module imports system libraries only", .run = verify::imports, .reads = FileOnly},
    {.id = "import-table", .scope = Module, .applies_to = "module file",
     .description = "ImportTable holds 0xF, null, 0, null in writable data, ready for the service table",
     .run = verify::import_table, .reads = FileOnly},
    {.id = "linkage", .scope = Module, .applies_to = "module",
     .description = "Linkage has the module id, version, flags and entry points; ImportTable keeps its words once loaded",
     .run = verify::linkage},
    {.id = "entry-points", .scope = Module, .applies_to = "module", .description = "module init and deinit return",
     .run = verify::entry_points},
    {.id = "gauge-table", .scope = Module, .applies_to = "module",
     .description = "every entry of the gauge table is a gauge header of the module or null, the table ended by a "
                    "null entry within 256 gauges",
     .run = verify::gauge_table},
    {.id = "gauge-names", .scope = Module, .applies_to = "module",
     .description = "each gauge has a name of its own", .run = verify::gauge_names},
    {.id = "manifest", .scope = Module, .applies_to = "module, with --expect",
     .description = "what this module in particular provides: its export directory name, its gauges at their "
                    "indexes with their names, design widths and callbacks",
     .run = verify::manifest},
    {.id = "gauge", .scope = Gauge, .applies_to = "each expected gauge the table lacks",
     .description = "a gauge the manifest expects and the table lacks (not built yet) is MISSING",
     .run = verify::gauge_present,
     .applies = verify::gauge_absent},
    {.id = "header", .scope = Gauge, .applies_to = "each gauge",
     .description = "the gauge header: version, routines, design width, host fields, mouse list, callback",
     .run = verify::header},
    {.id = "elements", .scope = Gauge, .applies_to = "each gauge",
     .description = "the element tree: kinds, bitmap ids, child and failure lists, host fields, callbacks",
     .run = verify::elements},
    {.id = "mouse", .scope = Gauge, .applies_to = "each gauge",
     .description = "the mouse rectangle list: nesting, children, tooltips and their inserts", .run = verify::mouse},
    {.id = "bitmaps", .scope = Gauge, .applies_to = "each gauge",
     .description = "every bitmap an element names is in the module", .run = verify::bitmaps},
    {.id = "callbacks", .scope = Gauge, .applies_to = "each gauge with value callbacks",
     .description =
         "every value callback returns with its sources at 0, typical values, +-1e300, the subnormals' edges, +-infinity "
         "and not a number",
     .run = verify::callbacks, .applies = verify::has_value_callbacks},
    {.id = "drawing", .scope = Gauge, .applies_to = "each gauge with a drawing surface",
     .description = "a drawing surface is drawn with stock objects and its bit 31 cleared", .run = verify::drawing,
     .applies = verify::has_drawing_surface},
    {.id = "texts", .scope = Gauge, .applies_to = "each gauge with string elements",
     .description =
         "every string callback keeps its text within its buffer over 0, +-1, +-1e300, the subnormals' edges, "
         "+-infinity and not a number",
     .run = verify::texts, .applies = verify::has_strings},
    {.id = "mouse-functions", .scope = Gauge, .applies_to = "each gauge with mouse functions",
     .description = "every mouse function returns when clicked at a point inside its rectangle",
     .run = verify::mouse_functions, .applies = verify::has_mouse_functions},
    {.id = "tooltips", .scope = Gauge, .applies_to = "each gauge with tooltips",
     .description = "every tooltip's argument callbacks return", .run = verify::tooltips,
     .applies = verify::has_tooltips},
    {.id = "gauge-callback", .scope = Gauge, .applies_to = "each gauge with a gauge callback",
     .description = "the gauge callback returns at every service point", .run = verify::gauge_callback,
     .applies = verify::has_gauge_callback},
    {.id = "gps-records", .scope = Gauge, .applies_to = "each gauge with a gauge callback",
     .description = "the gauge's code reads and writes nothing outside the GPS records and waypoint arrays, each "
                    "against a no-access page, over plans of 0 to 1000 waypoints, null arrays and the sizes the data "
                    "record claims (seeded: --seed; shared out among machines: --shard)",
     .run = verify::gps_records, .applies = verify::has_gauge_callback},
    {.id = "standard-routines", .scope = Module, .applies_to = "module",
     .description = "each standard routine makes one call to its slot with the first gauge's element",
     .run = verify::standard_routines},
    {.id = "service-slots", .scope = Module, .applies_to = "module",
     .description = "the module called only the service slots it may call, installing and running every gauge "
                    "(and in the checks before it in the same process)",
     .run = verify::service_slots, .tells_forbidden_slots = true},
    {.id = "heap-blocks", .scope = Module, .applies_to = "module",
     .description = "every block of the page heap the module was given from its init routine to its shutdown "
                    "routine is freed by then (every gauge installed, run and removed between)",
     .run = verify::heap_blocks},
};
static_assert(kMaxGauges == 256, "the gauge-table check's description gives the host's bound");

}  // namespace

// The table has static storage, so a pointer to one of its rows, as the validator's Row keeps,
// stays valid for the whole process. A child numbers its report rows by walking this order and
// reports results under those numbers.
std::span<const Check> checks() { return kChecks; }

// Matches the whole id by content, so "gauge" does not find "gauge-table"; null when no row has
// it.
const Check* find_check(std::string_view id) {
  for (const Check& c : kChecks) {
    if (id == c.id) return &c;
  }
  return nullptr;
}

// Each name is at most seven characters, which keeps the report's "%-7s" column aligned. The
// switch has no default, so a compiler that warns about unhandled enumerators can point out a
// status added later.
const char* status_name(CheckStatus status) {
  switch (status) {
    case CheckStatus::Pass: return "PASS";
    case CheckStatus::Fail: return "FAIL";
    case CheckStatus::Missing: return "MISSING";
    case CheckStatus::Skipped: return "SKIPPED";
    case CheckStatus::Crashed: return "CRASHED";
    case CheckStatus::Timeout: return "TIMEOUT";
  }
  return "?";
}

std::string fold_problems(const std::vector<std::string>& problems) {
  struct Rule {
    std::string rule;
    std::vector<std::string> places;
  };
  std::vector<Rule> rules;
  for (const std::string& problem : problems) {
    // A place is a few words and a number: "record 3", "entry 2", "needle 101", "string -1".
    const size_t colon = problem.find(": ");
    static const std::regex kPlace("[a-z][a-z ]* -?[0-9]+");
    const std::string place = colon != std::string::npos && std::regex_match(problem.substr(0, colon), kPlace)
                                  ? problem.substr(0, colon)
                                  : std::string();
    const std::string rule = place.empty() ? problem : problem.substr(colon + 2);
    auto same = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.rule == rule && !place.empty() && !r.places.empty(); });
    if (same == rules.end() || place.empty()) {
      rules.push_back({rule, place.empty() ? std::vector<std::string>{} : std::vector<std::string>{place}});
    } else {
      same->places.push_back(place);
    }
  }
  std::string out;
  for (const Rule& r : rules) {
    if (!out.empty()) out += "; ";
    const size_t shown = std::min<size_t>(r.places.size(), 3);
    for (size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + r.places[i];
    if (r.places.size() > shown) out += format(" and %u more", static_cast<unsigned>(r.places.size() - shown));
    out += (r.places.empty() ? "" : ": ") + r.rule;
  }
  return out;
}

Outcome Problems::verdict(std::string passed_detail) const {
  if (list_.empty()) return {CheckStatus::Pass, std::move(passed_detail)};
  return {CheckStatus::Fail, fold_problems(list_)};
}

CheckContext::CheckContext(PanelHost& host, panel::LoadedModule& module, const CheckSettings& settings)
    : host_(host), settings_(settings), module_(module), image_(module.handle()) {}

void CheckContext::find_gauges() {
  gauges_.clear();
  for (size_t i = 0; i < module_.table_length(); ++i) {
    GAUGEHDR* g = module_.gauge(i);
    gauges_.push_back(g && image_.in_writable_data(g, sizeof(GAUGEHDR)) ? g : nullptr);
  }
}

size_t CheckContext::gauge_rows() const {
  size_t rows = gauges_.size();
  if (settings_.expected) {
    for (const ExpectedGauge& g : settings_.expected->gauges) rows = std::max<size_t>(rows, g.index + 1);
  }
  return rows;
}

// The accepted gauge with the lowest table index: if entries 0 and 1 were rejected and 2 accepted,
// it is gauge 2. Null if none was accepted or find_gauges has not run, so callers must test it.
GAUGEHDR* CheckContext::first_gauge() const {
  for (GAUGEHDR* g : gauges_) {
    if (g) return g;
  }
  return nullptr;
}

}  // namespace panel
