// Watching a file for changes as a linker or an editor writes it: a change
// is told once the file's last write time and size have held still for a
// moment, so that a file half written is never read; a file that is gone
// (a rebuild removes it first) is no change until it is back.
#pragma once

#include <cstdint>
#include <string>

namespace panel::support {

class FileWatch {
 public:
  // Watches path from how it stands now; a change is told once the file has
  // held still for settle_seconds.
  explicit FileWatch(std::string path, double settle_seconds = 0.3);

  // Called now and then (the live window asks every few frames) with the
  // time in seconds: true once for each change that has settled since the
  // last true (or since the watch was made).
  bool changed(double now_seconds);

  const std::string& path() const { return path_; }

 private:
  struct Stamp {
    bool exists = false;
    uint64_t written = 0;  // the last write time, in the system's ticks
    uint64_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp read() const;

  std::string path_;
  double settle_;
  Stamp seen_;         // as it stood at the last change told (or at the start)
  Stamp moving_;       // as it stood at the last look
  double moving_since_ = 0;
};

}  // namespace panel::support
