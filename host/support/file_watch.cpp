/*
 * Polls a file's attributes without reading its contents. Each look is compared first with the
 * look before, which restarts the settling clock on a difference, and then with the state last
 * told.
 */
#include "support/file_watch.h"

#include <windows.h>

#include <utility>

namespace panel::support {

FileWatch::FileWatch(std::string path, double settle_seconds) : path_(std::move(path)), settle_(settle_seconds) {
  seen_ = moving_ = read();
}

// The file as it stands: whether it is there, when it was last written and its size.
FileWatch::Stamp FileWatch::read() const {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return {};
  }
  return {.exists = true,
          .written = (uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime,
          .size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
}

bool FileWatch::changed(double now) {
  const Stamp stamp = read();
  if (!(stamp == moving_)) {
    moving_ = stamp;
    moving_since_ = now;
    return false;
  }
  // With a settle time of 0.3, writes noticed at 10.0 and 10.2 are told once, not before 10.5. A
  // file that returns to the stamp last told gives no change.
  if (!stamp.exists || stamp == seen_ || now - moving_since_ < settle_) return false;
  seen_ = stamp;
  return true;
}

}  // namespace panel::support
