#include "probe/symbols.h"

#include <windows.h>
// dbghelp.h after windows.h, which it builds on.
#include <dbghelp.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace panel {

namespace {

// The symbol library set up once for this process, its modules loaded as
// addresses in them are asked about.
class SymbolReader {
 public:
  SymbolReader() {
    SymSetOptions(SYMOPT_LOAD_LINES | SYMOPT_UNDNAME | SYMOPT_FAIL_CRITICAL_ERRORS);
    ready_ = SymInitialize(GetCurrentProcess(), nullptr, FALSE) != FALSE;
  }

  // Called with the module an address lies in, the first time it is asked about.
  bool load(HMODULE module) {
    if (!ready_) return false;
    const auto base = reinterpret_cast<DWORD64>(module);
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n == MAX_PATH || system_module(path)) return false;
    // A module loaded where another one was (unloaded since: a module
    // reloaded from its rebuilt file) has symbols of its own.
    if (const auto at = loaded_.find(base); at != loaded_.end()) {
      if (at->second == path) return true;
      SymUnloadModule64(GetCurrentProcess(), base);
      loaded_.erase(at);
    }
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) + dos->e_lfanew);
    if (!SymLoadModuleEx(GetCurrentProcess(), nullptr, path, nullptr, base, nt->OptionalHeader.SizeOfImage, nullptr, 0)) {
      return false;
    }
    loaded_[base] = path;
    return true;
  }

  std::mutex lock;

 private:
  // A module of the system folder: the system's own, not the developer's.
  static bool system_module(const char* path) {
    char system[MAX_PATH];
    const UINT n = GetSystemWindowsDirectoryA(system, MAX_PATH);
    return n > 0 && n < MAX_PATH && _strnicmp(path, system, n) == 0;
  }

  bool ready_ = false;
  std::map<DWORD64, std::string> loaded_;  // each module's base, and the file it was read from
};

// A symbol's name as its source spells it: the 32-bit underscore and a
// stdcall's "@N" taken off, a C++ name demangled.
std::string readable_name(std::string name) {
  if (name.size() > 1 && name[0] == '_' && (name[1] != 'Z' || (name.size() > 2 && name[1] == '_' && name[2] == 'Z'))) {
    name.erase(0, 1);
  }
  if (const size_t at = name.rfind('@'); at != std::string::npos && at + 1 < name.size() &&
                                          name.find_first_not_of("0123456789", at + 1) == std::string::npos) {
    name.erase(at);
  }
  if (name.rfind("_Z", 0) == 0) {
    int status = 0;
    if (char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
      if (status == 0) name = plain;
      std::free(plain);
    }
  }
  return name;
}

SymbolReader& reader() {
  static SymbolReader r;
  return r;
}

}  // namespace

std::optional<CodePlace> code_place(uintptr_t address) {
  HMODULE module = nullptr;
  if (!address || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                      reinterpret_cast<LPCSTR>(address), &module)) {
    return std::nullopt;
  }
  SymbolReader& r = reader();
  const std::lock_guard<std::mutex> hold(r.lock);
  if (!r.load(module)) return std::nullopt;
  alignas(SYMBOL_INFO) char storage[sizeof(SYMBOL_INFO) + 256] = {};
  auto* symbol = reinterpret_cast<SYMBOL_INFO*>(storage);
  symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
  symbol->MaxNameLen = 255;
  DWORD64 displacement = 0;
  if (!SymFromAddr(GetCurrentProcess(), address, &displacement, symbol) || symbol->Name[0] == 0) return std::nullopt;
  CodePlace place{.function = readable_name(symbol->Name), .offset = static_cast<uintptr_t>(displacement)};
  IMAGEHLP_LINE64 line = {};
  line.SizeOfStruct = sizeof line;
  DWORD line_displacement = 0;
  if (SymGetLineFromAddr64(GetCurrentProcess(), address, &line_displacement, &line) && line.FileName) {
    const char* name = line.FileName;
    for (const char* c = line.FileName; *c; ++c) {
      if (*c == '\\' || *c == '/') name = c + 1;
    }
    place.file = name;
    place.line = line.LineNumber;
  }
  return place;
}

namespace {

// The modules loaded from copies, by handle, with their own files' names.
struct CopyNames {
  std::mutex lock;
  std::map<void*, std::string> names;
};
CopyNames& copy_names() {
  static CopyNames names;
  return names;
}

}  // namespace

void name_loaded_copy(void* module, const std::string& name) {
  CopyNames& c = copy_names();
  const std::lock_guard<std::mutex> hold(c.lock);
  if (name.empty()) c.names.erase(module);
  else c.names[module] = name;
}

Fault fault_at(uint32_t code, uintptr_t address) {
  Fault fault{.code = code, .address = address};
  HMODULE module = nullptr;
  if (!address || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                      reinterpret_cast<LPCSTR>(address), &module) ||
      !module) {
    return fault;
  }
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
  const char* name = path;
  for (DWORD i = 0; i < n; ++i) {
    if (path[i] == '\\' || path[i] == '/') name = path + i + 1;
  }
  fault.module = n ? std::string(name, static_cast<const char*>(path) + n) : "?";
  {
    CopyNames& c = copy_names();
    const std::lock_guard<std::mutex> hold(c.lock);
    if (const auto own = c.names.find(module); own != c.names.end()) fault.module = own->second;
  }
  fault.offset = address - reinterpret_cast<uintptr_t>(module);
  if (const std::optional<CodePlace> place = code_place(address)) {
    fault.function = place->function;
    fault.function_offset = place->offset;
    fault.file = place->file;
    fault.line = place->line;
  }
  return fault;
}

std::string code_place_text(const CodePlace& place) {
  char offset[24];
  std::snprintf(offset, sizeof offset, "+0x%lX", static_cast<unsigned long>(place.offset));
  std::string out = place.function + offset;
  if (!place.file.empty()) out += ", " + place.file + ":" + std::to_string(place.line);
  return out;
}

}  // namespace panel
