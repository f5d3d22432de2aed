// Reading a module file as a PE image before it is loaded: what would keep
// it from loading, named in words a panel author understands, and what the
// host must know before it writes into the loaded image (where ImportTable
// lies and whether it may be written). Nothing of the module runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

struct PeSection {
  std::string name;
  uint32_t rva = 0;
  uint32_t virtual_size = 0;
  uint32_t file_offset = 0;
  uint32_t file_size = 0;
  uint32_t characteristics = 0;
  bool executable() const;
  bool writable() const;
  // The extent it takes in the loaded image.
  uint32_t extent() const { return virtual_size ? virtual_size : file_size; }
};

struct PeExport {
  std::string name;     // empty for an export by ordinal only
  uint32_t ordinal = 0;
  uint32_t rva = 0;
  std::string section;  // the section it lies in; empty for none
  bool executable = false;
  bool writable = false;
  bool forwarded = false;  // names a function of another DLL
};

// Why a file cannot be loaded as a module, when it cannot.
enum class PeProblem {
  None,
  Unreadable,         // not found, a folder, empty, truncated, not a PE file, 64-bit, not a DLL
  MissingDependency,  // a readable 32-bit DLL, but a DLL it needs is nowhere to be found
};

struct PeFile {
  std::string path;     // the full path that was read
  PeProblem kind = PeProblem::None;
  std::string problem;  // in words; empty when the file reads as a loadable 32-bit DLL
  uint16_t machine = 0;
  uint32_t image_size = 0;
  std::vector<PeSection> sections;
  bool has_export_directory = false;
  std::string export_name;  // the DLL name its export directory gives
  std::vector<PeExport> exports;
  std::vector<std::string> imports;          // the DLLs it imports, as the file names them
  std::vector<std::string> missing_imports;  // DLLs needed (by it or its own dependencies) found nowhere

  bool ok() const { return kind == PeProblem::None; }
  const PeExport* find_export(std::string_view name) const;
  const PeSection* section_at(uint32_t rva) const;
  // The bytes the loaded image will hold at [rva, rva + n) before anything
  // runs: the file's data, zeros past a section's data. False unless the
  // range lies within one section.
  bool read(uint32_t rva, void* out, size_t n) const;

  std::vector<uint8_t> bytes;
};

// Reads and checks the file at path (resolved against the current folder).
PeFile read_pe_file(const std::string& path);

// The full path of a file named relative to the current folder; a full
// path stays as it is.
std::string full_path(const std::string& path);

// What keeps the host from writing its service table into ImportTable, read
// from the file: not exported, in code, in read-only data, too short for its
// sixteen bytes. Empty when the record lies in writable data.
// For the DLLs named by missing or non-system imports (any case; "NAME
// (needed by ...)" too), how to do without those that are the cross
// compiler's runtime libraries, once for them all, after "; "; else nothing.
std::string runtime_library_hint(const std::vector<std::string>& dlls);

std::string import_table_problem(const PeFile& file);

}  // namespace panel
