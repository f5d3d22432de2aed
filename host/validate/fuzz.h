// The fuzz: every value callback, string callback, mouse function, tooltip
// callback and gauge callback that a module's records name, called case
// after case with what a host could hand it at worst (validate --fuzz).
//
// Each case is drawn from the seed and its own index alone (fuzz_cases.h):
// it picks one callback, gives every token that callback reads (its
// element's sources, and what the module looks up while it runs) a value
// of the extreme families, and to a mouse function random flags and a
// point in or out of its rectangle, to a gauge callback a service id and
// an extra word. After the call the host's checks of any call speak
// (crash, time limit, calling convention, floating-point controls, the
// service table, the heaps, forbidden slots), and the result is checked
// against what its element can show.
//
// The cases run in child processes, in blocks of kFuzzBlock, each block
// from the start in a new child: the run is the same for the same seed and
// count whatever the number of children. A finding that may leave the
// process broken (all but a result the element cannot show) ends its
// child; a new one goes on with the next case, that callback left out for
// the rest of the block.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/shard.h"
#include "validate/check.h"

namespace panel {

inline constexpr uint64_t kFuzzBlock = 25000;

enum class FindingKind {
  Crashed,       // a fault inside the call (exception, C++ exception, exit)
  Hung,          // the call did not return within the time limit
  Contract,      // the floating-point controls, the service table pointer, a forbidden slot, a bad text pointer
  NotShowable,   // a result that is not a number, or that its element cannot show
  TooLong,       // a text longer than its room
  HeapDamage,    // a heap the system's walk finds broken, or bytes before a text buffer written
  StackDamage,   // the stack pointer left moved: a wrong calling convention
};
inline constexpr size_t kFindingKinds = 7;
// In words ("crashed", "result not showable") and as a key of the JSON ("not_showable").
const char* finding_kind_words(FindingKind kind);
const char* finding_kind_key(FindingKind kind);

struct FuzzFinding {
  uint64_t case_index = 0;
  size_t target = 0;  // the callback, by its place in FuzzReport::targets
  FindingKind kind = FindingKind::Crashed;
  std::string detail;  // what happened: "crashed: exception 0xC0000005 at ..."
  std::string input;   // what the case handed it
  Fault fault;         // for a crash: the exception code and address
};

// One callback the records name, and what the fuzz found of it.
struct FuzzTarget {
  std::string name;  // ""MyGauge" needle 101 at (4, 4): its value callback"
  uint64_t cases = 0;    // cases that called it
  uint64_t skipped = 0;  // cases that would have, left out after a finding ended their child
  std::array<uint64_t, kFindingKinds> found{};  // findings by kind

  uint64_t findings() const;
};

struct FuzzReport {
  bool unreadable = false;  // the file cannot be read as a module at all
  std::string error;        // why nothing could be fuzzed (the module does not load, has no callback), else empty
  uint64_t seed = 0;
  uint64_t cases = 0;       // the cases asked for
  std::optional<uint64_t> only_case;
  // A case run alone (only_case) that found nothing there: the first of the
  // cases before it in its process, as the run ran them, replayed with it
  // (its findings at that case alone kept); equal to the case where there is
  // none before it. Unset where the case alone found something.
  std::optional<uint64_t> replayed_from;
  Shard shard;              // the share of the cases run: of a run on several machines
  double time_limit = 10;   // seconds a call could take
  std::vector<FuzzTarget> targets;
  // The first finding of each kind for each callback, in case order.
  std::vector<FuzzFinding> findings;
  double seconds = 0;

  uint64_t total_findings() const;
  bool clean() const { return error.empty() && total_findings() == 0; }
};

struct FuzzOptions {
  uint64_t cases = 0;
  uint64_t seed = 0;
  // Run this case alone, in a child of its own; where it finds nothing
  // there, the cases of its process before it (from its block's start, or
  // its shard's, as the run ran them) with it, for what the module kept.
  std::optional<uint64_t> only_case;
  double time_limit = 10;             // seconds a call may take; 0 for none
  unsigned parallel = 0;              // children at once; 0: one per processor
  std::string expect;                 // the --expect the children are given
  // Of N equal shares of the cases in order, the K-th alone: N runs of one
  // seed on as many machines run every case once between them.
  Shard shard;
};

// The cases [first, end) of a shard of a run of `cases`: equal shares, each
// of whole blocks where it holds one or more (so that each block runs as it
// does in the whole run, in a child from its start).
std::pair<uint64_t, uint64_t> shard_cases(uint64_t cases, Shard shard);

// The cases [first, end) of a run in its processes: the whole run's blocks
// of kFuzzBlock, each [its first, its end), cut where first and end lie
// within one (a shard's share, a case replayed).
std::vector<std::pair<uint64_t, uint64_t>> fuzz_blocks(uint64_t first, uint64_t end);

// Runs the fuzz in child processes of this program ("validate MODULE
// --fuzz-child TASK ..."). progress, where given, hears the cases done so far.
FuzzReport fuzz_module(const std::string& path, const FuzzOptions& options,
                       void (*progress)(uint64_t done, uint64_t total) = nullptr);

// The child's side: loads the module, lists the callbacks and runs the
// cases of its task, saying what it finds into result_file; the exit status.
int run_fuzz_child(const std::string& path, const std::string& task, const std::string& result_file,
                   double time_limit);

// A seed from the clock, for a run that names none.
uint64_t fresh_seed();

}  // namespace panel
