// Reading a loaded module's PE image: its extent, sections, exports, imports
// and entry point.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace panel {

struct ExportEntry {
  std::string name;   // empty for an export by ordinal only
  uint32_t ordinal;
  uint32_t rva;
  bool executable;    // lies in an executable section (a function, not data)
};

struct ExportDirectory {
  bool present = false;
  std::string dll_name;
  std::vector<ExportEntry> entries;
};

class PeImage {
 public:
  explicit PeImage(HMODULE module);

  uintptr_t base() const { return base_; }
  uint32_t size() const { return size_; }
  // Whether [p, p + n) lies inside the loaded image.
  bool contains(const void* p, size_t n = 1) const;
  // Whether p lies inside an executable section of the image.
  bool in_code(const void* p) const;
  // Whether p lies inside a writable section of the image.
  bool in_writable_data(const void* p, size_t n = 1) const;
  // A NUL-terminated text inside the image of at most max_len characters.
  bool holds_string(const char* p, size_t max_len) const;

  ExportDirectory exports() const;
  std::vector<std::string> imported_dlls() const;
  void* entry_point() const;

 private:
  const IMAGE_NT_HEADERS32* nt() const;
  const IMAGE_SECTION_HEADER* section_of(uintptr_t address) const;

  uintptr_t base_;
  uint32_t size_;
};

// Calls visit(dll, function, slot) for every function the loaded module
// imports by name: slot is its entry in the import address table.
void for_each_import(HMODULE module, void (*visit)(const char* dll, const char* function, uintptr_t* slot, void* context),
                     void* context);

// Writes an import address table entry, whatever the page's protection.
void write_import_slot(uintptr_t* slot, uintptr_t value);

}  // namespace panel
