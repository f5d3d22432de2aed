/*
 * Builds a JSON description of a loaded gauge module and turns that JSON into indented text.
 * describe_module first records what the file itself says (version resource, exports, imports,
 * linkage), then describes each gauge in two stages: its structures are read as they stand, and
 * the gauge is installed, ticked and clicked while a listener collects what it asks the host for.
 * That second stage changes the host, since it clears the log and drives the shared clock.
 * records_asked makes a shorter run of the same sort for the record names alone. module_info_text
 * sees nothing but the JSON, so a key renamed or retyped on one side must be changed on the other.
 */
#include "inspect/module_info.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/elements.h"
#include "support/format.h"
#include "core/panel_host.h"
#include "failure_keys.h"
#include "input/mouse.h"
#include "input/tooltip.h"
#include "inspect/names.h"
#include "render/render.h"
#include "sim/tokens.h"

namespace panel::inspect {

using Json = nlohmann::ordered_json;

namespace {

// The module's version resource: its fixed file version and its strings
// (in the first language it lists).
Json version_resource(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  // A file with no version resource gives null rather than an empty object, and module_info_text
  // prints that as "none".
  if (size == 0) return nullptr;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return nullptr;
  Json out = Json::object();
  // This pointer, like translation and value below, points into data and is good only while that
  // vector lives; what is kept is copied into the JSON.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed &&
      length >= sizeof(VS_FIXEDFILEINFO)) {
    out["file_version"] = format("%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                                 HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    out["product_version"] =
        format("%u.%u.%u.%u", HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
               HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
  }
  // Laid out as the resource stores an entry, the language word before the code page word, so the
  // order of the two members matters.
  struct Translation {
    WORD language, code_page;
  }* translation = nullptr;
  // The length counts bytes here, so this asks for at least one whole entry. With none, "strings"
  // is left out altogether, which the text side tests for.
  if (VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
      translation && length >= sizeof(Translation)) {
    Json strings = Json::object();
    for (const char* key : {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                            "OriginalFilename", "ProductName", "ProductVersion", "Comments"}) {
      // The block name is the two words as four hex digits each: language 0x0409 with code page
      // 0x04e4 gives "\StringFileInfo\040904e4\CompanyName".
      const std::string query = format("\\StringFileInfo\\%04x%04x\\%s", translation->language,
                                       translation->code_page, key);
      char* value = nullptr;
      // A string the resource lacks is simply not listed. strnlen stops at the first NUL or at the
      // reported length, so padding is dropped and an unterminated value is not read past its end.
      if (VerQueryValueA(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) && value && length) {
        strings[key] = cp1252_to_utf8(std::string(value, strnlen(value, length)));
      }
    }
    out["strings"] = strings;
  }
  return out;
}

// The tokens and named records the module asks the host for while a
// Listening lives, heard by the loaded module.
class Listening {
 public:
  // The module is given the address of heard, so heard must be declared before the Listening and
  // outlive it. The destructor passes null instead of putting back an earlier listener.
  Listening(LoadedModule& module, LoadedModule::Requests& heard) : module_(module) { module_.hear_requests(&heard); }
  ~Listening() { module_.hear_requests(nullptr); }

 private:
  LoadedModule& module_;
};

// A token the host does not know keeps its number and gets a null name. numbered and joined rely
// on this shape of "id" plus "name", which event_entry shares.
Json token_entry(uint32_t token) {
  const sim::Token* row = sim::find_token(token);
  Json t = {{"id", token}, {"name", row ? Json(row->name) : Json(nullptr)}};
  return t;
}

// An event as the listings give it: its id and the host's name for it, or null.
Json event_entry(uint32_t event) {
  const veldan::Event* row = veldan::find_event(event);
  return {{"id", event}, {"name", row ? Json(row->name) : Json(nullptr)}};
}

// A panel window a click toggled, by its ident.
Json window_entry(uint32_t ident) { return {{"ident", ident}}; }

// A numbered entry (a token, a failure key) as "74 INDICATED_ALTITUDE", or
// its number alone where the host has no name for it.
std::string numbered(const Json& entry, const char* number) {
  // The number argument is the key that holds the number: "id" for tokens and events, "key" for
  // failure keys.
  return std::to_string(entry[number].get<uint32_t>()) +
         (entry["name"].is_null() ? "" : std::string(" ") + entry["name"].get<std::string>());
}

// A value outside the four known actions becomes "unknown", so readers of the JSON can count on a
// string.
const char* failure_action_name(uint32_t action) {
  switch (action) {
    case FAILURE_ACTION_NONE: return "none";
    case FAILURE_ACTION_FREEZE: return "freeze";
    case FAILURE_ACTION_ZERO: return "zero";
    case FAILURE_ACTION_NOT_DRAWN: return "not drawn";
  }
  return "unknown";
}

// describe_gauge skips both end types before it asks for a name. module_info_text compares these
// words, so changing one here means changing it there.
const char* record_kind(uint32_t type) {
  switch (type) {
    case MOUSE_RECT_PARENT: return "parent";
    case MOUSE_RECT_CHILD: return "child";
    case MOUSE_RECT_TOOLTIP: return "tooltip";
  }
  return "end";
}

// Describes one gauge, first from its structures and then from a trial run. If the install fails,
// the result still holds the first half, with an empty rectangle list and whatever requests were
// heard up to then.
Json describe_gauge(PanelHost& host, Renderer& renderer, size_t index, GAUGEHDR* g) {
  // The name comes wrapped in one quote on each side, and substr drops both: a quoted Altimeter
  // has 11 characters, and substr(1, 9) leaves the 9 of the name.
  const std::string quoted = gauge_name(g);
  Json out = {{"index", index}, {"name", cp1252_to_utf8(quoted.substr(1, quoted.size() - 2))}};
  int width = 0, height = 0;
  // Where the size cannot be found, "size" is null and the rectangles below are laid out in a
  // gauge of 0 by 0.
  const bool sized = renderer.design_size(g, &width, &height);
  out["design_width"] = g->design_width;
  out["size"] = sized ? Json{{"width", width}, {"height", height}} : Json(nullptr);
  out["default_scale"] = renderer.default_scale(g);
  Json routines = Json::array();
  // The pointers are cast to one type only to be tested for null; none is called through this
  // table. Its order is the order of the listing.
  const std::pair<const char*, const void*> named[] = {
      {"query", reinterpret_cast<const void*>(g->query)},       {"install", reinterpret_cast<const void*>(g->install)},
      {"initialize", reinterpret_cast<const void*>(g->initialize)}, {"update", reinterpret_cast<const void*>(g->update)},
      {"generate", reinterpret_cast<const void*>(g->generate)}, {"draw", reinterpret_cast<const void*>(g->draw)},
      {"kill", reinterpret_cast<const void*>(g->kill)}};
  for (const auto& [name, p] : named) {
    if (p) routines.push_back(name);
  }
  out["routines"] = routines;
  out["gauge_callback"] = g->callback != nullptr;

  // The element tree: kinds, callbacks, bitmaps, sources, failure keys.
  std::map<std::string, int> kinds;
  std::set<int> bitmaps;
  std::set<uint32_t> element_tokens;
  // One key can be answered differently by different elements, so each key keeps a set of actions:
  // freeze on one and zero on another lists both.
  std::map<uint32_t, std::set<std::string>> failures;
  int callbacks = 0;
  Json element_list = Json::array();
  // Only the first entry of the list is used. The check covers the pointer-sized slot read here,
  // not the element it points to.
  ELEMENT_HEADER* top = readable_memory(g->element_list, sizeof(void*)) ? g->element_list[0] : nullptr;
  for_each_element(top, [&](ELEMENT_HEADER* e) {
    ++kinds[element_kind_name(e->element_type)];
    // Each element by itself: its kind and bitmap, the tokens its callbacks
    // read, a needle's calibration table and the failure keys it answers.
    Json sources = Json::array();
    // A source whose token is 0 names no token and is skipped, here and in the gauge-wide set
    // below.
    for_each_source(e, [&](const MODULE_VAR& v) {
      if (v.token) sources.push_back(token_entry(v.token));
    });
    Json element_failures = Json::array();
    walk_failures(e->failures, [&](const FAILURE_RECORD& f, size_t) {
      const veldan::FailureKey* row = veldan::find_failure(f.key);
      element_failures.push_back(
          {{"key", f.key}, {"name", row ? Json(row->name) : Json(nullptr)}, {"action", failure_action_name(f.action)}});
    });
    // The cast gives null for an element of another kind, so "table_points" is null both for those
    // and for a needle without a table.
    const ELEMENT_NEEDLE* needle = element_cast<ELEMENT_NEEDLE>(e);
    element_list.push_back({{"kind", element_kind_name(e->element_type)},
                            {"bitmap", e->bitmap_id},
                            {"sources", sources},
                            {"table_points", needle && needle->table ? Json(needle->table_count) : Json(nullptr)},
                            {"failure_keys", element_failures}});
    // Every image the element draws: an icon's whole range, a sprite's or a
    // moving image's window after its picture.
    if (e->bitmap_id >= 0) {
      // The images take consecutive ids from bitmap_id on: an icon at 100 with 4 pictures adds 100
      // to 103, a sprite at 100 adds 100 and 101. The clamp keeps the icon's own picture when its
      // count is 0 or negative, and bounds the loop when the module's count is huge.
      int images = 1;
      if (const ELEMENT_ICON* icon = element_cast<ELEMENT_ICON>(e)) images = std::clamp(icon->picture_count, 1, kMaxIconImages);
      if (e->element_type == ELEMENT_TYPE_SPRITE || e->element_type == ELEMENT_TYPE_MOVING_IMAGE) images = 2;
      for (int k = 0; k < images; ++k) bitmaps.insert(e->bitmap_id + k);
    }
    for_each_source(e, [&](const MODULE_VAR& v) {
      if (v.token) element_tokens.insert(v.token);
    });
    for_each_callback(e, [&](const ElementCallback& c) { callbacks += c.function != nullptr; });
    walk_failures(e->failures, [&](const FAILURE_RECORD& f, size_t) { failures[f.key].insert(failure_action_name(f.action)); });
  });
  Json element_kinds = Json::object();
  for (const auto& [kind, n] : kinds) element_kinds[kind] = n;
  out["elements"] = element_kinds;
  out["element_list"] = element_list;
  out["value_callbacks"] = callbacks;
  out["bitmaps"] = bitmaps;

  // Run once, listening for the tokens and records it asks for, then click
  // each rectangle that answers a click.
  LoadedModule::Requests heard;
  Json rects = Json::array();
  {
    // Listening starts before the install, so requests made while installing are heard as well as
    // those from the ticks and clicks.
    Listening listen(host.module(), heard);
    // What the log held before is lost here; a caller that still needs it must read it first.
    host.log().clear();
    if (host.gauges().install(g, 1.0f)) {
      host.clock().tick(0.0);
      host.clock().tick(0.0);
      Mouse mouse(host);
      for (const MouseRegion& r : mouse_regions(g, sized ? width : 0, sized ? height : 0)) {
        const uint32_t type = r.record->type;
        if (type == MOUSE_RECT_PARENT_END || type == MOUSE_RECT_END) continue;
        Json rect = {{"kind", record_kind(type)}, {"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height},
                     {"depth", r.depth},
                     {"record_box", {{"x", r.record->x}, {"y", r.record->y}, {"width", r.record->width},
                                     {"height", r.record->height}}}};
        // The centre is in design pixels while hover and press take displayed pixels. The two
        // agree only at a display scale of 1, hence the 1.0f given to install. The halves round
        // down: x 10 and width 25 give 22.
        const int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
        if (type == MOUSE_RECT_TOOLTIP) {
          // The inserts are filled from the gauge's callbacks at this moment, so the text shows
          // the values of this trial run and not the format.
          rect["text"] = cp1252_to_utf8(mouse.hover(g, cx, cy));
        } else {
          rect["cursor"] = cursor_name(r.record->cursor);
          rect["help_id"] = r.record->help_id;
        }
        // Only a child's action is read as a function; a tooltip record keeps its format in action
        // instead.
        if (type == MOUSE_RECT_CHILD) {
          rect["repeats"] = (r.record->mouse_flags & MOUSE_REPEAT) != 0;
          rect["event"] = r.record->event_id ? event_entry(r.record->event_id) : Json(nullptr);
          rect["function"] = r.record->action.function != nullptr;
          // A child without the left-click flag is not pressed and gets neither "events_sent" nor
          // "windows_toggled", so readers must check that those keys exist.
          if (r.record->mouse_flags & MOUSE_LEFT_SINGLE) {
            // The counts mark where this click's entries begin: with 5 given before and 2 sent by
            // the click, since(5) yields just those 2.
            const size_t events_before = host.log().events().given();
            const size_t windows_before = host.log().window_toggles().given();
            mouse.press(g, cx, cy);
            // Releasing with no tick in between makes this a single click even on a repeating
            // child, and leaves no repeat pending when the gauge is removed.
            mouse.release();
            // The set lists an event sent several times once, and sorts by id, so the order of
            // sending is not kept.
            std::set<uint32_t> sent;
            for (const KeyEvent& e : host.log().events().since(events_before)) sent.insert(e.event);
            Json sent_list = Json::array();
            for (uint32_t e : sent) sent_list.push_back(event_entry(e));
            rect["events_sent"] = sent_list;
            // The span views the log's own storage, so it is copied into a set before anything
            // else is logged.
            const std::span<const uint32_t> toggles = host.log().window_toggles().since(windows_before);
            Json toggled = Json::array();
            for (uint32_t w : std::set<uint32_t>(toggles.begin(), toggles.end())) toggled.push_back(window_entry(w));
            rect["windows_toggled"] = toggled;
          }
        }
        rects.push_back(rect);
      }
      // Removed while the listener is still attached, so requests made during removal count too.
      host.gauges().remove(g);
    }
  }
  // Joins the tokens found in the element tree with those asked for during the run: {1, 4} and {4,
  // 9} give 1, 4, 9.
  std::set<uint32_t> all_tokens = element_tokens;
  all_tokens.insert(heard.tokens.begin(), heard.tokens.end());
  Json tokens = Json::array();
  for (uint32_t t : all_tokens) tokens.push_back(token_entry(t));
  out["tokens"] = tokens;
  std::set<std::string> names;
  // The names arrive as the module's bytes; they are converted because the JSON library's dump by
  // default throws on text that is not valid UTF-8.
  for (const std::string& name : heard.names) names.insert(cp1252_to_utf8(name));
  out["named_records"] = names;
  Json keys = Json::array();
  for (const auto& [key, actions] : failures) {
    const veldan::FailureKey* row = veldan::find_failure(key);
    keys.push_back({{"key", key}, {"name", row ? Json(row->name) : Json(nullptr)}, {"actions", actions}});
  }
  out["failure_keys"] = keys;
  std::set<uint32_t> events;
  std::set<uint32_t> windows;
  for (const Json& r : rects) {
    // Both the event a record names and those its click sent are gathered, so a child that was not
    // pressed still contributes its named event.
    if (r.contains("event") && !r["event"].is_null()) events.insert(r["event"]["id"].get<uint32_t>());
    if (r.contains("events_sent")) {
      for (const auto& e : r["events_sent"]) events.insert(e["id"].get<uint32_t>());
    }
    if (r.contains("windows_toggled")) {
      for (const auto& w : r["windows_toggled"]) windows.insert(w["ident"].get<uint32_t>());
    }
  }
  Json event_list = Json::array();
  for (uint32_t e : events) event_list.push_back(event_entry(e));
  Json window_list = Json::array();
  for (uint32_t w : windows) window_list.push_back(window_entry(w));
  out["events"] = event_list;
  out["windows"] = window_list;
  out["mouse_rectangles"] = rects;
  return out;
}

}  // namespace

// Returns, in UTF-8, the record names a gauge asks for over an install, one tick and a removal. No
// rectangle is clicked, so names asked for only on a click do not appear. A failed install still
// returns what was heard before it failed.
std::set<std::string> records_asked(PanelHost& host, GAUGEHDR* gauge) {
  LoadedModule::Requests heard;
  Listening listen(host.module(), heard);
  if (host.gauges().install(gauge, 1.0f)) {
    host.clock().tick(0.0);
    host.gauges().remove(gauge);
  }
  std::set<std::string> names;
  for (const std::string& name : heard.names) names.insert(cp1252_to_utf8(name));
  return names;
}

// The path serves as the label and for the version resource; the rest comes from the module
// already loaded in the host, so both must be the same file. Each gauge is installed and removed
// in turn.
Json describe_module(PanelHost& host, const std::string& path) {
  const PeFile& file = host.module().file();
  Json out = Json::object();
  out["module"] = path;
  out["version_resource"] = version_resource(path);
  out["export_name"] = file.export_name;
  Json exports = Json::array();
  for (const PeExport& e : file.exports) {
    exports.push_back({{"name", e.name}, {"ordinal", e.ordinal}, {"section", e.section}});
  }
  out["exports"] = exports;
  out["imports"] = file.imports;
  if (const LINKAGE_HEAD* l = host.module().linkage(); l && readable_memory(l, sizeof(LINKAGE_HEAD))) {
    out["linkage"] = {{"module_id", l->module_id}, {"version", l->version}, {"flags", l->flags},
                      {"priority", l->priority}};
  } else {
    out["linkage"] = nullptr;
  }
  Renderer renderer(host);
  Json gauges = Json::array();
  for (size_t i = 0; i < host.module().table_length(); ++i) {
    // Empty table slots are skipped but the index stays the table position: with slot 1 of 3
    // empty, the gauges listed are 0 and 2.
    if (GAUGEHDR* g = host.module().gauge(i)) gauges.push_back(describe_gauge(host, renderer, i, g));
  }
  out["gauges"] = gauges;
  return out;
}

namespace {

// Joins mixed lists: strings as they are, entries with an "id" through numbered, windows by their
// ident, and other values as raw JSON. An empty list gives the word in none.
std::string joined(const Json& list, const char* none = "none") {
  std::string out;
  for (const auto& item : list) {
    out += out.empty() ? "" : ", ";
    if (item.is_string()) {
      out += item.get<std::string>();
    } else if (item.is_object() && item.contains("id")) {
      out += numbered(item, "id");
    } else if (item.is_object() && item.contains("ident")) {
      out += item["ident"].dump();
    } else {
      out += item.dump();
    }
  }
  return out.empty() ? none : out;
}

}  // namespace

// Through a const object, operator[] on a missing key is undefined behaviour in this JSON library.
// Keys that may be absent are therefore tested with contains or read with value, and those that
// may be null are tested before get, which throws on a wrong type.
std::string module_info_text(const Json& info) {
  std::string out = info["module"].get<std::string>() + "\n";
  const Json& version = info["version_resource"];
  if (version.is_null()) {
    out += "  version resource: none\n";
  } else {
    // Both numbers are missing when the resource has strings but no fixed block; a question mark
    // then stands in.
    out += "  version resource: file " + version.value("file_version", std::string("?")) + ", product " +
           version.value("product_version", std::string("?")) + "\n";
    if (version.contains("strings")) {
      for (const auto& [key, value] : version["strings"].items()) out += "    " + key + ": " + value.get<std::string>() + "\n";
    }
  }
  out += "  export directory name: " + info["export_name"].get<std::string>() + "\n";
  std::string exports;
  for (const Json& e : info["exports"]) {
    exports += (exports.empty() ? "" : ", ") + e["name"].get<std::string>() + " @" + std::to_string(e["ordinal"].get<int>());
  }
  out += "  exports: " + (exports.empty() ? std::string("none") : exports) + "\n";
  out += "  imports: " + joined(info["imports"]) + "\n";
  if (!info["linkage"].is_null()) {
    const Json& l = info["linkage"];
    out += format("  linkage: module id 0x%X, version 0x%X, flags %u, priority %u\n", l["module_id"].get<unsigned>(),
                  l["version"].get<unsigned>(), l["flags"].get<unsigned>(), l["priority"].get<unsigned>());
  }
  out += format("  gauges: %u\n", static_cast<unsigned>(info["gauges"].size()));
  for (const Json& g : info["gauges"]) {
    out += format("\n  [%d] \"%s\"", g["index"].get<int>(), g["name"].get<std::string>().c_str());
    if (!g["size"].is_null()) {
      out += format(": %d x %d design pixels, shown %u wide (scale %s)", g["size"]["width"].get<int>(),
                    g["size"]["height"].get<int>(), g["design_width"].get<unsigned>(),
                    number_text(g["default_scale"].get<double>(), 4).c_str());
    }
    out += "\n";
    out += "    routines: " + joined(g["routines"]) + (g["gauge_callback"].get<bool>() ? "; gauge callback" : "") + "\n";
    std::string elements;
    for (const auto& [kind, n] : g["elements"].items()) {
      elements += (elements.empty() ? "" : ", ") + std::to_string(n.get<int>()) + " " + kind;
    }
    out += "    elements: " + (elements.empty() ? std::string("none") : elements) +
           format("; %d value callbacks\n", g["value_callbacks"].get<int>());
    if (g.contains("element_list")) {
      for (const Json& e : g["element_list"]) {
        std::string line = format("      %-12s %5d", e["kind"].get<std::string>().c_str(), e["bitmap"].get<int>());
        std::string from;
        for (const Json& t : e["sources"]) from += (from.empty() ? "" : ", ") + numbered(t, "id");
        if (!from.empty()) line += "  from " + from;
        if (!e["table_points"].is_null()) line += "; table of " + counted(e["table_points"].get<long long>(), "point");
        std::string fails;
        for (const Json& f : e["failure_keys"]) {
          fails += (fails.empty() ? "" : ", ") + numbered(f, "key") + " (" + f["action"].get<std::string>() + ")";
        }
        if (!fails.empty()) line += "; on failure " + fails;
        out += line + "\n";
      }
    }
    std::string tokens;
    for (const Json& t : g["tokens"]) tokens += (tokens.empty() ? "" : ", ") + numbered(t, "id");
    out += "    tokens read: " + (tokens.empty() ? std::string("none") : tokens) + "\n";
    // Unlike the lists around it, this line is left out when empty instead of saying "none".
    if (!g["named_records"].empty()) out += "    named records: " + joined(g["named_records"]) + "\n";
    std::string failures;
    for (const Json& f : g["failure_keys"]) {
      failures += (failures.empty() ? "" : ", ") + numbered(f, "key") + " (" + joined(f["actions"]) + ")";
    }
    out += "    failure keys: " + (failures.empty() ? std::string("none") : failures) + "\n";
    out += "    events sent: " + joined(g["events"]) + "\n";
    out += "    panel windows toggled: " + joined(g["windows"]) + "\n";
    // The count takes in parents and tooltips as well as children; end records were never put in
    // the list.
    out += format("    mouse rectangles: %u\n", static_cast<unsigned>(g["mouse_rectangles"].size()));
    for (const Json& r : g["mouse_rectangles"]) {
      // The box as the record holds it, relative to its parent; where the
      // host reads it otherwise (the outermost 0, 0, 0, 0 is the whole
      // gauge), what it covers on the gauge too.
      const Json& box = r["record_box"];
      // The starred width pads an empty string to two columns per level, so a record at depth 2 is
      // indented 4 more than its outermost parent.
      out += format("      %*s%-7s (%d, %d, %d x %d)", 2 * r["depth"].get<int>(), "", r["kind"].get<std::string>().c_str(),
                    box["x"].get<int>(), box["y"].get<int>(), box["width"].get<int>(), box["height"].get<int>());
      // A 0 by 0 outermost box in a 400 by 300 gauge reads "(0, 0, 0 x 0) the whole gauge, (0, 0,
      // 400 x 300)".
      if (r["depth"].get<int>() == 0 && r["kind"] == "parent" && box["width"].get<int>() == 0 && box["height"].get<int>() == 0) {
        out += format(" the whole gauge, (%d, %d, %d x %d)", r["x"].get<int>(), r["y"].get<int>(), r["width"].get<int>(),
                      r["height"].get<int>());
      }
      // A tooltip entry has "text" but no cursor or help id, and the other kinds the reverse, so
      // these branches must match those in describe_gauge.
      if (r["kind"] == "tooltip") {
        out += ": \"" + r["text"].get<std::string>() + "\"";
      } else {
        out += " cursor " + r["cursor"].get<std::string>() + format(", help id 0x%x", r["help_id"].get<uint32_t>());
      }
      if (r["kind"] == "child") {
        if (!r["event"].is_null()) out += ", event " + numbered(r["event"], "id");
        if (r["function"].get<bool>()) out += ", a function";
        if (r["repeats"].get<bool>()) out += ", repeats";
        // What was sent is printed only when it adds something. Event 5 with [5] sent prints
        // nothing more; event 5 with [5, 8], or no named event with [8], prints the list. The
        // objects compare equal because event_entry built both.
        if (r.contains("events_sent") && !r["events_sent"].empty() &&
            !(r["events_sent"].size() == 1 && !r["event"].is_null() && r["events_sent"][0] == r["event"])) {
          out += "; sends " + joined(r["events_sent"]);
        }
        if (r.contains("windows_toggled") && !r["windows_toggled"].empty()) {
          out += "; toggles window " + joined(r["windows_toggled"]);
        }
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace panel::inspect
