// The gauge modules of a panel file: each module its gauge lines name found
// as a file, the way an aircraft's panel finds them. A module named by a
// file given outright (--module) is that file; any other is looked for as
// NAME.dll beside the panel file, then in each folder given (--module-path),
// in their order, then beside panelhost.exe. One that is found nowhere is
// an error at the first line that names it, listing every place looked.
#pragma once

#include <string>
#include <vector>

#include "panel/panel_file.h"

namespace panel {

struct ModuleSearch {
  std::vector<std::string> files;    // module files given outright, each its module's
  std::vector<std::string> folders;  // folders looked in after the panel file's own
  std::string program_folder;        // looked in last ("" for none)
};

// One module of the panel: its name as the gauge lines give it, its file,
// and the first line that names it (0 for a file given outright that no
// line names).
struct ModuleFile {
  std::string name;
  std::string path;
  int line = 0;
};

// A folder and a file name in it, joined with the separator the folder
// already uses (a backslash where it has one, else a slash), never both.
std::string join_path(const std::string& folder, const std::string& file);

// The modules the panel file at panel_path names, each found, then the files
// given outright that no line names (a warning each: the panel shows none of
// their gauges). False, with an error for each module found nowhere.
bool find_panel_modules(const PanelFile& file, const std::string& panel_path, const ModuleSearch& search,
                        std::vector<ModuleFile>* out, PanelProblems* problems);

}  // namespace panel
