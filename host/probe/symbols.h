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

// Where a fault struck: the exception's code and address (0 for none
// known), and where the address lies in the developer's terms: the module's
// file name and the offset in it, and its function, file and line where the
// module's symbols say. Made by fault_at in the process that has the module
// loaded, and carried as it is to the reports of others.
struct Fault {
  uint32_t code = 0;
  uintptr_t address = 0;
  std::string module;  // empty where the address lies in no module
  uintptr_t offset = 0;
  std::string function;  // empty where the module's symbols name none
  uintptr_t function_offset = 0;
  std::string file;  // empty where the module has no line information
  unsigned line = 0;
};

// A fault of that code at that address, its place read here (in the
// process where it struck, the module still loaded).
Fault fault_at(uint32_t code, uintptr_t address);

// A module loaded from a copy of its file under another name (core/loader)
// is named by its own file's name in every place: said when the copy is
// loaded, and forgotten (name empty) when it is freed.
void name_loaded_copy(void* module, const std::string& name);

}  // namespace panel
