// Runs work in child processes of this program, each with a time limit, a
// few at a time: whatever the work does to its process (a crash, a hang, a
// call of ExitProcess) ends that child and nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace panel {

struct ChildJob {
  // The child's arguments after the program's own path. An argument
  // "{result}" becomes the path of a file the child writes its result into.
  std::vector<std::string> args;
  double time_limit = 10.0;  // seconds
  std::string program;       // empty: this program
  std::string folder;        // the child's current folder; empty: this one's
};

struct ChildOutcome {
  enum class End { Exited, TimedOut, NotStarted };
  End end = End::NotStarted;
  uint32_t exit_code = 0;
  std::string result;  // what the child wrote into its result file
  std::string output;  // the last of what it printed (stdout and stderr)
  double seconds = 0;
  std::string error;   // why it did not start
};

// Runs every job, at most `parallel` at once (0: one per processor), and
// calls done for each in the order of the jobs, as soon as it and every job
// before it have ended.
void run_children(const std::vector<ChildJob>& jobs, unsigned parallel,
                  const std::function<void(size_t index, const ChildOutcome&)>& done);

// This program's own path.
std::string own_program_path();

}  // namespace panel
