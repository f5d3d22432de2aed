// Opening a panel file for a command: the file read, its module found
// (--module, else beside the file, else beside panelhost.exe) and loaded
// into the session, and the file checked against it.
#pragma once

#include <string>

#include "cli/session.h"
#include "panel/panel_file.h"
#include "render/render.h"

namespace panel::cli {

// panel/panel.cfg in the current folder, else in the project that holds
// build/bin/panelhost.exe.
std::string default_panel();

// Reads PANEL, loads its module (module_path, or the one its gauge lines
// name) and resolves the file against it. Warnings go to stderr. On failure
// prints every error as "panelhost COMMAND: ..." and sets *status.
bool open_panel(const char* command, Session& session, Renderer& renderer, const std::string& panel_path,
                std::string module_path, PanelFile* out, int* status);

// --panel FILE and --module FILE of a command that runs a panel file's gauges.
void add_panel_options(Arguments& command, std::string& panel_path, std::string& module_path);
// open_panel with *panel_path, default_panel() where it is empty (which
// becomes *panel_path), then the contract checks of every gauge of the
// module (cli/contract_checks.h). On failure *status is the exit status.
bool open_checked_panel(const char* command, Session& session, Renderer& renderer, std::string* panel_path,
                        const std::string& module_path, PanelFile* out, int* status);

}  // namespace panel::cli
