// Opening a panel file for a command: the file read, its module found
// (--module, else beside the file, else beside panelhost.exe) and loaded
// into the session, and the file checked against it.
#pragma once

#include <string>

#include "cli/session.h"
#include "panel/panel_file.h"
#include "render/render.h"

namespace panel::cli {

// The folder panelhost.exe lies in, with its separator.
std::string program_dir();

// Reads PANEL, loads its module (module_path, or the one its gauge lines
// name) and resolves the file against it. Warnings go to stderr. On failure
// prints every error as "panelhost COMMAND: ..." and sets *status.
bool open_panel(const char* command, Session& session, Renderer& renderer, const std::string& panel_path,
                std::string module_path, PanelFile* out, int* status);

}  // namespace panel::cli
