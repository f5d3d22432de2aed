/*
 * Reads a panel file's text into windows and gauge placements, then ties these to loaded modules.
 * Reader takes the text line by line, keeps what it can and collects errors with their line
 * numbers, so one run reports many faults; what depends on the whole file waits for finish().
 * read_panel_file adds each window's picture. resolve_panel comes last, once the modules listed by
 * named_modules are loaded, and fills in each placement's gauge, design size and any height left
 * out. Each of the reading and resolving functions judges success by the errors it added itself,
 * so one PanelProblems can serve them all in turn.
 */
#include "panel/panel_file.h"

#include "image/picture_compare.h"
#include "panel/panel_drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "support/format.h"
#include "core/text_file.h"
#include "support/near_miss.h"

namespace panel {

namespace {

// The largest window side a panel file may ask for.
constexpr int kMaxWindowSide = 16384;

// Changes ASCII letters only, whatever the locale, so names with other characters match only when
// those are written alike.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// Drops a carriage return too, so lines ending in CR LF read the same as those ending in LF.
std::string_view trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The line without its comment (from the first // or ;).
std::string_view strip_comment(std::string_view line) {
  const size_t slashes = line.find("//");
  const size_t semicolon = line.find(';');
  // find gives npos, the largest size_t, for a mark that is not there, so min picks the earlier
  // mark, or the whole line when there is neither. Nothing quotes a mark: a title or file name
  // ends at its first ; or //.
  return line.substr(0, std::min(slashes, semicolon));
}

// Gives at least one part, even for empty text, and keeps empty parts: "1,,3" gives three, the
// middle one empty. Callers count on both, one to read parts[0] at once and the other to refuse a
// missing number.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(separator, start);
    parts.push_back(trim(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool integer(std::string_view s, long long* out) {
  if (s.empty()) return false;
  // from_chars does not accept a leading plus, so it is taken off first.
  if (s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  // The whole text has to be used up, so "12x" fails, and so does a number too large for long
  // long.
  return ec == std::errc{} && end == s.data() + s.size();
}

// "WindowNN" (any case, one to three digits) into NN.
bool window_number(std::string_view name, int* number) {
  if (name.size() < 7 || name.size() > 9 || lower(name.substr(0, 6)) != "window") return false;
  long long n = 0;
  const std::string_view digits = name.substr(6);
  // Digits are checked by hand because integer() would also take a sign, and "Window-1" is not a
  // window.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  if (!integer(digits, &n)) return false;
  *number = static_cast<int>(n);
  return true;
}

// The digits a name ends in ("07" of "Windw07"), for the name it meant.
std::string trailing_digits(std::string_view name) {
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  // With no digits at the end, "00" stands in, so that the suggested name still has the shape of a
  // real one.
  return start == name.size() ? "00" : std::string(name.substr(start));
}

// "gaugeNN" into NN.
bool gauge_number(std::string_view key, int* number) {
  if (key.size() < 6 || key.size() > 8 || lower(key.substr(0, 5)) != "gauge") return false;
  const std::string_view digits = key.substr(5);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  long long n = 0;
  if (!integer(digits, &n)) return false;
  *number = static_cast<int>(n);
  return true;
}

// Reads one file, then is done: the section and key tables are not reset between calls to read().
// It writes straight into out and only ever adds to problems.
class Reader {
 public:
  Reader(const std::string& source, PanelFile* out, PanelProblems* problems)
      : source_(source), out_(out), problems_(problems) {}

  void read(std::string_view text) {
    int line = 0;
    size_t start = 0;
    while (start <= text.size()) {
      // The last line may lack a newline: end is then the text's size, and start moves past it,
      // which ends the loop. An empty text still counts as one empty line.
      const size_t end = std::min(text.find('\n', start), text.size());
      ++line;
      read_line(line, trim(strip_comment(text.substr(start, end - start))));
      start = end + 1;
    }
    finish();
  }

 private:
  // None holds before the first head, where a key is an error. Unknown covers a head that was
  // refused or not recognised; its keys are skipped in silence, since the head has already been
  // reported.
  enum class Section { None, Titles, Window, Unknown };

  void error(int line, const std::string& what) {
    problems_->errors.push_back(source_ + ":" + std::to_string(line) + ": " + what);
  }
  void warning(int line, const std::string& what) {
    problems_->warnings.push_back(source_ + ":" + std::to_string(line) + ": " + what);
  }

  void read_line(int line, std::string_view text) {
    if (text.empty()) return;
    if (text.front() == '[') {
      // A lone "[" fails here as well, its last character being the bracket itself, so the substr
      // below has at least two characters to strip.
      if (text.back() != ']') {
        section_ = Section::Unknown;  // its keys belong to no section read
        return error(line, "a section head must end with ]");
      }
      return begin_section(line, trim(text.substr(1, text.size() - 2)));
    }
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return error(line, "expected KEY=VALUE or [SECTION], not \"" + std::string(text) + "\"");
    const std::string_view key = trim(text.substr(0, eq));
    const std::string_view value = trim(text.substr(eq + 1));
    if (key.empty()) return error(line, "a key is missing before =");
    if (section_ == Section::None) return error(line, std::string(key) + " stands outside any section");
    if (section_ == Section::Unknown) return;
    const std::string k = lower(key);
    // Keys are compared in lower case, so "Ident" after "ident" is a repeat. The first value
    // stands, and the repeat is not read.
    auto [seen, fresh] = keys_.emplace(k, line);
    if (!fresh) {
      return error(line, std::string(key) + " is given twice in [" + section_name_ + "] (first at line " +
                             std::to_string(seen->second) + ")");
    }
    if (section_ == Section::Titles) return read_title(line, key, value);
    read_window_key(line, key, k, value);
  }

  void begin_section(int line, std::string_view name) {
    keys_.clear();
    section_name_ = std::string(name);
    const std::string k = lower(name);
    auto [seen, fresh] = sections_.emplace(k, line);
    if (!fresh) {
      // The repeated section's keys are skipped, so they neither alter the first section nor add
      // errors of their own.
      section_ = Section::Unknown;
      return error(line, "section [" + section_name_ + "] is given twice (first at line " +
                             std::to_string(seen->second) + ")");
    }
    int number = 0;
    if (k == "window titles") {
      section_ = Section::Titles;
    } else if (window_number(name, &number)) {
      section_ = Section::Window;
      // The window and its entries in sizes_ and idents_ are added together; finish() relies on
      // the three having the same index.
      out_->windows.push_back(PanelWindow{.line = line, .number = number});
      sizes_.push_back(false);
      idents_.push_back(false);
    } else {
      section_ = Section::Unknown;
      warning(line, "unknown section [" + section_name_ + "] ignored" +
                        did_you_mean(name, {"Window Titles", "Window" + trailing_digits(name)}));
    }
  }

  void read_title(int line, std::string_view key, std::string_view value) {
    int number = 0;
    if (!window_number(key, &number)) return warning(line, "unknown key " + std::string(key) + " in [Window Titles] ignored");
    if (value.empty()) return error(line, std::string(key) + " has no title");
    // Kept aside rather than put on a window, because the titles may come before the sections they
    // name.
    titles_[number] = {std::string(value), line};
  }

  // A list of exactly n integers within [lo, hi]; false after an error naming the key.
  bool integers(int line, std::string_view key, std::string_view value, size_t n, long long lo, long long hi,
                const char* what, std::vector<long long>* out) {
    const std::vector<std::string_view> parts = split(value, ',');
    // A wrong count makes the first pass of the loop stop, so a bad list gives one error however
    // many of its parts are wrong. out may hold some values after a failure; callers use it only
    // on success.
    bool ok = parts.size() == n;
    for (std::string_view p : parts) {
      long long v = 0;
      if (!ok || !integer(p, &v) || v < lo || v > hi) {
        ok = false;
        break;
      }
      out->push_back(v);
    }
    if (!ok) error(line, std::string(key) + "=" + std::string(value) + ": expected " + what);
    return ok;
  }

  void read_window_key(int line, std::string_view key, const std::string& k, std::string_view value) {
    // The section being read is always the last window added, so a key needs no search for its
    // window.
    PanelWindow& w = out_->windows.back();
    std::vector<long long> v;
    int number = 0;
    if (k == "size_mm") {
      sizes_.back() = true;  // given: a value refused is its one error, not also "no size"
      if (!integers(line, key, value, 2, 1, kMaxWindowSide, "W,H: two whole numbers from 1 to 16384", &v)) return;
      w.width = static_cast<int>(v[0]);
      w.height = static_cast<int>(v[1]);
    } else if (k == "position") {
      if (!integers(line, key, value, 1, 0, 8, "a screen position from 0 to 8", &v)) return;
      w.position = static_cast<int>(v[0]);
    } else if (k == "window_pos") {
      if (!integers(line, key, value, 2, -kMaxWindowSide, kMaxWindowSide, "X,Y: two whole numbers of screen pixels", &v)) return;
      w.has_window_pos = true;
      w.window_x = static_cast<int>(v[0]);
      w.window_y = static_cast<int>(v[1]);
    } else if (k == "visible") {
      if (!integers(line, key, value, 1, 0, 1, "0 or 1", &v)) return;
      w.visible = v[0] == 1;
    } else if (k == "ident") {
      idents_.back() = true;  // likewise: a refused ident is not also "no ident"
      if (lower(value) == "main_panel") {
        w.main = true;
      } else {
        // The range starts at 1, which leaves ident 0 free to mean that none was read.
        if (!integers(line, key, value, 1, 1, 0xFFFFFFFFll, "MAIN_PANEL or a whole number from 1 to 4294967295", &v)) return;
        w.ident = static_cast<uint32_t>(v[0]);
      }
    } else if (k == "background_color") {
      if (!integers(line, key, value, 3, 0, 255, "R,G,B: three whole numbers from 0 to 255", &v)) return;
      w.background = Rgba{uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), 255};
    } else if (k == "file") {
      if (value.empty()) return error(line, std::string(key) + "=: expected the file name of a picture beside the panel file");
      w.picture_file = std::string(value);
      // The line is kept because the picture is read only after the whole text, and an error then
      // has to point back here.
      w.picture_line = line;
    } else if (gauge_number(key, &number)) {
      read_gauge(line, key, value, number, &w);
    } else {
      const std::vector<std::string> known = {"size_mm", "position", "window_pos", "visible", "ident",
                                              "background_color", "file", "gauge" + trailing_digits(key)};
      warning(line, "unknown key " + std::string(key) + " in [" + section_name_ + "] ignored" + did_you_mean(key, known));
    }
  }

  void read_gauge(int line, std::string_view key, std::string_view value, int number, PanelWindow* w) {
    const std::string shape = ": expected MODULE!GaugeName, x, y, w[, h]";
    const std::vector<std::string_view> parts = split(value, ',');
    // Safe to index before the count is checked, since split never returns an empty list.
    const size_t bang = parts[0].find('!');
    if (parts.size() < 4 || parts.size() > 5 || bang == std::string_view::npos) {
      return error(line, std::string(key) + "=" + std::string(value) + shape);
    }
    PanelGauge g{.line = line, .number = number};
    g.module = std::string(trim(parts[0].substr(0, bang)));
    g.name = std::string(trim(parts[0].substr(bang + 1)));
    if (g.module.empty() || g.name.empty()) {
      return error(line, std::string(key) + ": the module and the gauge name must both be given" + shape);
    }
    // A module is named by its file name alone: without folders, and
    // without .dll (which is read past, with a warning).
    if (g.module.find_first_of("\\/:") != std::string::npos) {
      return error(line, std::string(key) + ": the module \"" + g.module +
                             "\" is named with a folder; a gauge line names a module by its file name alone "
                             "(the host looks for it beside the panel file, in --module-path and beside panelhost.exe)");
    }
    // Only the ending is cut, in any case: "Gauges.DLL" becomes "Gauges" with a warning, and
    // ".dll" alone is refused because nothing would be left.
    if (g.module.size() >= 4 && lower(g.module.substr(g.module.size() - 4)) == ".dll") {
      const std::string bare = g.module.substr(0, g.module.size() - 4);
      if (bare.empty()) return error(line, std::string(key) + ": \"" + g.module + "\" names no module before .dll" + shape);
      warning(line, std::string(key) + ": the module " + g.module + " is read as " + bare +
                        " (a gauge line names a module by its file name without .dll)");
      g.module = bare;
    }
    const char* names[] = {"x", "y", "w", "h"};
    int* fields[] = {&g.x, &g.y, &g.width, &g.height};
    for (size_t i = 1; i < parts.size(); ++i) {
      long long v = 0;
      // Parts 3 and 4 are the width and height, which must be at least 1. Parts 1 and 2 are a
      // position and may be negative here; resolve_panel then refuses one that lies outside its
      // window.
      const bool size = i >= 3;
      if (!integer(parts[i], &v) || v < (size ? 1 : -kMaxWindowSide) || v > kMaxWindowSide) {
        return error(line, std::string(key) + ": " + names[i - 1] + " \"" + std::string(parts[i]) +
                               "\" is not a whole number" + (size ? " from 1 to 16384" : " of window pixels"));
      }
      *fields[i - 1] = static_cast<int>(v);
    }
    // Without a fifth part the height has to wait for resolve_panel, since it follows from the
    // gauge's own proportions.
    g.height_given = parts.size() == 5;
    w->gauges.push_back(std::move(g));
  }

  // What can be checked once the whole file is read.
  void finish() {
    if (out_->windows.empty()) {
      error(1, "no [WindowNN] section: a panel needs at least its main window");
      return;
    }
    for (auto& [number, title] : titles_) {
      auto w = std::find_if(out_->windows.begin(), out_->windows.end(),
                            [&](const PanelWindow& x) { return x.number == number; });
      if (w == out_->windows.end()) {
        error(title.second, "a title is given for Window" + two_digits(number) + ", which has no section");
      } else {
        w->title = title.first;
      }
    }
    // These point into the windows vector, so no window may be added or moved until the loop below
    // is over.
    const PanelWindow* main = nullptr;
    std::map<uint32_t, const PanelWindow*> idents;
    std::map<int, const PanelWindow*> numbers;
    for (size_t i = 0; i < out_->windows.size(); ++i) {
      PanelWindow& w = out_->windows[i];
      const std::string name = "[Window" + two_digits(w.number) + "]";
      if (w.title.empty()) w.title = "Window" + two_digits(w.number);
      // Indexed in file order, which is why the windows are sorted only after this loop.
      if (!sizes_[i]) error(w.line, name + " has no size: give size_mm=W,H");
      if (w.position >= 0 && w.has_window_pos) error(w.line, name + " gives both position and window_pos");
      // Catches what the comparison of section names cannot: [Window1] and [Window01] are
      // different names with one number.
      if (auto [seen, fresh] = numbers.emplace(w.number, &w); !fresh) {
        error(w.line, name + " is the same window as the section at line " + std::to_string(seen->second->line));
      }
      if (w.main) {
        if (main) error(w.line, name + " is a second MAIN_PANEL (the first is at line " + std::to_string(main->line) + ")");
        main = &w;
      } else if (w.ident == 0 && !idents_[i]) {
        // The main window is left out of the idents, so it neither needs one nor can clash over
        // one.
        error(w.line, name + " has no ident: give ident=N, or ident=MAIN_PANEL for the main panel");
      } else if (auto [seen, fresh] = idents.emplace(w.ident, &w); !fresh) {
        error(w.line, name + " has ident " + std::to_string(w.ident) + ", as the window at line " +
                          std::to_string(seen->second->line) + " has");
      }
      std::map<int, int> gauge_numbers;
      for (const PanelGauge& g : w.gauges) {
        // As with windows, "gauge1" and "gauge01" pass as different keys and are caught here by
        // their number. This runs before the sort, so "first" means first in the file.
        if (auto [seen, fresh] = gauge_numbers.emplace(g.number, g.line); !fresh) {
          error(g.line, "gauge" + two_digits(g.number) + " is given twice in " + name + " (first at line " +
                            std::to_string(seen->second) + ")");
        }
      }
      // List order is drawing order, so the numbers, not the lines' places in the file, decide
      // which gauge covers which.
      std::stable_sort(w.gauges.begin(), w.gauges.end(),
                       [](const PanelGauge& a, const PanelGauge& b) { return a.number < b.number; });
    }
    if (!main) error(out_->windows.front().line, "no window has ident=MAIN_PANEL");
    std::stable_sort(out_->windows.begin(), out_->windows.end(),
                     [](const PanelWindow& a, const PanelWindow& b) { return a.number < b.number; });
  }

  static std::string two_digits(int n) { return format("%02d", n); }

  // A reference, not a copy: the string has to outlive the Reader.
  const std::string& source_;
  PanelFile* out_;
  PanelProblems* problems_;
  Section section_ = Section::None;
  std::string section_name_;
  std::map<std::string, int> sections_;  // lower-case name, line
  std::map<std::string, int> keys_;      // of the section being read
  std::map<int, std::pair<std::string, int>> titles_;  // window number: title, line
  std::vector<bool> sizes_;              // per window, in file order: size given
  std::vector<bool> idents_;             // and ident given
};

}  // namespace

const PanelWindow* PanelFile::main_window() const {
  for (const PanelWindow& w : windows) {
    if (w.main) return &w;
  }
  return nullptr;
}

const PanelWindow* PanelFile::by_ident(uint32_t ident) const {
  for (const PanelWindow& w : windows) {
    // The main window is passed over, so an ident never leads to it; it is reached through
    // main_window().
    if (!w.main && w.ident == ident) return &w;
  }
  return nullptr;
}

const PanelWindow* PanelFile::find(std::string_view what) const {
  const std::string key = lower(trim(what));
  if (key == "main_panel") return main_window();
  long long n = 0;
  // A positive whole number is taken as an ident and nothing else: "2" gives null when no window
  // has ident 2, even if a window is titled "2".
  if (integer(key, &n) && n > 0 && n <= 0xFFFFFFFFll) return by_ident(static_cast<uint32_t>(n));
  int number = 0;
  // A WindowNN that matches no number is not yet a failure; it goes on to be compared with the
  // titles.
  if (window_number(key, &number)) {
    for (const PanelWindow& w : windows) {
      if (w.number == number) return &w;
    }
  }
  for (const PanelWindow& w : windows) {
    if (lower(w.title) == key) return &w;
  }
  return nullptr;
}

bool read_panel(std::string_view text, const std::string& source, PanelFile* out, PanelProblems* problems) {
  *out = PanelFile{.source = source};
  // Errors the caller had already collected do not count against this file.
  const size_t before = problems->errors.size();
  Reader(source, out, problems).read(text);
  return problems->errors.size() == before;
}

bool read_panel_file(const std::string& path, PanelFile* out, PanelProblems* problems) {
  std::string text, why;
  if (!read_text_file(path, &text, &why)) {
    problems->errors.push_back(path + ": cannot read the file: " + why);
    return false;
  }
  // Going on only after a clean read means that each window has a size by now, which the
  // stretching below needs.
  if (!read_panel(text, path, out, problems)) return false;
  // Each window's picture, beside the panel file, made the window's size once.
  const size_t slash = path.find_last_of("\\/");
  // The slash is kept, so "panels\main.cfg" gives "panels\". A path without one gives an empty
  // folder, and the picture is looked for in the current directory.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  bool read = true;
  for (PanelWindow& w : out->windows) {
    if (w.picture_file.empty()) continue;
    const std::string picture_path = folder + w.picture_file;
    if (!read_picture_file(picture_path, &w.picture, &why)) {
      problems->errors.push_back(path + ":" + std::to_string(w.picture_line) + ": file=" + w.picture_file +
                                 ": cannot read the picture " + picture_path + ": " + why);
      // The loop goes on after a failure, so that each unreadable picture is named in one run.
      read = false;
      continue;
    }
    // Done once here, so drawing can lay the picture down pixel for pixel without filtering it
    // each time.
    if (w.picture.width() != w.width || w.picture.height() != w.height) w.picture = stretched(w.picture, w.width, w.height);
  }
  return read;
}

std::vector<NamedModule> named_modules(const PanelFile& file) {
  std::vector<NamedModule> out;
  auto add = [&](const PanelWindow& w) {
    for (const PanelGauge& g : w.gauges) {
      // Names that differ only in case are one module, kept in the spelling and with the line of
      // its first mention.
      if (std::none_of(out.begin(), out.end(), [&](const NamedModule& m) { return lower(m.name) == lower(g.module); })) {
        out.push_back({g.module, g.line});
      }
    }
  };
  // The main window's modules lead the list whatever its number; going through it again in the
  // loop adds nothing new.
  if (const PanelWindow* main = file.main_window()) add(*main);
  for (const PanelWindow& w : file.windows) add(w);
  return out;
}

bool resolve_panel(PanelFile* file, const std::vector<PanelModule>& modules, PanelProblems* problems) {
  const size_t before = problems->errors.size();
  auto error = [&](int line, const std::string& what) {
    problems->errors.push_back(file->source + ":" + std::to_string(line) + ": " + what);
  };
  std::string loaded;
  for (const PanelModule& m : modules) loaded += (loaded.empty() ? "" : ", ") + m.name;
  for (PanelWindow& w : file->windows) {
    for (PanelGauge& g : w.gauges) {
      const std::string name = g.module + "!" + g.name;
      // Matched in any case, as in named_modules, so a module collected there under one spelling
      // is found here under another.
      auto module = std::find_if(modules.begin(), modules.end(),
                                 [&](const PanelModule& m) { return lower(g.module) == lower(m.name); });
      if (module == modules.end()) {
        std::vector<std::string> names;
        for (const PanelModule& m : modules) names.push_back(m.name);
        error(g.line, "unknown module " + g.module +
                          (modules.size() == 1 ? " (the module loaded is " : " (the modules loaded are ") + loaded + ")" +
                          did_you_mean(g.module, names));
        continue;
      }
      g.gauge = module->find(g.name, &g.design_width, &g.design_height);
      if (!g.gauge || g.design_width <= 0 || g.design_height <= 0) {
        // Cleared even if a gauge was found, so a gauge that is set always has a design size above
        // 0 to divide by.
        g.gauge = nullptr;
        error(g.line, "the module " + module->name + " has no gauge \"" + g.name + "\"" + did_you_mean(g.name, module->gauges));
        continue;
      }
      if (!g.height_given) {
        // Keeps the gauge's proportions: 100 wide for a 300 x 200 design gives 66.67, rounded to
        // 67. A very flat gauge still gets one pixel, so later divisions by the height hold.
        g.height = std::max(1, static_cast<int>(std::lround(double(g.width) * g.design_height / g.design_width)));
      }
      // Checked after the height is worked out, since a height left out can also reach past the
      // window. The sums are made in 64 bits so that a very large height cannot overflow. A box
      // that ends exactly at the window's edge is accepted.
      if (g.x < 0 || g.y < 0 || int64_t{g.x} + g.width > w.width || int64_t{g.y} + g.height > w.height) {
        error(g.line, name + " at (" + std::to_string(g.x) + ", " + std::to_string(g.y) + "), " +
                          std::to_string(g.width) + " x " + std::to_string(g.height) + ", lies outside its window \"" +
                          w.title + "\" of " + std::to_string(w.width) + " x " + std::to_string(w.height));
      }
    }
  }
  return problems->errors.size() == before;
}

}  // namespace panel
