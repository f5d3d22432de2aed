#include <algorithm>

#include "validate/check.h"
#include "validate/checks.h"

namespace panel {

namespace {

using enum CheckScope;

// One row per check, in report order. Consecutive gauge checks run gauge
// by gauge: every one of them for the first gauge, then for the next.
constexpr Check kChecks[] = {
    {"exports", Module, "module file", "ImportTable @1 and Linkage @2 are the only exports, both data", verify::exports,
     nullptr, true},
    {"imports", Module, "module file", "the module imports system libraries only", verify::imports, nullptr, true},
    {"import-table", Module, "module file", "ImportTable holds 0xF, null, 0, null in writable data, ready for the service table",
     verify::import_table, nullptr, true},
    {"linkage", Module, "module", "Linkage has the module id, version, flags and entry points", verify::linkage},
    {"entry-points", Module, "module", "module init and deinit return", verify::entry_points},
    {"gauge-table", Module, "module", "every entry of the gauge table is a gauge header of the module, entry 14 null",
     verify::gauge_table},
    {"gauge-names", Module, "module", "each gauge has its own name at its fixed index", verify::gauge_names},
    {"gauge", Gauge, "each gauge the table lacks", "a gauge the table lacks (not built yet) is MISSING",
     verify::gauge_present, verify::gauge_absent, false, true},
    {"header", Gauge, "each gauge", "the gauge header: version, routines, design width, host fields, mouse list, callback",
     verify::header},
    {"elements", Gauge, "each gauge", "the element tree: kinds, bitmap ids, child and failure lists, host fields, callbacks",
     verify::elements},
    {"mouse", Gauge, "each gauge", "the mouse rectangle list: nesting, children, tooltips and their inserts", verify::mouse},
    {"bitmaps", Gauge, "each gauge", "every bitmap an element names is in the module", verify::bitmaps},
    {"drawing", Gauge, "each gauge with a drawing surface",
     "a drawing surface is drawn with stock objects and its bit 31 cleared", verify::drawing,
     verify::has_drawing_surface},
    {"texts", Gauge, "each gauge with string elements",
     "every string callback keeps its text within its buffer over 0, +-1, +-1e300, +-infinity and not a number",
     verify::texts, verify::has_strings},
    {"callbacks", Gauge, "each gauge with value callbacks",
     "every value callback returns with its sources at 0, typical values, +-1e300, +-infinity and not a number",
     verify::callbacks, verify::has_value_callbacks},
    {"mouse-functions", Gauge, "each gauge with mouse functions",
     "every mouse function returns when clicked at a point inside its rectangle", verify::mouse_functions,
     verify::has_mouse_functions},
    {"tooltips", Gauge, "each gauge with tooltips", "every tooltip's argument callbacks return", verify::tooltips,
     verify::has_tooltips},
    {"gauge-callback", Gauge, "each gauge with a gauge callback", "the gauge callback returns at every service point",
     verify::gauge_callback, verify::has_gauge_callback},
    {"standard-routines", Module, "module", "each standard routine makes one call to its slot with the first gauge's element",
     verify::standard_routines},
    {"service-slots", Module, "module", "the module called only the service slots it may call, installing and running every gauge (and in the checks before it in the same process)",
     verify::service_slots},
};

}  // namespace

std::span<const Check> checks() { return kChecks; }

const Check* find_check(std::string_view id) {
  for (const Check& c : kChecks) {
    if (id == c.id) return &c;
  }
  return nullptr;
}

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

Outcome Problems::verdict(std::string passed_detail) const {
  if (list_.empty()) return {CheckStatus::Pass, std::move(passed_detail)};
  std::string out;
  const size_t shown = std::min<size_t>(list_.size(), 4);
  for (size_t i = 0; i < shown; ++i) out += (i ? "; " : "") + list_[i];
  if (list_.size() > shown) out += format("; and %u more", static_cast<unsigned>(list_.size() - shown));
  return {CheckStatus::Fail, out};
}

CheckContext::CheckContext(PanelHost& host) : host_(host), image_(host.module().handle()) {}

void CheckContext::find_gauges() {
  const LINKAGE* l = host_.module().linkage();
  for (size_t i = 0; i < GAUGE_COUNT; ++i) {
    GAUGEHDR* g = l->gauges.entry[i];
    if (g && image_.in_writable_data(g, sizeof(GAUGEHDR))) gauges_[i] = g;
  }
}

GAUGEHDR* CheckContext::first_gauge() const {
  for (GAUGEHDR* g : gauges_) {
    if (g) return g;
  }
  return nullptr;
}

}  // namespace panel
