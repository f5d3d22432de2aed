// The watchdog's view of the timed call under way: what it is (null for
// none) and the tick (GetTickCount's, in milliseconds, wrapping) by which it
// must have returned. The host's thread alone writes them, as a call starts
// and as it ends; the watchdog's thread reads them as one state. A count
// that is odd while the host's thread changes them, and new after each
// change, tells the watchdog that it read across a change (a call that
// ended, or one that began, between its reads): it reads again. A name with
// a deadline of another call, or a call that has ended with none, is never
// seen.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace panel {

class WatchedCall {
 public:
  struct State {
    const char* what = nullptr;  // null: no timed call under way
    uint32_t deadline = 0;
    uint32_t generation = 0;     // the count the state was read under
  };
  // Called by the watchdog between its reads, where a test holds it.
  using Between = void (*)(void* context);

  // Called on the host's thread as a timed call starts (its name and
  // deadline) and as it ends (the outer call's back).
  void set(const char* what, uint32_t deadline) {
    const uint32_t g = generation_.load(std::memory_order_relaxed);
    generation_.store(g + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    what_.store(what, std::memory_order_relaxed);
    deadline_.store(deadline, std::memory_order_relaxed);
    generation_.store(g + 2, std::memory_order_release);
  }
  // Called on the host's thread: the state it set last.
  State current() const {
    return {what_.load(std::memory_order_relaxed), deadline_.load(std::memory_order_relaxed),
            generation_.load(std::memory_order_relaxed)};
  }

  // Called on the watchdog's thread: a state the host's thread set, both
  // words of it.
  State read(Between between = nullptr, void* context = nullptr) const {
    for (;;) {
      const uint32_t g = generation_.load(std::memory_order_acquire);
      if (g & 1) continue;  // a change under way: a few stores from its end
      State s{.what = what_.load(std::memory_order_relaxed), .generation = g};
      if (between) between(context);
      s.deadline = deadline_.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (generation_.load(std::memory_order_relaxed) == g) return s;
    }
  }
  // Called on the watchdog's thread: whether the state read under generation
  // is still the one set (the call it names is still under way).
  bool unchanged_since(uint32_t generation) const {
    std::atomic_thread_fence(std::memory_order_acquire);
    return generation_.load(std::memory_order_relaxed) == generation;
  }

 private:
  std::atomic<uint32_t> generation_{0};
  std::atomic<const char*> what_{nullptr};
  std::atomic<uint32_t> deadline_{0};
};

// Whether the tick now is at or past a deadline (ticks wrap after 49 days;
// a limit is kept below half of that).
inline bool overdue(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// Called by the watchdog with a tick read before it looks: where the timed
// call under way was due by then and has not returned since, its name is
// copied into name (size bytes, cut to fit) and true is returned. The copy
// is checked against the state afterwards: a call that ends while its name
// is copied is no overrun (its copied name may be gone). between: as for read,
// called again after the name is copied.
inline bool find_overrun(const WatchedCall& watched, uint32_t now, char* name, size_t size,
                         WatchedCall::Between between = nullptr, void* context = nullptr) {
  const WatchedCall::State s = watched.read(between, context);
  if (!s.what || !overdue(now, s.deadline) || size == 0) return false;
  size_t n = 0;
  for (const volatile char* c = s.what; n + 1 < size && *c; ++c) name[n++] = *c;
  name[n] = '\0';
  if (between) between(context);
  return watched.unchanged_since(s.generation);
}

}  // namespace panel
