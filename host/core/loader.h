// Loading a module file: read first as a PE image (its problems named in
// words before anything of it runs), then loaded by its full path with its
// own folder first in the search for the DLLs it needs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "probe/pe_file.h"

namespace panel {

// Why a module could not be loaded.
enum class LoadProblem {
  None,
  Unreadable,  // the file: not found, a folder, empty, truncated, not a PE file, 64-bit, not a DLL
  Refused,     // a module the host will not load or that the system would not: a DLL it
               // needs is missing, its entry point failed, ImportTable cannot take the table
};

// Reads the file at path (resolved against the current folder) into *file
// and loads it into *module; returns "" on success, else the reason in
// words ("file not found (system error 2)", "not a 32-bit Windows DLL: a
// 64-bit (x64) module", "a DLL it needs cannot be found: X.dll ...").
// Where the system would hand over a DLL of the same name that it has
// loaded already (another file, or one in_use says is taken), or where
// from_copy asks for it, a copy of the file is loaded instead; *copy is
// then its path. Loaded from a copy, the file itself stays free: a linker
// may write it anew while the module runs (the system holds a loaded DLL's
// file).
std::string load_module_file(const std::string& path, PeFile* file, HMODULE* module, LoadProblem* problem = nullptr,
                             std::string* copy = nullptr, const std::function<bool(HMODULE)>& in_use = nullptr,
                             bool from_copy = false);

// A module's name as a panel file's gauge lines give it: its file name
// without folders and without .dll (in any case).
std::string module_name(std::string_view path);

// The words for a system error code met while loading a module file.
std::string load_error_words(DWORD code);

}  // namespace panel
