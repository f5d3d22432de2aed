#include "probe/call_costs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "probe/process_memory.h"

namespace panel {

namespace {
CallCosts* g_watch = nullptr;
}  // namespace

CallCosts* call_costs() { return g_watch; }

CallCosts::CallCosts(bool read_memory) : read_memory_(read_memory), outer_(g_watch) {
  costs_.reserve(64);
  memory_at_start_.reserve(8);
  g_watch = this;
}

CallCosts::~CallCosts() {
  if (g_watch == this) g_watch = outer_;
}

// The entry of a call's name; made the first time the name is seen, looked
// up without a copy after that (a frame's calls allocate nothing).
CallCost& CallCosts::cost_of(const char* what) {
  const std::string_view name = what ? what : "module code";
  auto found = index_.find(name);
  if (found == index_.end()) {
    found = index_.emplace(std::string(name), costs_.size()).first;
    costs_.push_back({.what = std::string(name)});
  }
  return costs_[found->second];
}

// Called by the guard as a named call starts.
void CallCosts::started(const char*) {
  memory_at_start_.push_back(read_memory_ ? process_memory().private_bytes : 0);
}

// Called by the guard as a named call returns (or its fault is caught).
void CallCosts::ended(const char* what, double seconds) {
  CallCost& c = cost_of(what);
  ++c.calls;
  c.seconds += seconds;
  c.worst = std::max(c.worst, seconds);
  if (!memory_at_start_.empty()) {
    const uint64_t before = memory_at_start_.back();
    memory_at_start_.pop_back();
    if (read_memory_ && before > 0) {
      c.grown_bytes += static_cast<int64_t>(process_memory().private_bytes) - static_cast<int64_t>(before);
    }
  }
  if (seconds > kSlowCallSeconds) ++c.slow;
}

std::vector<CallCost> CallCosts::costs() const { return costs_; }

std::vector<CallCost> CallCosts::slow_calls() const {
  std::vector<CallCost> slow;
  for (const CallCost& c : costs_) {
    if (c.is_slow()) slow.push_back(c);
  }
  std::sort(slow.begin(), slow.end(), [](const CallCost& a, const CallCost& b) { return a.worst > b.worst; });
  return slow;
}

CallCost CallCosts::most_grown() const {
  CallCost most;
  for (const CallCost& c : costs_) {
    if (c.grown_bytes > most.grown_bytes) most = c;
  }
  return most;
}

void CallCosts::clear() {
  for (CallCost& c : costs_) c = {.what = c.what};
}

std::string call_time_text(double seconds) {
  char text[32];
  if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  }
  return text;
}

}  // namespace panel
