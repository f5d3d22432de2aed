// Loading a module file, with what went wrong in words a panel author
// understands and the system's code after them.
#pragma once

#include <windows.h>

#include <string>

namespace panel {

// Loads the DLL at path into *module; returns "" on success, else the
// reason: "file not found (system error 2)", "not a 32-bit Windows DLL
// (system error 193)", ...
std::string load_module_file(const std::string& path, HMODULE* module);

// The words for a system error code met while loading a module file.
std::string load_error_words(DWORD code);

}  // namespace panel
