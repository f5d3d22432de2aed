/*
 * Opens a panel in a fixed order: the file is read first because its gauge lines can name the
 * module, the module is loaded next, and the file is resolved last against what was loaded.
 */
#include "cli/panel_open.h"

#include <windows.h>

#include <cstdio>

#include "cli/command.h"
#include "panel/panel_drawing.h"

namespace panel::cli {

std::string program_dir() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string file(path, n);
  // Cuts after the last separator of either kind; with none, npos + 1 wraps to 0 and the result is
  // empty.
  return file.substr(0, file.find_last_of("\\/") + 1);
}

bool open_panel(const char* command, Session& session, Renderer& renderer, const std::string& panel_path,
                std::string module_path, PanelFile* out, int* status) {
  PanelProblems problems;
  auto tell = [&] {
    for (const std::string& w : problems.warnings) std::fprintf(stderr, "panelhost %s: warning: %s\n", command, w.c_str());
    for (const std::string& e : problems.errors) std::fprintf(stderr, "panelhost %s: %s\n", command, e.c_str());
    problems = {};
  };
  *status = kExitBadInput;
  if (!read_panel_file(panel_path, out, &problems)) return tell(), false;
  if (module_path.empty()) module_path = panel_module_path(*out, panel_path, program_dir());
  if (module_path.empty()) {
    std::fprintf(stderr, "panelhost %s: %s names no gauge, so no module; give --module\n", command, panel_path.c_str());
    return false;
  }
  // status is handed on for the open to fill; tell() still prints what reading the file gathered.
  if (!session.open(module_path, status)) return tell(), false;
  const bool resolved = resolve_with_host(out, session.host, renderer, module_path, &problems);
  tell();
  *status = resolved ? kExitOk : kExitBadInput;
  return resolved;
}

}  // namespace panel::cli
