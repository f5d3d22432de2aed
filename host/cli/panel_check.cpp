/*
 * Checks a panel file together with the modules it needs, in stages that build on each other: read
 * the file, find the modules, load them, resolve the gauges, then check the references between
 * windows. The stages share one list of problems, printed with its totals on every way out.
 * Warnings alone leave the exit status good.
 */
#include "cli/panel_check.h"

#include <cstdio>

#include "cli/command.h"
#include "support/format.h"
#include "cli/session.h"
#include "panel/panel_checks.h"
#include "panel/panel_drawing.h"
#include "panel/panel_modules.h"
#include "support/paths.h"

namespace panel::cli {

int run_panel_check(const std::string& panel_path, const std::string& module_path) {
  PanelFile file;
  PanelProblems problems;
  // Captures by reference, so it prints what has been gathered up to the moment it is called.
  auto finish = [&](int status) {
    for (const std::string& e : problems.errors) std::printf("  error: %s\n", e.c_str());
    for (const std::string& w : problems.warnings) std::printf("  warning: %s\n", w.c_str());
    std::printf("%s: %u error%s, %u warning%s\n", panel_path.c_str(), static_cast<unsigned>(problems.errors.size()),
                problems.errors.size() == 1 ? "" : "s", static_cast<unsigned>(problems.warnings.size()),
                problems.warnings.size() == 1 ? "" : "s");
    return status;
  };
  // A single error with no window read counts as bad input; several errors, or one after some
  // window was read, count as a failed check.
  if (!read_panel_file(panel_path, &file, &problems)) return finish(problems.errors.size() == 1 && file.windows.empty() ? kExitBadInput : kExitFailed);
  // Every module the gauge lines name, found as the running commands find them.
  ModuleSearch search{.program_folder = support::program_folder()};
  if (!module_path.empty()) search.files.push_back(module_path);
  std::vector<ModuleFile> found;
  if (!find_panel_modules(file, panel_path, search, &found, &problems)) return finish(kExitFailed);
  if (found.empty()) {
    problems.errors.push_back(panel_path + " names no gauge, so no module; give --module");
    return finish(kExitFailed);
  }
  Session session;
  int status = kExitOk;
  std::string module;
  for (size_t i = 0; i < found.size(); ++i) {
    // The host already has a first module, so the first file goes there and each later one gets a
    // module added for it.
    LoadedModule& into = i == 0 ? session.host.module() : session.host.add_module().module;
    if (!session.open(into, found[i].path, &status)) return finish(status);
    module += (i ? ", " : "") + found[i].path;
  }
  Renderer renderer(session.host);
  size_t gauges = 0;
  for (const PanelWindow& w : file.windows) gauges += w.gauges.size();
  std::printf("panelhost validate --panel: %s with %s: %s, %s\n", panel_path.c_str(), module.c_str(),
              counted(file.windows.size(), "window").c_str(), counted(gauges, "gauge").c_str());
  // The reference check below works on the resolved windows, so it is skipped when resolving
  // fails.
  if (!resolve_with_host(&file, session.host, renderer, &problems, true)) return finish(kExitFailed);
  check_window_references(session.host, file, &problems);
  return finish(problems.errors.empty() ? kExitOk : kExitFailed);
}

}  // namespace panel::cli
