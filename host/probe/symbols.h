// Where an address lies in a module's own terms: the function it is in and
// how far into it, and the source file and line where the module carries its
// debug information. Read through the system's symbol library (dbghelp,
// which under Wine reads the DWARF 2 to 4 of a PE module: -gdwarf-4),
// in the process that has the module loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace panel {

struct CodePlace {
  std::string function;  // as the module's symbols name it
  uintptr_t offset = 0;  // bytes past the function's start
  std::string file;      // the source file's name, where the module has line information
  unsigned line = 0;
};

// The place of an address inside a module loaded in this process (not one
// of the system's own), or nothing where the module has no symbol for it.
std::optional<CodePlace> code_place(uintptr_t address);

// "needle_cb+0x1D, faulty_module.cpp:210" (the file and line where known).
std::string code_place_text(const CodePlace& place);

}  // namespace panel
