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

// The start of every copy's name (a file, or a folder holding one) in the
// folder for temporary files: "panelhost-PID-N".
std::string copy_stem() {
  static unsigned counter = 0;
  char dir[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, dir);
  return std::string(dir, n < MAX_PATH ? n : 0) + "panelhost-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(counter++);
}

// A copy of the file in the folder for temporary files: under its own name
// in a folder of its own (kept_name), so that faults and symbols name the
// file as its developer knows it, else under a name no DLL of the process
// has. "" where it cannot be made.
std::string private_copy(const std::string& path, bool kept_name) {
  const size_t slash = path.find_last_of("\\/");
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string stem = copy_stem();
  // A folder of that name left by an earlier process of the same id (a
  // faulted module's copy is never freed) is passed over.
  for (int tries = 0; kept_name && !CreateDirectoryA(stem.c_str(), nullptr); ++tries) {
    if (GetLastError() != ERROR_ALREADY_EXISTS || tries == 100) return "";
    stem = copy_stem();
  }
  const std::string copy = kept_name ? stem + "\\" + name : stem + "-" + name;
  if (CopyFileA(path.c_str(), copy.c_str(), FALSE)) return copy;
  remove_copy(copy);
  return "";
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
    // The copy keeps the file's name, in a folder of its own, unless the
    // system hands over a DLL of that name again (a system DLL's name).
    if (*module) FreeLibrary(*module);
    *module = nullptr;
    for (const bool kept_name : {true, false}) {
      const std::string copied = private_copy(file->path, kept_name);
      if (copied.empty()) {
        if (kept_name) continue;
        return from_copy ? "no copy of it could be made in the folder for temporary files"
                         : "a DLL of its name is loaded already, and no copy of it could be made";
      }
      const size_t slash = file->path.find_last_of("\\/");
      SetDllDirectoryA(file->path.substr(0, slash).c_str());
      *module = LoadLibraryExA(copied.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
      const DWORD error = GetLastError();
      SetDllDirectoryA(nullptr);
      if (*module && !same_path(*module, copied)) {
        FreeLibrary(*module);
        *module = nullptr;
        remove_copy(copied);
        continue;
      }
      if (!*module) {
        remove_copy(copied);
        return load_error_words(error);
      }
      if (copy) *copy = copied;
      name_loaded_copy(*module, file->path.substr(slash == std::string::npos ? 0 : slash + 1));
      break;
    }
  }
  if (*module) {
    kind = LoadProblem::None;
    return "";
  }
  return load_error_words(GetLastError());
}

void remove_copy(const std::string& copy) {
  DeleteFileA(copy.c_str());
  // The copy's own folder ("panelhost-PID-N", made for it alone) goes with it.
  const size_t slash = copy.find_last_of("\\/");
  if (slash == std::string::npos) return;
  const std::string folder = copy.substr(0, slash);
  const size_t name = folder.find_last_of("\\/");
  if (name != std::string::npos && folder.compare(name + 1, 10, "panelhost-") == 0) RemoveDirectoryA(folder.c_str());
}

std::string module_name(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.size() > 4 && _strnicmp(name.data() + name.size() - 4, ".dll", 4) == 0) name.remove_suffix(4);
  return std::string(name);
}

}  // namespace panel
