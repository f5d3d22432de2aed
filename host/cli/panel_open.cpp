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

std::string default_panel() {
  const std::string here = "panel/panel.cfg";
  if (is_file(here)) return here;
  const std::string project =
      std::filesystem::path(support::program_folder() + "../../panel/panel.cfg").lexically_normal().string();
  return is_file(project) ? project : here;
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
  if (module_path.empty()) module_path = panel_module_path(*out, panel_path, support::program_folder());
  if (module_path.empty()) {
    std::fprintf(stderr, "panelhost %s: %s names no gauge, so no module; give --module\n", command, panel_path.c_str());
    return false;
  }
  if (!session.open(module_path, status)) return tell(), false;
  const bool resolved = resolve_with_host(out, session.host, renderer, module_path, &problems);
  tell();
  *status = resolved ? kExitOk : kExitBadInput;
  return resolved;
}

void add_panel_options(Arguments& command, std::string& panel_path, std::string& module_path) {
  command.add_option("--panel", panel_path,
                     "the panel file (default: panel/panel.cfg here, or in the project panelhost.exe was built in)");
  command.add_option("--module", module_path,
                     "the module (default: the one the panel's gauge lines name, beside the file or panelhost.exe)");
}

bool open_checked_panel(const char* command, Session& session, Renderer& renderer, std::string* panel_path,
                        const std::string& module_path, PanelFile* out, int* status) {
  if (panel_path->empty()) *panel_path = default_panel();
  return open_panel(command, session, renderer, *panel_path, module_path, out, status) &&
         contract_checks_allow(command, session.host, all_gauges(session.host), status);
}

}  // namespace panel::cli
