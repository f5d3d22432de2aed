/*
 * Builds a module's HTML report as one string out of JSON results, and writes the PNG files that
 * the page shows. draw_gauges and draw_windows write the pictures under the report's folder, while
 * page_html reads no picture and only names them by relative path, so both sides must form the
 * same names. Each section function returns its own piece of HTML, and page_html joins the pieces
 * with the style and the script. The sections are tied together by ids, class names and data-row
 * values, which have to agree between the HTML, kStyle and kScript.
 */
#include "report/report_page.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/format.h"
#include "core/panel_host.h"
#include "panel/panel_drawing.h"
#include "render/render.h"
#include "support/files.h"

namespace panel::report {

namespace {

using Json = nlohmann::ordered_json;

// Text as HTML character data or attribute value.
std::string html(const std::string& text) {
  // Works in one pass over the input, so the ampersand of an entity it has just written is not
  // escaped again. A single quote passes unchanged, so an attribute that holds the result must
  // stand in double quotes, as those on this page do.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Null becomes empty text, which validation_section relies on: a check without a gauge falls into
// the group named by the empty string. Values that are neither text nor null come out as their
// JSON, so the number 5 gives "5".
std::string json_text(const Json& j) { return j.is_string() ? j.get<std::string>() : j.is_null() ? "" : j.dump(); }

// The last part of a path: the name the page shows for a file given by its path.
std::string file_name_of(const std::string& path) {
  // Both separators count, so Windows and Unix paths are cut alike. A path that ends in a
  // separator gives an empty name.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file name made of a gauge's name: letters, digits, - and _ kept.
std::string file_name(const std::string& name) {
  // Each other byte becomes one underscore, so "Fuel Qty #1" gives "Fuel_Qty__1". The cast is
  // needed because isalnum is undefined for negative char values, and an empty name becomes
  // "gauge" so that the file still has a stem. draw_gauges and page_html both call this, and a
  // picture is found only while they agree.
  std::string out;
  for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out.empty() ? "gauge" : out;
}

// The status words of the checks are class names here, as are held and not-held, so a status
// renamed elsewhere loses its colour. Pictures inside .map get no max-width, unlike those of
// .compare and #panel: the rectangles over them are placed in pixels and would no longer fit a
// shrunken picture. The zero line height removes the gap that an inline image leaves below itself.
const char* kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 24px; color: #222; background: #fafafa; }
h1 { font-size: 22px; } h2 { font-size: 18px; margin-top: 32px; border-bottom: 1px solid #ccc; }
h3 { font-size: 15px; margin-bottom: 4px; }
table { border-collapse: collapse; font-size: 13px; margin: 8px 0; }
th, td { border: 1px solid #ccc; padding: 3px 6px; text-align: left; vertical-align: top; }
th { background: #eee; }
.status { font-weight: bold; white-space: nowrap; }
.PASS { color: #fff; background: #2e7d32; } .FAIL { color: #fff; background: #c62828; }
.MISSING { color: #000; background: #f9a825; } .SKIPPED { color: #000; background: #bdbdbd; }
.CRASHED, .TIMEOUT { color: #fff; background: #6a1b9a; }
.summary span.zero { color: #555; background: #e6e6e6; }
.verdict { font-weight: bold; padding: 2px 8px; border-radius: 3px; color: #fff; }
.verdict.passed { background: #2e7d32; } .verdict.failed { background: #c62828; }
nav#contents { background: #fff; border: 1px solid #ccc; padding: 4px 16px; display: inline-block; }
nav#contents ol { margin: 4px 0; padding-left: 20px; } nav#contents li { margin: 2px 0; }
details { margin: 6px 0; } summary { cursor: pointer; font-weight: bold; }
table.facts th { width: 9em; }
.compare img, #panel img { max-width: 100%; height: auto; }
.compare { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); gap: 12px; }
.compare figure { margin: 0; }
.held { color: #fff; background: #2e7d32; } .not-held { color: #fff; background: #c62828; }
.summary span { display: inline-block; padding: 2px 8px; margin-right: 6px; border-radius: 3px; }
.pictures { display: flex; gap: 16px; align-items: flex-start; flex-wrap: wrap; }
.pictures figure { margin: 0; } figcaption { font-size: 12px; color: #555; }
.map { position: relative; display: inline-block; line-height: 0; }
.map .rect { position: absolute; box-sizing: border-box; border: 1px solid rgba(255, 60, 60, 0.9); }
.map .rect.parent { border: 1px dashed rgba(255, 255, 0, 0.7); }
.map .rect.tooltip { border: 1px dotted rgba(0, 255, 255, 0.6); }
.map .rect.lit, tr.lit td { background: rgba(255, 235, 59, 0.45); }
img { image-rendering: pixelated; background: #333; }
)";

// Hovering a rectangle of a mouse map lights its row, and the other way round;
// when the page has loaded it says how many of its pictures loaded.
const char* kScript = R"(
for (const r of document.querySelectorAll('[data-row]')) {
  const light = on => { for (const e of document.querySelectorAll('[data-row="' + r.dataset.row + '"]')) e.classList.toggle('lit', on); };
  r.addEventListener('mouseenter', () => light(true));
  r.addEventListener('mouseleave', () => light(false));
}
window.addEventListener('load', () => {
  const images = [...document.images];
  const loaded = images.filter(i => i.complete && i.naturalWidth > 0).length;
  document.body.dataset.imagesLoaded = loaded + '/' + images.length;
});
)";

// The counts of the checks' statuses, a zero in a neutral colour.
std::string counts_line(const Json& v) {
  // The counts object must hold all six keys, because operator[] on a const Json cannot add one
  // that is absent.
  std::string out = "<p class=\"summary\">";
  const std::pair<const char*, const char*> counts[] = {{"passed", "PASS"},  {"failed", "FAIL"},
                                                        {"missing", "MISSING"}, {"skipped", "SKIPPED"},
                                                        {"crashed", "CRASHED"}, {"timed_out", "TIMEOUT"}};
  for (const auto& [key, status] : counts) {
    const int n = v["counts"][key].get<int>();
    // The key is a character pointer, so it is made a string to compare its text rather than its
    // address. It is the one key with an underscore to replace.
    const std::string words = std::string(key) == "timed_out" ? "timed out" : key;
    // The status doubles as the class that colours the span: 3 failed gets class FAIL, 0 failed
    // gets class zero.
    out += format("<span class=\"%s\">%d %s</span>", n == 0 ? "zero" : status, n, words.c_str());
  }
  return out + "</p>\n";
}

// A message with the module's path cut to its file name, as the page names
// it: "Z:\\x\\bin\\M.dll" becomes "M.dll".
std::string without_folders(std::string text, const std::string& module) {
  const std::string name = file_name_of(module);
  // An empty name would be found at each position and the words before it erased, so it ends the
  // loop at once. The search goes on one past the name's new place, so the same occurrence is not
  // met again.
  for (size_t at = text.find(name); !name.empty() && at != std::string::npos; at = text.find(name, at + 1)) {
    // The path is taken to begin after the nearest space, double quote or opening parenthesis. In
    // load "Z:\bin\M.dll" the name is found at 13 and the walk stops at 6, just after the quote;
    // seven characters go and the name then starts at 6.
    size_t start = at;
    while (start > 0 && text[start - 1] != ' ' && text[start - 1] != '"' && text[start - 1] != '(') --start;
    text.erase(start, at - start);
    at = start;
  }
  return text;
}

// The checks in groups: the module's own, then each gauge's, in the order
// they ran; a group with a check that did not pass open, the rest folded.
std::string validation_section(const Json& v, const std::string& module) {
  std::string out = "<h2 id=\"validation\">Validation</h2>\n" + counts_line(v);
  // A vector rather than a set, so that the groups keep the order in which their first checks ran.
  std::vector<std::string> groups;
  for (const Json& c : v["checks"]) {
    const std::string gauge = json_text(c["gauge"]);
    if (std::find(groups.begin(), groups.end(), gauge) == groups.end()) groups.push_back(gauge);
  }
  // The checks are read again for each group, so a gauge's checks come together even where others
  // ran between them.
  for (const std::string& gauge : groups) {
    std::string rows;
    int checks = 0, passed = 0;
    double seconds = 0;
    for (const Json& c : v["checks"]) {
      if (json_text(c["gauge"]) != gauge) continue;
      const std::string status = c["status"].get<std::string>();
      ++checks;
      // A skipped check counts as passed here, so it does not unfold its group, though counts_line
      // still shows it apart. Of 5 checks with 3 PASS, 1 SKIPPED and 1 FAIL, passed is 4, and the
      // group opens with "1 did not pass".
      passed += status == "PASS" || status == "SKIPPED";
      seconds += c["seconds"].get<double>();
      rows += format("<tr class=\"check\"><td class=\"status %s\">%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n",
                     status.c_str(), status.c_str(), html(c["id"].get<std::string>()).c_str(),
                     html(without_folders(c["message"].get<std::string>(), module)).c_str(), duration_text(c["seconds"].get<double>()).c_str());
    }
    const std::string name = gauge.empty() ? "The module" : "\"" + gauge + "\"";
    const std::string verdict = passed == checks ? "all passed" : format("%d did not pass", checks - passed);
    out += format("<details%s><summary>%s: %s, %s (%s)</summary>\n", passed == checks ? "" : " open",
                  html(name).c_str(), counted(checks, "check").c_str(), verdict.c_str(), duration_text(seconds).c_str());
    out += "<table class=\"checks\">\n<tr><th>Status</th><th>Check</th><th>Message</th><th>Time</th></tr>\n" + rows +
           "</table>\n</details>\n";
  }
  return out;
}

// One gauge: its pictures at the three scales, its mouse map (the picture
// at scale 1 with each rectangle over it) and the table of its rectangles.
std::string gauge_section(const Json& g, const std::string& base) {
  // The index makes the id that contents_section links to, so both must write it as gauge-N. The
  // base is the pictures' path without the scale and ending: base A with scale 2 names A_2.png.
  std::string out = format("<h3 id=\"gauge-%d\">[%d] %s</h3>\n", g["index"].get<int>(), g["index"].get<int>(),
                           html(g["name"].get<std::string>()).c_str());
  if (!g["size"].is_null()) {
    out += format("<p>%d x %d design pixels, shown %u wide on a panel; tokens read: ", g["size"]["width"].get<int>(),
                  g["size"]["height"].get<int>(), g["design_width"].get<unsigned>());
    std::string tokens;
    for (const Json& t : g["tokens"]) {
      tokens += (tokens.empty() ? "" : ", ") + std::to_string(t["id"].get<uint32_t>()) +
                (t["name"].is_null() ? "" : std::string(" ") + t["name"].get<std::string>());
    }
    out += html(tokens.empty() ? "none" : tokens) + "</p>\n";
  }
  out += "<div class=\"pictures\">\n";
  // These names repeat what draw_gauges writes: the base, an underscore, number_text of the scale,
  // then .png. A change to kScales or to number_text reaches both, but a change to the pattern has
  // to be made in both places.
  for (double s : kScales) {
    out += format("<figure><img src=\"%s_%s.png\" alt=\"%s at scale %s\"><figcaption>scale %s</figcaption></figure>\n",
                  base.c_str(), number_text(s).c_str(), html(g["name"].get<std::string>()).c_str(),
                  number_text(s).c_str(), number_text(s).c_str());
  }
  // The map reuses the gauge's picture at scale 1, where one design pixel is one picture pixel, so
  // the rectangles' coordinates can serve as CSS pixels unchanged. This needs 1 to stay among
  // kScales and number_text to write it as "1".
  out += format("<figure><div class=\"map\"><img src=\"%s_1.png\" alt=\"mouse map of %s\">", base.c_str(),
                html(g["name"].get<std::string>()).c_str());
  const Json& rects = g["mouse_rectangles"];
  for (size_t k = 0; k < rects.size(); ++k) {
    const Json& r = rects[k];
    // The data-row value, gauge index and rectangle number, is what kScript uses to pair this box
    // with its table row: rectangle 0 of gauge 2 is "2-0" in both. The index is part of it because
    // rectangle numbers start again at 0 in each gauge. The kind serves as a class, which gives
    // parent and tooltip boxes their own borders.
    out += format("<div class=\"rect %s\" data-row=\"%d-%u\" style=\"left:%dpx;top:%dpx;width:%dpx;height:%dpx\"></div>",
                  r["kind"].get<std::string>().c_str(), g["index"].get<int>(), static_cast<unsigned>(k), r["x"].get<int>(), r["y"].get<int>(),
                  r["width"].get<int>(), r["height"].get<int>());
  }
  out += "</div><figcaption>mouse map (hover a rectangle)</figcaption></figure>\n</div>\n";
  out += "<table class=\"rectangles\">\n<tr><th>#</th><th>Kind</th><th>Box</th><th>Cursor</th><th>Help id</th>"
         "<th>Event or function</th><th>A click sent</th><th>Tooltip</th></tr>\n";
  for (size_t k = 0; k < rects.size(); ++k) {
    const Json& r = rects[k];
    std::string action;
    // An event as "65883 ALTIMETER_SETTING_UP", its number alone where the host has no name for it.
    auto event_words = [](const Json& e) {
      if (e.is_string()) return e.get<std::string>();  // already in words
      std::string words = std::to_string(e["id"].get<uint32_t>());
      if (!e["name"].is_null()) words += ' ' + e["name"].get<std::string>();
      return words;
    };
    // A rectangle may have an event, a function or both, and the parts are joined in that order:
    // an event with a function that repeats reads "event 65883 ALTIMETER_SETTING_UP; a function,
    // repeats". A null event is treated like an absent one.
    if (r.contains("event") && !r["event"].is_null()) action = "event " + event_words(r["event"]);
    if (r.value("function", false)) action += std::string(action.empty() ? "" : "; ") + "a function";
    if (r.value("repeats", false)) action += ", repeats";
    std::string sent;
    // What a click really sent is kept apart from what the record declares above. Events come
    // first and toggled windows after them, in one comma-separated list, and either key may be
    // absent.
    if (r.contains("events_sent")) {
      for (const Json& e : r["events_sent"]) sent += (sent.empty() ? "" : ", ") + event_words(e);
    }
    if (r.contains("windows_toggled")) {
      for (const Json& w : r["windows_toggled"]) sent += (sent.empty() ? "" : ", ") + std::string("window ") + w["ident"].dump();
    }
    // Nesting shows as two dots a level before the kind, so depth 2 gives four dots. The c_str()
    // pointers belong to temporaries that live until the end of this statement, long enough for
    // format to read them; storing such a pointer first would leave it dangling.
    out += format("<tr data-row=\"%d-%u\"><td>%u</td><td>%s</td><td>(%d, %d, %d x %d)</td><td>%s</td><td>%s</td>"
                  "<td>%s</td><td>%s</td><td>%s</td></tr>\n",
                  g["index"].get<int>(), static_cast<unsigned>(k), static_cast<unsigned>(k), std::string(r["depth"].get<int>() * 2, '.').append(r["kind"].get<std::string>()).c_str(),
                  r["x"].get<int>(), r["y"].get<int>(), r["width"].get<int>(), r["height"].get<int>(),
                  html(r.value("cursor", std::string())).c_str(),
                  r.contains("help_id") ? format("0x%x", r["help_id"].get<uint32_t>()).c_str() : "",
                  html(action).c_str(), html(sent).c_str(), html(r.value("text", std::string())).c_str());
  }
  return out + "</table>\n";
}

// Writes the picture as a PNG at path, making its folder first; false with
// "cannot write PATH: REASON" in *error when it cannot.
bool write_picture(const Canvas& picture, const std::string& path, std::string* error) {
  std::string reason;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // A path without a folder part needs no folder made. The error pointer is written without a test
  // on each failure, so callers must pass a real string.
  if (!folder.empty() && !support::make_folders(folder, &reason)) {
    *error = "cannot make the folder " + folder + ": " + reason;
    return false;
  }
  const std::vector<unsigned char> bytes = picture.png();
  // An empty result from png() is taken as a failed encoding, so no empty file is written in its
  // place.
  if (bytes.empty()) {
    *error = "cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  if (!support::write_file(path, bytes, &reason)) {
    *error = "cannot write " + path + ": " + reason;
    return false;
  }
  return true;
}

// The summary first: what the module is, its verdict and counts, how long it all took.
std::string summary_section(const PageContents& page) {
  const Json& info = page.info;
  const Json& v = page.validation;
  // A flight counts only when a scenario was named and its result is a JSON object. Without one
  // the verdict rests on the validation alone; with one, both must have passed. A result that
  // lacks its "passed" key counts as failed.
  const bool flown = !page.scenario.empty() && page.flight.is_object();
  const bool passed = v.value("passed", false) && (!flown || page.flight.value("passed", false));
  std::string out = "<h2 id=\"summary\">Summary</h2>\n<table class=\"facts\">\n";
  out += "<tr><th>Module</th><td>" + html(file_name_of(page.module)) + "</td></tr>\n";
  std::string versions;
  // The version resource may be null or have no strings, and the row then says so. Its key must
  // still be there, since info is const here and operator[] cannot supply it.
  if (info.is_object() && info["version_resource"].is_object() && info["version_resource"].contains("strings")) {
    for (const auto& [key, value] : info["version_resource"]["strings"].items()) {
      versions += "<b>" + html(key) + "</b>: " + html(value.get<std::string>()) + "<br>";
    }
  }
  out += "<tr><th>Version</th><td>" + (versions.empty() ? std::string("no version resource") : versions) + "</td></tr>\n";
  out += format("<tr><th>Verdict</th><td><span class=\"verdict %s\">%s</span></td></tr>\n", passed ? "passed" : "failed",
                passed ? "passed" : "failed");
  out += "<tr><th>Checks</th><td>" + counts_line(v) + "</td></tr>\n";
  if (flown) {
    int held = 0, expected = 0;
    for (const Json& e : page.flight["expectations"]) ++expected, held += e["held"].get<bool>();
    out += format("<tr><th>Flight</th><td>%s: %d of %s held</td></tr>\n", html(file_name_of(page.scenario)).c_str(), held,
                  counted(expected, "expectation").c_str());
  }
  const size_t gauges = info.is_object() && info.contains("gauges") ? info["gauges"].size() : 0;
  std::string imports;
  if (info.is_object() && info.contains("imports")) {
    for (const Json& i : info["imports"]) imports += (imports.empty() ? "" : ", ") + html(i.get<std::string>());
  }
  out += "<tr><th>Gauges</th><td>" + counted(gauges, "gauge") + "</td></tr>\n";
  out += "<tr><th>Imports</th><td>" + (imports.empty() ? std::string("none") : imports) + "</td></tr>\n";
  // A time of zero or less leaves the row out instead of showing a meaningless duration.
  if (page.seconds > 0) out += "<tr><th>Duration</th><td>" + duration_text(page.seconds) + "</td></tr>\n";
  return out + "</table>\n";
}

// The contents list: a link to each section the page has, and to each gauge.
std::string contents_section(const PageContents& page) {
  // Each link needs an element with the same id in the body. The panel and flight links hang on
  // the same tests that page_html uses for those sections, so change the two together or a link
  // will lead nowhere.
  std::string out = "<nav id=\"contents\"><b>Contents</b>\n<ol>\n<li><a href=\"#summary\">Summary</a></li>\n";
  if (!page.panel.empty()) out += "<li><a href=\"#panel\">Panel</a></li>\n";
  out += "<li><a href=\"#gauges\">Gauges</a><ol>\n";
  for (const Json& g : page.info["gauges"]) {
    out += format("<li><a href=\"#gauge-%d\">%s</a></li>\n", g["index"].get<int>(), html(g["name"].get<std::string>()).c_str());
  }
  out += "</ol></li>\n";
  if (!page.scenario.empty()) out += "<li><a href=\"#flight\">Flight</a></li>\n";
  out += "<li><a href=\"#validation\">Validation</a></li>\n<li><a href=\"#fuzz\">Fuzz findings</a></li>\n</ol></nav>\n";
  return out;
}

std::string panel_section(const PageContents& page) {
  // The section's id is both the target of the contents link and what the "#panel img" rule in
  // kStyle matches to keep wide window pictures within the page.
  std::string body = "<section id=\"panel\"><h2>Panel: " + html(file_name_of(page.panel)) + "</h2>\n";
  for (const WindowPicture& w : page.windows) {
    body += format("<h3>%s (%s)</h3>\n<img src=\"%s\" alt=\"window %s\">\n", html(w.title).c_str(), w.what.c_str(),
                   w.file.c_str(), html(w.title).c_str());
  }
  return body + "</section>\n";
}

// A file the flight wrote, relative to the page in dir.
std::string from_page(const std::string& path, const std::string& dir) {
  // With dir "out", "out/gauges/A_1.png" becomes "gauges/A_1.png". The added slash keeps
  // "out2/A.png" from matching. The comparison is of plain text, so both must be spelled alike; a
  // path that does not start with dir is cut to its file name.
  const std::string prefix = dir + "/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : file_name_of(path);
}

// A picture's caption: its file's name without the folder and the ending,
// its words apart ("panel turn left").
std::string caption(const std::string& path) {
  // "panel/turn_left.png" gives "turn left". The size test leaves a name that is nothing but
  // ".png" as it is, so the caption is not empty.
  std::string name = file_name_of(path);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
  for (char& c : name) c = c == '_' ? ' ' : c;
  return name;
}

// The ending is matched in lower case only; a file with another ending is listed by flight_section
// as data, as a link rather than a picture.
bool is_picture(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0; }

std::string flight_section(const PageContents& page, const std::string& dir) {
  const Json& flight = page.flight;
  std::string body;
  body += "<h2 id=\"flight\">Flight: " + html(flight["title"].get<std::string>()) + "</h2>\n";
  body += format("<p>%s, %s s of flight: %s</p>\n", html(file_name_of(page.scenario)).c_str(),
                 number_text(flight["seconds"].get<double>(), 4).c_str(),
                 flight["passed"].get<bool>() ? "every expectation held" : html(flight["message"].get<std::string>()).c_str());
  body += "<table id=\"expectations\">\n<tr><th>Held</th><th>Line</th><th>Condition</th><th>At</th><th>Message</th></tr>\n";
  for (const Json& e : flight["expectations"]) {
    const bool held = e["held"].get<bool>();
    body += format("<tr><td class=\"status %s\">%s</td><td>%d</td><td>%s</td><td>%s s</td><td>%s</td></tr>\n",
                   held ? "held" : "not-held", held ? "held" : "not held", e["line"].get<int>(),
                   html(e["condition"].get<std::string>()).c_str(), number_text(e["seconds"].get<double>()).c_str(),
                   html(e["message"].get<std::string>()).c_str());
  }
  body += "</table>\n";
  // Pictures compared with kept ones: the kept, the actual and the difference side by side.
  std::vector<std::string> compared;
  if (flight.contains("pictures")) {
    size_t k = 0;
    for (const Json& p : flight["pictures"]) {
      const std::string actual = from_page(p["actual"].get<std::string>(), dir);
      // Kept in the page-relative form that from_page gives, the same form the file list below is
      // turned into, so that a picture already shown here is recognised there and not shown twice.
      compared.push_back(actual);
      // Kept copies are matched to the flight's pictures by position, not by name, so the caller
      // must fill the list in the same order. A list that is too short, or an empty entry, leaves
      // out just the "kept" figure.
      const std::string kept = k < page.kept_copies.size() ? page.kept_copies[k] : "";
      ++k;
      body += format("<h3>%s: %s</h3>\n<div class=\"compare\">\n", html(caption(actual)).c_str(),
                     html(p["message"].get<std::string>()).c_str());
      if (!kept.empty()) {
        body += format("<figure><img src=\"%s\" alt=\"kept\"><figcaption>kept</figcaption></figure>\n", html(kept).c_str());
      }
      body += format("<figure><img src=\"%s\" alt=\"actual\"><figcaption>actual</figcaption></figure>\n", html(actual).c_str());
      // The difference is a string only where a difference picture was made; otherwise the row
      // holds the other figures alone.
      if (p["difference"].is_string()) {
        const std::string difference = from_page(p["difference"].get<std::string>(), dir);
        compared.push_back(difference);
        body += format("<figure><img src=\"%s\" alt=\"difference\"><figcaption>difference</figcaption></figure>\n",
                       html(difference).c_str());
      }
      body += "</div>\n";
    }
  }
  body += "<div class=\"pictures\">\n";
  std::string data;
  // Pictures go straight into the open block, while links to other files gather in data, because
  // their paragraph can follow only once the block is closed.
  for (const Json& f : flight["files"]) {
    const std::string path = from_page(f.get<std::string>(), dir);
    if (std::find(compared.begin(), compared.end(), path) != compared.end()) continue;
    if (is_picture(path)) {
      body += format("<figure><img src=\"%s\" alt=\"%s\"><figcaption>%s</figcaption></figure>\n", html(path).c_str(),
                     html(caption(path)).c_str(), html(caption(path)).c_str());
    } else {
      data += format("%s<a href=\"%s\">%s</a>", data.empty() ? "" : ", ", html(path).c_str(), html(file_name_of(path)).c_str());
    }
  }
  body += "</div>\n";
  if (!data.empty()) body += "<p>Data: " + data + "</p>\n";
  return body;
}

}  // namespace

// Each gauge goes through install, tick, render and remove, in that order. The renderer draws what
// the last frame left, so without the tick there would be no computed frame to show.
bool draw_gauges(PanelHost& host, const Json& info, const std::string& dir, std::string* error) {
  Renderer renderer(host);
  for (const Json& g : info["gauges"]) {
    GAUGEHDR* gauge = host.module().gauge(g["index"].get<size_t>());
    // A gauge that is absent or will not install is passed over without an error: it gets no
    // pictures, and the others are still drawn.
    if (!gauge || !host.gauges().install(gauge, 1.0f)) continue;
    host.clock().tick(0.0);
    for (double s : kScales) {
      int w = 0, h = 0;
      if (!renderer.picture_size(gauge, s, &w, &h)) continue;
      const std::string path = dir + "/gauges/" + file_name(g["name"].get<std::string>()) + "_" + number_text(s) + ".png";
      if (!write_picture(renderer.render(gauge, s), path, error)) return false;
    }
    host.gauges().remove(gauge);
  }
  return true;
}

bool draw_windows(Renderer& renderer, const PanelHost& host, const PanelFile& file, const std::string& dir,
                  std::vector<WindowPicture>* out, std::string* error) {
  for (const PanelWindow& w : file.windows) {
    // The name is relative to the page and goes into the entry as it is; dir is put before it only
    // for writing. The main window is named "main", the others by their ident, so ident 50 gives
    // panel/window_50.png.
    const std::string name = "panel/window_" + (w.main ? std::string("main") : std::to_string(w.ident)) + ".png";
    if (!write_picture(draw_window(renderer, host, w), dir + "/" + name, error)) return false;
    // Added after the file is written, so the entries this call adds name pictures that were
    // written. The list is not cleared first, and on failure the earlier entries stay in it.
    out->push_back({.title = w.title, .what = w.main ? "the main panel" : "ident " + std::to_string(w.ident), .file = name});
  }
  return true;
}

std::string duration_text(double seconds) {
  // Written as a negation so that NaN, which fails each comparison, gives "-" as a negative time
  // does.
  if (!(seconds >= 0)) return "-";
  // The tests run from large to small and keep two or three digits in view: 12.3 gives "12 s",
  // 2.34 gives "2.3 s", 0.0456 gives "46 ms", 0.0034 gives "3.4 ms" and 0.00025 gives 250
  // microseconds. Zero passes the larger limits and is caught before the last line, so it reads "0
  // s".
  if (seconds >= 10) return format("%.0f s", seconds);
  if (seconds >= 1) return format("%.1f s", seconds);
  if (seconds >= 0.01) return format("%.0f ms", seconds * 1e3);
  if (seconds >= 0.001) return format("%.1f ms", seconds * 1e3);
  if (seconds == 0) return "0 s";
  return format("%.0f \u00b5s", seconds * 1e6);
}

std::string page_html(const PageContents& page, const std::string& dir) {
  // The picture paths in the body are relative to dir, so the page has to be saved in dir itself.
  // dir is used here only to shorten the flight's file paths.
  std::string body = contents_section(page) + summary_section(page);
  if (!page.panel.empty()) body += panel_section(page);
  body += "<h2 id=\"gauges\">Gauges</h2>\n";
  // The folder and file_name here must match the path that draw_gauges builds, or the pictures
  // will not load.
  for (const Json& g : page.info["gauges"]) body += gauge_section(g, "gauges/" + file_name(g["name"].get<std::string>()));
  if (!page.scenario.empty()) body += flight_section(page, dir);
  body += validation_section(page.validation, page.module);
  body += "<h2 id=\"fuzz\">Fuzz findings</h2>\n<p>The report runs no fuzz. <code>panelhost validate " +
          html(file_name_of(page.module)) + " --fuzz 100000</code> calls every callback with extreme and random "
          "values and names each finding with the command that replays it.</p>\n";
  // The style and script go in as they stand, because html() would turn the script's quotes and
  // arrows into entities. The script comes last in the body, so the elements it looks up by
  // data-row already exist when it runs.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + html(file_name_of(page.module)) +
         ": panelhost report</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" + html(file_name_of(page.module)) +
         "</h1>\n" + body + "<script>" + kScript + "</script>\n</body>\n</html>\n";
}

}  // namespace panel::report
