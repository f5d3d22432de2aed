/*
 * Reads a module file into memory and checks it as a 32-bit x86 DLL without loading it.
 * read_pe_file fills a PeFile with the bytes, then a Reader walks the headers, sections, exports
 * and imports in that same object. Once the sections are known, addresses in the image go through
 * PeFile::read, which maps them back to file bytes. A file that parses then has its imports
 * searched for on disk, and names that are not found become its problem. import_table_problem
 * works on the finished result.
 */
#include "probe/pe_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "support/format.h"
#include "support/handles.h"

namespace panel {

namespace {

// Sizes a module file could have; a larger one is not a gauge module.
constexpr uint64_t kMaxFileSize = 512u << 20;
// Bounds for loops that run on counts taken from the file. More than 96 sections refuses the file,
// while export and name counts are cut to 65536 and the import walk stops after 4096 descriptors
// without an error.
constexpr uint32_t kMaxSections = 96;
constexpr uint32_t kMaxExports = 65536;
constexpr uint32_t kMaxImports = 4096;
constexpr size_t kMaxName = 512;
// How deep the dependencies of the module's own dependencies are followed.
constexpr int kMaxDependencyDepth = 8;

// Windows allocates the text, so it has to go back through LocalFree. The trailing full stop and
// line break are stripped so that the code can follow in the same sentence: "Access is denied."
// with code 5 becomes "Access is denied (system error 5)". A code without a text gives the number
// alone.
std::string system_message(DWORD code) {
  char* text = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = text ? text : "";
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  return out.empty() ? format("system error %lu", static_cast<unsigned long>(code))
                     : format("%s (system error %lu)", out.c_str(), static_cast<unsigned long>(code));
}

// The character goes in as unsigned char because std::tolower is undefined for negative values,
// which a plain char above 127 can be.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A path without a slash yields ".", the current folder, so the result can always head a search
// path.
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The file's headers and tables, read with every offset checked against
// the file's size.
class Reader {
 public:
  // Holds references into the caller's PeFile, which must outlive the Reader and must already hold
  // the whole file in bytes.
  explicit Reader(PeFile& file) : f_(file), bytes_(file.bytes) {}

  // Goes from the outermost header inwards, since each step finds its place from the one before.
  // False means that fail has put the reason into the PeFile. The sections must be stored before
  // read_exports and read_imports run, because f_.read finds its bytes through them.
  bool parse() {
    const size_t size = bytes_.size();
    if (size == 0) return fail("the file is empty");
    if (size < 2 || bytes_[0] != 'M' || bytes_[1] != 'Z') {
      return fail("not a 32-bit Windows DLL: not a PE file (it does not begin with \"MZ\")");
    }
    if (size < sizeof(IMAGE_DOS_HEADER)) return fail(format("truncated: the file ends inside its DOS header (%u bytes)", unsigned(size)));
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, bytes_.data(), sizeof dos);
    // The field is signed. Taken as unsigned, a negative offset such as -4 becomes 4294967292,
    // which lies past the end of any accepted file, so the check below refuses it.
    const uint32_t nt_at = static_cast<uint32_t>(dos.e_lfanew);
    if (!fits(nt_at, 4)) {
      return fail(format("truncated: its PE header would stand at byte %u, past the end of the file (%u bytes)", nt_at,
                         unsigned(size)));
    }
    if (std::memcmp(bytes_.data() + nt_at, "PE\0\0", 4) != 0) {
      return fail("not a 32-bit Windows DLL: not a PE file (an MZ header without a PE signature: an MS-DOS program or a damaged file)");
    }
    IMAGE_FILE_HEADER header;
    if (!copy(nt_at + 4, &header, sizeof header)) return fail("truncated: the file ends inside its PE header");
    f_.machine = header.Machine;
    if (header.Machine == IMAGE_FILE_MACHINE_AMD64) {
      return fail("not a 32-bit Windows DLL: a 64-bit (x64) module; the panel host loads 32-bit (x86) ones");
    }
    if (header.Machine == 0xAA64) return fail("not a 32-bit Windows DLL: a 64-bit ARM module");
    if (header.Machine != IMAGE_FILE_MACHINE_I386) {
      return fail(format("not a 32-bit Windows DLL: built for machine type 0x%04X, not for x86", header.Machine));
    }
    const uint32_t optional_at = nt_at + 4 + sizeof(IMAGE_FILE_HEADER);
    uint16_t magic = 0;
    if (!copy(optional_at, &magic, sizeof magic)) return fail("truncated: the file ends inside its PE header");
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) return fail("not a 32-bit Windows DLL: a 64-bit optional header");
    // The header must reach at least to its data directories, as the entry count further down
    // subtracts that offset from the header's size and would wrap round on a shorter one.
    if (magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC || header.SizeOfOptionalHeader < offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory)) {
      return fail(format("not a 32-bit Windows DLL: not a PE file (an optional header of kind 0x%X and %u bytes)", magic,
                         header.SizeOfOptionalHeader));
    }
    // Starts zeroed, and only as much as the file declares is copied in, so fields beyond a short
    // header read as zero.
    IMAGE_OPTIONAL_HEADER32 optional{};
    const size_t optional_size = std::min<size_t>(header.SizeOfOptionalHeader, sizeof optional);
    if (!copy(optional_at, &optional, optional_size)) return fail("truncated: the file ends inside its optional header");
    if (!(header.Characteristics & IMAGE_FILE_DLL)) return fail("not a DLL: a Windows program (EXE)");
    f_.image_size = optional.SizeOfImage;
    // The smaller of the claimed count and the number of entries that fit in the header. The
    // directories begin at byte 96 and take 8 bytes each, so a 224-byte header has room for 16 and
    // a 104-byte one for a single entry, whatever it claims.
    directories_ = std::min<uint32_t>(optional.NumberOfRvaAndSizes,
                                      static_cast<uint32_t>((optional_size - offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory)) /
                                                            sizeof(IMAGE_DATA_DIRECTORY)));
    std::memcpy(directory_, optional.DataDirectory, sizeof directory_);

    if (header.NumberOfSections == 0 || header.NumberOfSections > kMaxSections) {
      return fail(format("not a loadable DLL: it claims %u sections", header.NumberOfSections));
    }
    // The section table follows the optional header at its declared size, not at the size of the
    // structure, which may differ.
    const uint32_t sections_at = optional_at + header.SizeOfOptionalHeader;
    for (uint32_t i = 0; i < header.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER s;
      if (!copy(sections_at + i * sizeof s, &s, sizeof s)) return fail("truncated: the file ends inside its section table");
      PeSection section;
      // A name that fills all eight bytes has no NUL after it, so the length has to be bounded.
      section.name.assign(reinterpret_cast<const char*>(s.Name), strnlen(reinterpret_cast<const char*>(s.Name), 8));
      section.rva = s.VirtualAddress;
      section.virtual_size = s.Misc.VirtualSize;
      section.file_offset = s.PointerToRawData;
      section.file_size = s.SizeOfRawData;
      section.characteristics = s.Characteristics;
      // A section without file data, such as one for zeroed variables, is not checked, as its
      // offset is never used to fetch a byte.
      if (section.file_size && !fits(section.file_offset, section.file_size)) {
        return fail(format("truncated: section %s ends at byte %llu, past the end of the file (%u bytes)", section.name.c_str(),
                           static_cast<unsigned long long>(section.file_offset) + section.file_size, unsigned(size)));
      }
      f_.sections.push_back(section);
    }
    read_exports();
    read_imports();
    return true;
  }

 private:
  bool fail(std::string why) {
    f_.kind = PeProblem::Unreadable;
    f_.problem = std::move(why);
    return false;
  }
  // Compares by subtraction, so that a huge offset or length cannot wrap round and pass. In a file
  // of 100 bytes, offset 96 with 4 bytes fits and with 5 does not.
  bool fits(uint64_t offset, uint64_t n) const { return offset <= bytes_.size() && n <= bytes_.size() - offset; }
  bool copy(uint64_t offset, void* out, size_t n) const {
    if (!fits(offset, n)) return false;
    std::memcpy(out, bytes_.data() + offset, n);
    return true;
  }
  // A NUL-terminated name at an RVA, at most kMaxName bytes; empty if none.
  std::string name_at(uint32_t rva) const {
    std::string out;
    for (size_t i = 0; i < kMaxName; ++i) {
      char c = 0;
      if (!f_.read(rva + static_cast<uint32_t>(i), &c, 1) || rva + i < rva) return {};
      if (c == '\0') return out;
      out.push_back(c);
    }
    return {};
  }
  // Null both for an entry beyond the header's count and for one with a zero address, so callers
  // have one test for an absent table.
  const IMAGE_DATA_DIRECTORY* directory(unsigned index) const {
    if (index >= directories_ || directory_[index].VirtualAddress == 0) return nullptr;
    return &directory_[index];
  }

  // A module without a readable export directory is no failure: has_export_directory stays false
  // and the list stays empty.
  void read_exports() {
    const IMAGE_DATA_DIRECTORY* dir = directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    IMAGE_EXPORT_DIRECTORY ed;
    if (!dir || !f_.read(dir->VirtualAddress, &ed, sizeof ed)) return;
    f_.has_export_directory = true;
    f_.export_name = name_at(ed.Name);
    const uint32_t functions = std::min<uint32_t>(ed.NumberOfFunctions, kMaxExports);
    const uint32_t names = std::min<uint32_t>(ed.NumberOfNames, kMaxExports);
    for (uint32_t i = 0; i < functions; ++i) {
      uint32_t rva = 0;
      if (!f_.read(ed.AddressOfFunctions + i * 4, &rva, 4)) break;
      // A zero address marks an unused slot in the ordinal range. It is skipped, but i still
      // counts it, so later ordinals keep their values.
      if (rva == 0) continue;
      PeExport e;
      // Ordinals count from the directory's base: with base 1, the slot at index 2 is ordinal 3.
      e.ordinal = ed.Base + i;
      e.rva = rva;
      // An address inside the export directory itself points to the text of a forwarder,
      // "DLL.function", and not to code or data of this module.
      e.forwarded = rva >= dir->VirtualAddress && rva - dir->VirtualAddress < dir->Size;
      if (const PeSection* s = f_.section_at(rva)) {
        e.section = s->name;
        e.executable = s->executable();
        e.writable = s->writable();
      }
      for (uint32_t n = 0; n < names; ++n) {
        uint16_t index = 0;
        uint32_t name_rva = 0;
        if (!f_.read(ed.AddressOfNameOrdinals + n * 2, &index, 2) || !f_.read(ed.AddressOfNames + n * 4, &name_rva, 4)) break;
        // The name ordinal table holds indexes into the function table without the base added, so
        // it is compared with i and not with e.ordinal. Where several names share a slot, the last
        // one stays.
        if (index == i) e.name = name_at(name_rva);
      }
      f_.exports.push_back(e);
    }
  }

  void read_imports() {
    const IMAGE_DATA_DIRECTORY* dir = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!dir) return;
    for (uint32_t k = 0; k < kMaxImports; ++k) {
      IMAGE_IMPORT_DESCRIPTOR d;
      // A descriptor with no name ends the table; so does one that cannot be read.
      if (!f_.read(dir->VirtualAddress + k * sizeof d, &d, sizeof d) || d.Name == 0) return;
      const std::string name = name_at(d.Name);
      if (!name.empty()) f_.imports.push_back(name);
    }
  }

  PeFile& f_;
  const std::vector<uint8_t>& bytes_;
  uint32_t directories_ = 0;
  IMAGE_DATA_DIRECTORY directory_[IMAGE_NUMBEROF_DIRECTORY_ENTRIES]{};
};

// The folders the loader searches for a module's dependencies when the
// module is loaded with its own folder first: that folder, the system
// folders, the current folder and PATH.
std::string dependency_search_path(const std::string& module_folder) {
  std::string path = module_folder;
  char dir[MAX_PATH];
  // These calls return the size they need when the buffer is too small, so only a result below
  // MAX_PATH is a length of text in dir.
  if (UINT n = GetSystemDirectoryA(dir, MAX_PATH); n && n < MAX_PATH) path.append(";").append(dir, n);
  if (UINT n = GetWindowsDirectoryA(dir, MAX_PATH); n && n < MAX_PATH) path.append(";").append(dir, n);
  path.append(";.");
  if (DWORD n = GetEnvironmentVariableA("PATH", nullptr, 0); n > 1) {
    std::string env(n, '\0');
    // The first call counted the terminating NUL and this one does not, so the resize drops it
    // from the end of the string.
    env.resize(GetEnvironmentVariableA("PATH", env.data(), n));
    path.append(";").append(env);
  }
  return path;
}

// Where the loader would find a DLL of that name, or empty.
std::string find_dependency(const std::string& name, const std::string& search_path) {
  char found[MAX_PATH];
  char* file_part = nullptr;
  const DWORD n = SearchPathA(search_path.c_str(), name.c_str(), nullptr, MAX_PATH, found, &file_part);
  return n && n < MAX_PATH ? std::string(found, n) : std::string();
}

// Ignores case, and asks for a slash right after the folder: "C:\Windows\System32x\a.dll" does not
// count as being in "C:\Windows\System32".
bool in_folder(const std::string& file, const std::string& folder) {
  const std::string f = lower(file), d = lower(folder);
  return f.size() > d.size() && f.compare(0, d.size(), d) == 0 && (f[d.size()] == '\\' || f[d.size()] == '/');
}

// Every DLL the module needs that is nowhere to be found, following the
// dependencies of the DLLs found outside the system folders.
void find_missing_dependencies(PeFile& file) {
  // One search path, headed by the module's own folder, serves the whole walk, including names
  // needed by DLLs found in other folders.
  const std::string search_path = dependency_search_path(folder_of(file.path));
  char dir[MAX_PATH];
  const UINT n = GetSystemDirectoryA(dir, MAX_PATH);
  const std::string system_folder(dir, n < MAX_PATH ? n : 0);
  std::set<std::string> seen;
  struct Need { std::string name, needed_by; int depth; };
  std::vector<Need> queue;
  for (const std::string& name : file.imports) queue.push_back({name, "", 0});
  while (!queue.empty()) {
    // Taken from the back, so the names a DLL brings in are looked at before the rest of the
    // module's own.
    const Need need = queue.back();
    queue.pop_back();
    const std::string key = lower(need.name);
    // Names are compared in lower case, so "KERNEL32.dll" and "kernel32.dll" are looked up and
    // reported once. The first of them met decides which DLL is given as needing it.
    if (!seen.insert(key).second) continue;
    // The loader resolves these API sets itself.
    if (key.rfind("api-ms-", 0) == 0 || key.rfind("ext-ms-", 0) == 0) continue;
    const std::string found = find_dependency(need.name, search_path);
    if (found.empty()) {
      // The space before the bracket matters: runtime_library_hint cuts the entry there to get the
      // bare file name back.
      file.missing_imports.push_back(need.needed_by.empty() ? need.name : need.name + " (needed by " + need.needed_by + ")");
      continue;
    }
    // For a DLL in the system folder it is enough that it exists; its own imports are not
    // followed. If the system folder is unknown, no DLL is exempt on that ground.
    if (need.depth >= kMaxDependencyDepth || (!system_folder.empty() && in_folder(found, system_folder))) continue;
    const PeFile dependency = read_pe_file(found);
    // A dependency that does not read as a DLL fails the load by itself; say nothing of its imports.
    for (const std::string& name : dependency.imports) queue.push_back({name, need.name, need.depth + 1});
  }
}

}  // namespace

bool PeSection::executable() const {
  return (characteristics & (IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_CNT_CODE)) != 0;
}

bool PeSection::writable() const { return (characteristics & IMAGE_SCN_MEM_WRITE) != 0; }

// The match is exact, case included. The pointer leads into exports and holds only until that
// vector changes. Exports by ordinal alone have an empty name, so an empty argument finds the
// first of those.
const PeExport* PeFile::find_export(std::string_view name) const {
  for (const PeExport& e : exports) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// Subtracting after the lower bound is checked avoids rva + extent, which could overflow 32 bits.
// If sections overlap, the first in the table wins.
const PeSection* PeFile::section_at(uint32_t rva) const {
  for (const PeSection& s : sections) {
    if (rva >= s.rva && rva - s.rva < s.extent()) return &s;
  }
  return nullptr;
}

// Bytes beyond the section's file data come out as zeros. For a section at 0x3000 with extent
// 0x200 and 0x100 bytes in the file, reading 4 bytes at 0x30FE gives two from the file and two
// zeros. On false, out is left untouched.
bool PeFile::read(uint32_t rva, void* out, size_t n) const {
  const PeSection* s = section_at(rva);
  if (!s || n > s->extent() - (rva - s->rva)) return false;
  auto* dest = static_cast<uint8_t*>(out);
  const uint32_t at = rva - s->rva;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t offset = static_cast<uint64_t>(s->file_offset) + at + i;
    dest[i] = at + i < s->file_size && offset < bytes.size() ? bytes[offset] : 0;
  }
  return true;
}

// The first call returns the length with its NUL and the second without: for "C:\a.dll", 9 and
// then 8. A second result that is not smaller means the path no longer fitted, and the path comes
// back as given.
std::string full_path(const std::string& path) {
  const DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::string out(n, '\0');
  const DWORD written = GetFullPathNameA(path.c_str(), n, out.data(), nullptr);
  out.resize(written < n ? written : 0);
  return out.empty() ? path : out;
}

PeFile read_pe_file(const std::string& path) {
  PeFile file;
  file.path = full_path(path);
  auto fail = [&](std::string why) {
    file.kind = PeProblem::Unreadable;
    file.problem = std::move(why);
    return file;
  };
  if (path.empty()) return fail("no file named");
  const DWORD attributes = GetFileAttributesA(file.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
      return fail("file not found (system error " + std::to_string(error) + ")");
    }
    return fail("cannot be read: " + system_message(error));
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail("a folder, not a DLL");
  // Writing is not shared, so the open fails while another program has the file open for writing,
  // and the size taken below cannot change under the reads.
  const support::Handle h(CreateFileA(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return fail("cannot be read: " + system_message(GetLastError()));
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h.get(), &size)) return fail("cannot be read: " + system_message(GetLastError()));
  if (static_cast<uint64_t>(size.QuadPart) > kMaxFileSize) {
    return fail(format("not a gauge module: the file is %llu bytes long", static_cast<unsigned long long>(size.QuadPart)));
  }
  file.bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < file.bytes.size()) {
    DWORD got = 0;
    // At most 16 MB is asked for at a time, and a read may return less, so the loop goes on from
    // what has arrived.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(file.bytes.size() - done, 1u << 24));
    if (!ReadFile(h.get(), file.bytes.data() + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  if (done != file.bytes.size()) return fail("cannot be read: it ended while being read");
  Reader reader(file);
  if (!reader.parse()) return file;
  find_missing_dependencies(file);
  // The tables stay filled in here, so a caller can still look at the exports and sections of a
  // module whose dependencies are missing.
  if (!file.missing_imports.empty()) {
    file.kind = PeProblem::MissingDependency;
    std::string names;
    for (const std::string& n : file.missing_imports) names += (names.empty() ? "" : ", ") + n;
    file.problem = (file.missing_imports.size() == 1 ? "a DLL it needs cannot be found: " : "DLLs it needs cannot be found: ") +
                   names + " (looked for beside the module, in the system folders and on PATH)";
    file.problem += runtime_library_hint(file.missing_imports);
  }
  return file;
}

std::string runtime_library_hint(const std::vector<std::string>& dlls) {
  std::vector<std::string> found;
  for (const std::string& dll : dlls) {
    std::string lower(dll.substr(0, dll.find(' ')));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    for (const char* runtime : {"libgcc_s_dw2-1.dll", "libgcc_s_sjlj-1.dll", "libgcc_s_seh-1.dll", "libstdc++-6.dll",
                                "libwinpthread-1.dll"}) {
      if (lower == runtime && std::find(found.begin(), found.end(), lower) == found.end()) found.push_back(lower);
    }
  }
  if (found.empty()) return "";
  std::string names;
  for (size_t i = 0; i < found.size(); ++i) {
    // Joins the names as a sentence would: three come out as "a, b and c", two as "a and b".
    names += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + found[i];
  }
  return "; " + names +
         (found.size() == 1 ? " is the cross compiler's runtime library: link it into the module"
                            : " are the cross compiler's runtime libraries: link them into the module") +
         " (-static-libgcc -static-libstdc++ -static) and the module needs no DLL beside it";
}

// Gives the first obstacle found. Forwarding is tested before the section, since a forwarded
// address leads to a text and not to the table.
std::string import_table_problem(const PeFile& file) {
  const PeExport* e = file.find_export("ImportTable");
  if (!e) return "the module exports no ImportTable";
  if (e->forwarded) return "ImportTable is forwarded to another DLL";
  const PeSection* s = file.section_at(e->rva);
  if (!s) return "ImportTable lies outside every section of the module";
  if (s->executable()) return "ImportTable lies in code (section " + s->name + "), not in data";
  if (!s->writable()) return "ImportTable lies in read-only data (section " + s->name + "); the host cannot write its service table into it";
  // The subtraction cannot wrap, as section_at only returns a section that contains the address.
  // In a section of 0x1000 bytes, a table at offset 0xFF0 has exactly 16 left and passes; at 0xFF4
  // it has 12 and is refused.
  if (s->extent() - (e->rva - s->rva) < 16) return "ImportTable's sixteen bytes run past the end of section " + s->name;
  return {};
}

}  // namespace panel
