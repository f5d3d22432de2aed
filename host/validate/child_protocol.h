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

}  // namespace panel
