// validate --panel FILE: a panel file checked as a whole against the module
// its gauge lines name (or --module): every line, every module and gauge it
// names, the layout, and the windows the gauges' clicks open.
#pragma once

#include <string>

namespace panel::cli {

// Prints every error and warning, then a summary line. The exit status: 0
// with warnings alone, 1 with errors, 2 for a file or module that cannot be
// read.
int run_panel_check(const std::string& panel_path, const std::string& module_path);

}  // namespace panel::cli
