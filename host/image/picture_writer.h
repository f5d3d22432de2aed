// PNG files encoded and written on a thread of their own, so that whoever
// makes the pictures (a scripted flight) goes on flying meanwhile.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/canvas.h"

namespace panel {

class PictureWriter {
 public:
  PictureWriter() = default;
  // Waits until every queued picture is written.
  ~PictureWriter();
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // Queues a picture for the file at path (waiting while kMostQueued are);
  // tag comes back with it if it cannot be written.
  void write(Canvas picture, std::string path, int tag);

  struct Failure {
    std::string path;
    int tag = 0;
  };
  // Waits until every queued picture is written; the ones that could not be, in order.
  std::vector<Failure> finish();

  static constexpr size_t kMostQueued = 8;

 private:
  struct Job {
    Canvas picture;
    std::string path;
    int tag;
  };
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::vector<Failure> failures_;
  std::thread thread_;
};

}  // namespace panel
