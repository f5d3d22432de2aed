#include "core/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace panel {

bool read_text_file(const std::string& path, std::string* text, std::string* why) {
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const int error = errno;
    std::error_code ignored;
    *why = std::filesystem::is_directory(path, ignored) ? "it is a folder"
           : error                                      ? std::strerror(error)
                                                        : "the system gave no reason";
    return false;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  *text = std::move(bytes).str();
  // The UTF-8 byte order mark some editors write first is no text of the file.
  if (text->rfind("\xEF\xBB\xBF", 0) == 0) text->erase(0, 3);
  return true;
}

}  // namespace panel
