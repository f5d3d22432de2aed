#include "core/loader.h"

#include <string>

#include "probe/symbols.h"

namespace panel {

std::string load_error_words(DWORD code) {
  std::string words;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: words = "file not found"; break;
    case ERROR_ACCESS_DENIED: words = "the file cannot be read (access denied)"; break;
    case ERROR_BAD_EXE_FORMAT: words = "not a 32-bit Windows DLL"; break;
    case ERROR_MOD_NOT_FOUND: words = "a DLL it imports cannot be found"; break;
    case ERROR_PROC_NOT_FOUND: words = "a function it imports is missing from the DLL that should export it"; break;
    case ERROR_DLL_INIT_FAILED: words = "its entry point reported a failure"; break;
    case ERROR_NOACCESS: words = "its entry point crashed"; break;
    default: {
      char text[256] = {};
      const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                     text, sizeof text, nullptr);
      words.assign(text, n);
      while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
      if (words.empty()) words = "the system could not load it";
      break;
    }
  }
  return words + " (system error " + std::to_string(code) + ")";
}

namespace {

bool same_path(HMODULE module, const std::string& path) {
  char loaded[MAX_PATH];
  const DWORD n = GetModuleFileNameA(module, loaded, MAX_PATH);
  return n && n < MAX_PATH && lstrcmpiA(loaded, path.c_str()) == 0;
}

// A copy of the file under a name no DLL of the process has, in the folder
// for temporary files (faults name it as its file, probe/symbols.h).
std::string private_copy(const std::string& path) {
  static unsigned counter = 0;
  char dir[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, dir);
  const size_t slash = path.find_last_of("\\/");
  const std::string copy = std::string(dir, n < MAX_PATH ? n : 0) + "panelhost-" + std::to_string(GetCurrentProcessId()) +
                           "-" + std::to_string(counter++) + "-" + path.substr(slash == std::string::npos ? 0 : slash + 1);
  return CopyFileA(path.c_str(), copy.c_str(), FALSE) ? copy : std::string();
}

}  // namespace

std::string load_module_file(const std::string& path, PeFile* file, HMODULE* module, LoadProblem* problem,
                             std::string* copy, const std::function<bool(HMODULE)>& in_use, bool from_copy) {
  *module = nullptr;
  LoadProblem ignored;
  LoadProblem& kind = problem ? *problem : ignored;
  kind = LoadProblem::Unreadable;
  const DWORD attributes = GetFileAttributesA(full_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return load_error_words(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "a folder, not a DLL";
  *file = read_pe_file(path);
  if (file->kind == PeProblem::Unreadable) return file->problem;
  kind = LoadProblem::Refused;
  if (file->kind == PeProblem::MissingDependency) return file->problem;
  // The module's own folder serves the DLLs it imports, before the host's.
  if (!from_copy) *module = LoadLibraryExA(file->path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (from_copy || (*module && (!same_path(*module, file->path) || (in_use && in_use(*module))))) {
    // The system gave a DLL of that name that it had loaded already (a
    // module named version.dll gets the host's own), or this very file
    // loaded already and still in use, or the file is to stay free: the
    // file is loaded as a copy under a name of its own, its folder still
    // searched first for the DLLs it needs.
    if (*module) FreeLibrary(*module);
    *module = nullptr;
    const std::string copied = private_copy(file->path);
    if (copied.empty()) {
      return from_copy ? "no copy of it could be made in the folder for temporary files"
                       : "a DLL of its name is loaded already, and no copy of it could be made";
    }
    const size_t slash = file->path.find_last_of("\\/");
    SetDllDirectoryA(file->path.substr(0, slash).c_str());
    *module = LoadLibraryExA(copied.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD error = GetLastError();
    SetDllDirectoryA(nullptr);
    if (!*module) {
      DeleteFileA(copied.c_str());
      return load_error_words(error);
    }
    if (copy) *copy = copied;
    name_loaded_copy(*module, file->path.substr(slash == std::string::npos ? 0 : slash + 1));
  }
  if (*module) {
    kind = LoadProblem::None;
    return "";
  }
  return load_error_words(GetLastError());
}

std::string module_name(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.size() > 4 && _strnicmp(name.data() + name.size() - 4, ".dll", 4) == 0) name.remove_suffix(4);
  return std::string(name);
}

}  // namespace panel
