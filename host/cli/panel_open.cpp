/*
 * Turns the path of a panel file into a PanelFile whose gauges are matched to modules loaded in a
 * Session. open_panel reads, finds, loads and resolves in that order, each step working on what
 * the one before left, and the first failure ends it. open_checked_panel puts the default path in
 * front of that and the contract checks behind it. The two option helpers bind the command line to
 * the strings and ModuleOptions which are later passed in, so those objects must outlive the
 * parsing.
 */
#include "cli/panel_open.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "cli/command.h"
#include "cli/contract_checks.h"
#include "panel/panel_drawing.h"
#include "support/paths.h"

namespace panel::cli {

namespace {

bool is_file(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// program_folder has to end in a separator, as the rest is simply appended. The ../.. is folded in
// the text alone: C:/p/build/bin/ gives C:\p\panel\panel.cfg.
std::string default_panel() {
  const std::string here = "panel/panel.cfg";
  if (is_file(here)) return here;
  const std::string project =
      std::filesystem::path(support::program_folder() + "../../panel/panel.cfg").lexically_normal().string();
  // With neither file present the relative name is returned, and the failure is left to the read
  // in open_panel.
  return is_file(project) ? project : here;
}

bool open_panel(const char* command, Session& session, Renderer& renderer, const std::string& panel_path,
                const ModuleOptions& modules, PanelFile* out, int* status, bool warn) {
  PanelProblems problems;
  // Each way out passes through here once, so warnings gathered before a failure are still shown;
  // warn false drops warnings but not errors.
  auto tell = [&] {
    if (!warn) problems.warnings.clear();
    for (const std::string& w : problems.warnings) std::fprintf(stderr, "panelhost %s: warning: %s\n", command, w.c_str());
    for (const std::string& e : problems.errors) std::fprintf(stderr, "panelhost %s: %s\n", command, e.c_str());
    problems = {};
  };
  *status = kExitBadInput;
  if (!read_panel_file(panel_path, out, &problems)) return tell(), false;
  std::vector<ModuleFile> files;
  if (!find_panel_modules(*out, panel_path, modules.search(), &files, &problems)) return tell(), false;
  if (files.empty()) {
    tell();
    std::fprintf(stderr, "panelhost %s: %s names no gauge, so no module; give --module\n", command, panel_path.c_str());
    return false;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    // The host already has one module, so three files make two add_module calls.
    LoadedModule& module = i == 0 ? session.host.module() : session.host.add_module().module;
    // Session::open prints its own error and sets *status, which may differ from the kExitBadInput
    // set above.
    if (!session.open(module, files[i].path, status)) return tell(), false;
  }
  // Resolved only after the last module is loaded, as a gauge line may name any of them.
  const bool resolved = resolve_with_host(out, session.host, renderer, &problems);
  tell();
  *status = resolved ? kExitOk : kExitBadInput;
  return resolved;
}

void add_module_options(Arguments& command, ModuleOptions& modules, const std::string& when) {
  command.add_option("--module", modules.files,
                     when + "a module file, for the gauge lines that name it (repeatable; default: each module the "
                            "gauge lines name, found beside the panel file, in --module-path or beside panelhost.exe)")
      ->type_name("FILE")
      ->allow_extra_args(false);
  command.add_option("--module-path", modules.folders,
                     when + "a folder to look for the panel's modules in, after the panel file's own (repeatable, "
                            "in order; panelhost.exe's folder is looked in last)")
      ->type_name("DIR")
      ->allow_extra_args(false);
}

void add_panel_options(Arguments& command, std::string& panel_path, ModuleOptions& modules) {
  command.add_option("--panel", panel_path,
                     "the panel file (default: panel/panel.cfg here, or in the project panelhost.exe was built in)");
  add_module_options(command, modules);
}

bool open_checked_panel(const char* command, Session& session, Renderer& renderer, std::string* panel_path,
                        const ModuleOptions& modules, PanelFile* out, int* status, bool warn) {
  if (panel_path->empty()) *panel_path = default_panel();
  return open_panel(command, session, renderer, *panel_path, modules, out, status, warn) &&
         every_module_allowed(command, session.host, status);
}

}  // namespace panel::cli
