#include "cli/panel_check.h"

#include <cstdio>

#include "cli/command.h"
#include "support/format.h"
#include "cli/session.h"
#include "panel/panel_checks.h"
#include "panel/panel_drawing.h"
#include "support/paths.h"

namespace panel::cli {

int run_panel_check(const std::string& panel_path, const std::string& module_path) {
  PanelFile file;
  PanelProblems problems;
  auto finish = [&](int status) {
    for (const std::string& e : problems.errors) std::printf("  error: %s\n", e.c_str());
    for (const std::string& w : problems.warnings) std::printf("  warning: %s\n", w.c_str());
    std::printf("%s: %u error%s, %u warning%s\n", panel_path.c_str(), static_cast<unsigned>(problems.errors.size()),
                problems.errors.size() == 1 ? "" : "s", static_cast<unsigned>(problems.warnings.size()),
                problems.warnings.size() == 1 ? "" : "s");
    return status;
  };
  if (!read_panel_file(panel_path, &file, &problems)) return finish(problems.errors.size() == 1 && file.windows.empty() ? kExitBadInput : kExitFailed);
  const std::string module = module_path.empty() ? panel_module_path(file, panel_path, support::program_folder()) : module_path;
  if (module.empty()) {
    problems.errors.push_back(panel_path + " names no gauge, so no module; give --module");
    return finish(kExitFailed);
  }
  Session session;
  int status = kExitOk;
  if (!session.open(module, &status)) return finish(status);
  Renderer renderer(session.host);
  size_t gauges = 0;
  for (const PanelWindow& w : file.windows) gauges += w.gauges.size();
  std::printf("panelhost validate --panel: %s with %s: %s, %s\n", panel_path.c_str(), module.c_str(),
              counted(file.windows.size(), "window").c_str(), counted(gauges, "gauge").c_str());
  if (!resolve_with_host(&file, session.host, renderer, module, &problems, true)) return finish(kExitFailed);
  check_window_references(session.host, file, &problems);
  return finish(problems.errors.empty() ? kExitOk : kExitFailed);
}

}  // namespace panel::cli
