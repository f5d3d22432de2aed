/*
 * Passes pictures through a bounded queue to one thread, started by the first write(); mutex_
 * guards the queue and flags, and changed_ wakes every waiter, each of which tests its own
 * condition again.
 */
#include "image/picture_writer.h"

#include <utility>

namespace panel {

PictureWriter::~PictureWriter() {
  finish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void PictureWriter::write(Canvas picture, std::string path, int tag) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  changed_.wait(lock, [&] { return jobs_.size() < kMostQueued; });
  jobs_.push_back({std::move(picture), std::move(path), tag});
  changed_.notify_all();
}

std::vector<PictureWriter::Failure> PictureWriter::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return jobs_.empty() && !busy_; });
  return std::exchange(failures_, {});
}

// The writer's thread: each picture in turn, until the writer goes.
void PictureWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    // stopping_ ends the thread only once the queue is empty.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set before the lock goes: the queue may now be empty, yet finish() must still wait for this
    // picture.
    busy_ = true;
    changed_.notify_all();
    lock.unlock();
    const bool written = job.picture.write_png(job.path);
    lock.lock();
    if (!written) failures_.push_back({std::move(job.path), job.tag});
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace panel
