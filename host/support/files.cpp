/*
 * Creates folders and writes whole files, turning a failure into a false result and, where the
 * caller passed a reason, words for it.
 */
#include "support/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace panel::support {

bool make_folders(const std::string& dir, std::string* reason) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path(dir);
  if (fs::is_directory(path, error)) return true;
  error.clear();
  fs::create_directories(path, error);
  // Success is believed only once the path really is a folder, whatever create_directories
  // reported.
  if (!error && !fs::is_directory(path, error)) error = std::make_error_code(std::errc::not_a_directory);
  if (!error) return true;
  if (reason) {
    std::error_code ignored;
    const bool taken = fs::exists(path, ignored) && !fs::is_directory(path, ignored);
    *reason = taken ? "a file of that name is in the way" : error.message();
  }
  return false;
}

bool write_file(const std::string& path, std::string_view bytes, std::string* reason) {
  // Cleared so that an earlier call's error is not quoted as this one's; if it is still 0 after a
  // failure, the fallback words are used.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool written = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes what is still buffered, so a full disk may show only here; the file is closed
  // after a short write too.
  if (f && std::fclose(f) != 0) written = false;
  if (!written && reason) *reason = errno ? std::strerror(errno) : "the file could not be written whole";
  return written;
}

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes, std::string* reason) {
  return write_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), reason);
}

}  // namespace panel::support
