// Opening a panel file for a command: the file read, each module its gauge
// lines name found (--module FILE, else beside the file, in each
// --module-path folder, beside panelhost.exe: panel/panel_modules.h) and
// loaded into the session, one host module each, and the file checked
// against them.
#pragma once

#include <string>
#include <vector>

#include "cli/session.h"
#include "panel/panel_file.h"
#include "panel/panel_modules.h"
#include "render/render.h"
#include "support/paths.h"

namespace panel::cli {

// panel/panel.cfg in the current folder, else in the project that holds
// build/bin/panelhost.exe.
std::string default_panel();

// What a command's options say of a panel's modules: files given outright
// (--module, repeatable) and folders to look in (--module-path, repeatable).
struct ModuleOptions {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  // The search they make, panelhost.exe's folder last.
  ModuleSearch search() const { return {.files = files, .folders = folders, .program_folder = support::program_folder()}; }
};

// Reads PANEL, loads each of its modules into the session's host (the first
// into host.module(), each other into a module added after it) and resolves
// the file against them. Warnings go to stderr (unless warn is false: the
// same file opened again). On failure prints every error as "panelhost
// COMMAND: ..." and sets *status.
bool open_panel(const char* command, Session& session, Renderer& renderer, const std::string& panel_path,
                const ModuleOptions& modules, PanelFile* out, int* status, bool warn = true);

// --panel FILE, --module FILE and --module-path DIR of a command that runs a
// panel file's gauges.
void add_panel_options(Arguments& command, std::string& panel_path, ModuleOptions& modules);
// --module FILE (repeatable) and --module-path DIR (repeatable) alone, for a
// command whose --panel is its own; what says when they apply.
void add_module_options(Arguments& command, ModuleOptions& modules, const std::string& when = "");
// open_panel with *panel_path, default_panel() where it is empty (which
// becomes *panel_path), then the contract checks of every gauge of each
// module (cli/contract_checks.h). On failure *status is the exit status.
bool open_checked_panel(const char* command, Session& session, Renderer& renderer, std::string* panel_path,
                        const ModuleOptions& modules, PanelFile* out, int* status, bool warn = true);

}  // namespace panel::cli
