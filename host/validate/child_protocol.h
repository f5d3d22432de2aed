// What the validator and the child processes that run its checks say to
// each other. The validator hands a child a task on its command line (which
// rows of the report to run); the child answers in its result file, one
// record a line, as it goes: that it runs, whether the module loaded, every row of the
// report, and for each row it runs a start and then a result. A child that
// dies leaves the records it wrote; the row it had started and not finished
// is the one that killed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "validate/check.h"
#include "validate/fuzz.h"

namespace panel {

// The rows of the report a child runs: rows first to end (one past the
// last), and of those, where parts > 1, the part-th of parts equal shares.
struct ChildTask {
  size_t first = 0;
  size_t end = SIZE_MAX;
  unsigned part = 0;
  unsigned parts = 1;
  std::vector<std::string> only;  // ids of the checks selected; empty: all

  // The rows [begin, end) it runs of a report of `rows` rows.
  std::pair<size_t, size_t> range(size_t rows) const;

  // As one command-line argument, and back (nullopt for text that is no task).
  std::string encode() const;
  static std::optional<ChildTask> decode(std::string_view text);
};

struct ChildRecord {
  enum class Kind {
    Begin,   // the child is running, about to load the module (its time limit counts from here)
    Load,    // status, detail: the module loaded and its gauge table read (PASS), or why not
    Row,     // row, check, gauge: a row of the report, in report order
    Start,   // row: the child begins running it
    Result,  // row, status, detail, seconds, fault: what the row found
    Hung,    // fault.address, detail: the routine (its offset in the module) and the call that did not return,
             // said before the row's time-out
    Faulted,  // fault.address, detail: a routine (its offset) whose call faulted in the row under way, and the
              // call with how it ended (""MyGauge" needle 101: its value callback, which crashed"), said
              // before the row's result
  };
  Kind kind = Kind::Begin;
  size_t row = 0;
  std::string check;
  size_t gauge = 0;
  CheckStatus status = CheckStatus::Pass;
  std::string detail;
  double seconds = 0;
  Fault fault;

  // One line, ending in a newline; the detail made one line.
  std::string encode() const;
  // A line without its newline; nullopt for a line that is no record.
  static std::optional<ChildRecord> decode(std::string_view line);
};

// Every record of a result file's text, lines that are none left out.
std::vector<ChildRecord> decode_records(std::string_view text);

// --- The fuzz's children ------------------------------------------------------

// The cases a fuzz child runs: [first, end) of the run of seed, leaving out
// the callbacks skipped; it keeps the case it is in, and the callback, in
// the shared memory of that name (where a child that dies without a word
// leaves them).
struct FuzzTask {
  uint64_t seed = 0;
  uint64_t first = 0, end = 0;
  std::vector<size_t> skipped;
  std::string position;

  std::string encode() const;
  static std::optional<FuzzTask> decode(std::string_view text);
};

// Where a fuzz child is, in memory its parent can read after it died.
struct FuzzPosition {
  volatile uint64_t case_index;
  volatile uint32_t target;
  volatile uint32_t running;  // 1 while a case runs
};

struct FuzzRecord {
  enum class Kind {
    Load,     // status, detail: the module loaded and its gauges installed (PASS), or why not
    Target,   // target, detail: a callback of the run, in order
    Finding,  // case_index, target, finding, fault, detail, input
    Count,    // target, finding, count: how many of that kind the child met in all
    Done,     // case_index: the cases before it are done (said now and then)
    Stop,     // case_index: the child ends after that case, for what it found there
    End,      // case_index: the child ran its cases to that end
  };
  Kind kind = Kind::Done;
  uint64_t case_index = 0;
  size_t target = 0;
  FindingKind finding = FindingKind::Crashed;
  uint64_t count = 0;
  CheckStatus status = CheckStatus::Pass;
  Fault fault;
  std::string detail, input;

  std::string encode() const;
  static std::optional<FuzzRecord> decode(std::string_view line);
};
std::vector<FuzzRecord> decode_fuzz_records(std::string_view text);

// A child's side: one line added to its result file (a HANDLE; nothing
// where it is INVALID_HANDLE_VALUE), and the child ended at once, whatever
// the module left behind (a loader lock, a damaged heap, its detach code)
// staying with it.
void say_line(void* file, const std::string& line);
// Opens a child's result file; where it cannot (running on unheard would
// end as if nothing had been found), says so on stderr and returns
// INVALID_HANDLE_VALUE.
void* open_result_file(const std::string& path);
[[noreturn]] void end_child_process(int status);
// Called once at a child's start: a fault that no guard holds (the host's
// own code on a heap the module damaged, after its finding was said) ends
// the child at once with the fault's code, without the system's debugger
// message; its parent tells what it left.
void end_quietly_on_unheld_faults();

}  // namespace panel
