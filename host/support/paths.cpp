#include "support/paths.h"

#include <windows.h>

namespace panel::support {

std::string program_path() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // n == MAX_PATH: the path was cut short, which names no file.
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

std::string program_folder() {
  const std::string file = program_path();
  const size_t end = file.find_last_of("\\/");
  return end == std::string::npos ? std::string() : file.substr(0, end + 1);
}

}  // namespace panel::support
