// Runs work in child processes of this program, each with a time limit, a
// few at a time: whatever the work does to its process (a crash, a hang, a
// call of ExitProcess) ends that child and nothing else.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

struct ChildJob {
  // The child's arguments after the program's own path. An argument
  // "{result}" becomes the path of a file the child writes its result into:
  // a new, empty file of the temporary folder, made for this child alone.
  std::vector<std::string> args;
  // Seconds the child may run, counted from its start (with start_seconds
  // more for the start itself) and again from each line it adds to its
  // result file (a child working through a list says so line by line, and
  // each item has the whole limit).
  double time_limit = 10.0;
  std::string program;  // empty: this program
  std::string folder;   // the child's current folder; empty: this one's
  // Before its first line, this long more: a process of the system's takes
  // seconds to start on a busy machine, and a child times the module's
  // calls itself.
  double start_seconds = 10.0;
};

struct ChildOutcome {
  enum class End { Exited, TimedOut, NotStarted };
  End end = End::NotStarted;
  uint32_t exit_code = 0;
  std::string result;  // all the child wrote into its result file
  std::string output;  // the last of what it printed (stdout and stderr)
  double seconds = 0;
  std::string error;   // why it did not start
};

// Children run at most `parallel` at once (0: one per processor); jobs added
// beyond that wait for room. Children still running when the pool goes are
// ended.
class ChildPool {
 public:
  explicit ChildPool(unsigned parallel = 0);
  ~ChildPool();
  ChildPool(const ChildPool&) = delete;
  ChildPool& operator=(const ChildPool&) = delete;

  // Queues the job, starting it when there is room; its id (0, 1, ... in
  // the order added).
  size_t add(ChildJob job);
  // Waits until a child ends and calls ended with its outcome; meanwhile,
  // where progress is given, it is called with each run of whole lines a
  // running child adds to its result file (those lines are in the outcome's
  // result all the same). False, calling nothing, when no job is left.
  using Ended = std::function<void(size_t id, const ChildOutcome&)>;
  using Progress = std::function<void(size_t id, std::string_view lines)>;
  bool next(const Ended& ended, const Progress& progress = {});

 private:
  struct Running;
  void start_queued();
  void finish(size_t k, bool timed_out, const Ended& ended);
  void poll(const Progress& progress);

  unsigned parallel_;
  std::string program_;
  std::deque<std::pair<size_t, ChildJob>> queued_;
  std::vector<Running*> running_;
  std::vector<std::pair<size_t, ChildOutcome>> not_started_;
  size_t added_ = 0;
  unsigned files_named_ = 0;  // the number in the name of the children's next file
};

// Runs every job, at most `parallel` at once (0: one per processor), and
// calls done for each in the order of the jobs, as soon as it and every job
// before it have ended.
void run_children(const std::vector<ChildJob>& jobs, unsigned parallel,
                  const std::function<void(size_t index, const ChildOutcome&)>& done);

}  // namespace panel
