#include "core/loader.h"

#include <string>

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

std::string load_module_file(const std::string& path, PeFile* file, HMODULE* module, LoadProblem* problem) {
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
  *module = LoadLibraryExA(file->path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (*module) {
    kind = LoadProblem::None;
    return "";
  }
  return load_error_words(GetLastError());
}

}  // namespace panel
