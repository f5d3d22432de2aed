/*
 * Turns the module names on a panel's gauge lines into file paths, in two passes. The first
 * settles each name from named_modules, in that order, with a file given outright or else the
 * first candidate path that exists. The second appends the given files whose module is not yet in
 * the list. A module that is not found adds an error and the search goes on, so one run reports
 * them all.
 */
#include "panel/panel_modules.h"

#include <windows.h>

#include <algorithm>

#include "core/loader.h"

namespace panel {

namespace {

bool is_file(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  // A folder that happens to be called NAME.dll does not count as a module.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool same_name(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

// The folder a file lies in, "" for the current one.
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  // The separator stays on the folder, so "air\panel.cfg" gives "air\" and join_path adds no
  // second one.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string join_path(const std::string& folder, const std::string& file) {
  if (folder.empty()) return file;
  // One backslash anywhere decides for the whole folder: "a/b\c" with "M.dll" becomes
  // "a\b\c\M.dll", while "a/b" gives "a/b/M.dll".
  const bool backslash = folder.find('\\') != std::string::npos;
  std::string out = folder;
  std::replace(out.begin(), out.end(), backslash ? '/' : '\\', backslash ? '\\' : '/');
  if (out.back() != '\\' && out.back() != '/') out += backslash ? '\\' : '/';
  return out + file;
}

bool find_panel_modules(const PanelFile& file, const std::string& panel_path, const ModuleSearch& search,
                        std::vector<ModuleFile>* out, PanelProblems* problems) {
  out->clear();
  // The caller's list may already hold errors, so success is judged by whether this call added
  // more.
  const size_t before = problems->errors.size();
  for (const NamedModule& named : named_modules(file)) {
    auto given = std::find_if(search.files.begin(), search.files.end(),
                              [&](const std::string& f) { return same_name(module_name(f), named.name); });
    // A file given outright wins without a look at the disk or the folders.
    if (given != search.files.end()) {
      out->push_back({named.name, *given, named.line});
      continue;
    }
    // Each place in order, with the words that say where it is.
    const std::string dll = named.name + ".dll";
    // The order of insertion is the priority, since the first existing file is taken.
    std::vector<std::pair<std::string, std::string>> places;
    const std::string beside = folder_of(panel_path);
    places.push_back({join_path(beside, dll), "beside the panel file"});
    for (const std::string& folder : search.folders) places.push_back({join_path(folder, dll), "in --module-path"});
    if (!search.program_folder.empty()) places.push_back({join_path(search.program_folder, dll), "beside panelhost.exe"});
    auto found = std::find_if(places.begin(), places.end(), [](const auto& p) { return is_file(p.first); });
    if (found != places.end()) {
      out->push_back({named.name, found->first, named.line});
      continue;
    }
    std::string looked;
    for (const auto& [path, where] : places) looked += (looked.empty() ? "" : ", ") + path + " (" + where + ")";
    problems->errors.push_back(file.source + ":" + std::to_string(named.line) + ": the module " + named.name +
                               " is not found: looked for " + looked + "; --module FILE names its file, "
                               "--module-path DIR another folder to look in");
  }
  for (const std::string& f : search.files) {
    const std::string name = module_name(f);
    // This also skips a second given file of the same module, because the first one is already
    // listed.
    if (std::any_of(out->begin(), out->end(), [&](const ModuleFile& m) { return same_name(m.name, name); })) continue;
    if (std::none_of(out->begin(), out->end(), [&](const ModuleFile& m) { return same_name(m.path, f); })) {
      problems->warnings.push_back(f + ": the panel file " + file.source + " names no gauge of the module " + name);
      out->push_back({name, f, 0});
    }
  }
  // On failure the list still holds the modules that were found.
  return problems->errors.size() == before;
}

}  // namespace panel
