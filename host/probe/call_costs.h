// What each call into the module costs: while a CallCosts is watching, every
// guarded call with a name (probe/guard.h) is timed, and its count, total
// and worst time kept under that name ("the update routine of "MyGauge"");
// where the watch also reads memory, the process's private bytes before and
// after each call, and the growth kept under the call's name too. One watch
// at a time in a process; a call made inside another is timed on its own
// and within the outer one as well.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// A tenth of the 1/18 s frame: a call taking longer holds up the frame for
// everything else the panel draws, and is named by bench, soak, validate and
// the live window.
inline constexpr double kSlowCallSeconds = 1.0 / 180.0;

struct CallCost {
  std::string what;        // the call in words
  uint64_t calls = 0;
  double seconds = 0;      // in all
  double worst = 0;        // the longest one
  int64_t grown_bytes = 0; // private bytes the calls added, where memory is read
  uint64_t slow = 0;       // the calls that took more than kSlowCallSeconds
  double mean() const { return calls ? seconds / static_cast<double>(calls) : 0.0; }
  // Slow: on average, or in a quarter of its calls and at least three, more
  // than a tenth of the frame; a call the machine held up once or twice is not.
  bool is_slow() const { return mean() > kSlowCallSeconds || (slow >= 3 && slow * 4 >= calls); }
};

class CallCosts {
 public:
  // Starts watching (read_memory: the private bytes around each call too);
  // the watch it stands in for comes back when it is destroyed.
  explicit CallCosts(bool read_memory = false);
  ~CallCosts();
  CallCosts(const CallCosts&) = delete;
  CallCosts& operator=(const CallCosts&) = delete;

  // Every call seen, in the order first seen.
  std::vector<CallCost> costs() const;
  // The slow calls (CallCost::is_slow), the slowest at worst first.
  std::vector<CallCost> slow_calls() const;
  // Forgets what was seen (at the end of a warm-up).
  void clear();
  // Whether the private bytes are read around each call from now on (a soak
  // reads them in a frame now and then, where each read costs a system call).
  void set_read_memory(bool read) { read_memory_ = read; }
  // The call whose calls added the most private bytes while memory was read,
  // or none (calls 0) where no call added any.
  CallCost most_grown() const;

  // Called by the guard around each named call.
  void started(const char* what);
  void ended(const char* what, double seconds);

 private:
  CallCost& cost_of(const char* what);
  bool read_memory_;
  CallCosts* outer_;
  std::map<std::string, size_t, std::less<>> index_;
  std::vector<CallCost> costs_;
  std::vector<uint64_t> memory_at_start_;  // a stack: calls within calls
};

// The watch in force, or null: what the guard asks around each call.
CallCosts* call_costs();

// "40.2 ms", "12.5 us": a call's time in words.
std::string call_time_text(double seconds);

}  // namespace panel
