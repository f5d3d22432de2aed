/*
 * Walks the process heap and the C runtime's heap and turns damage into a fault in a module's log,
 * or into the end of the process. Calls noted during frames pile up under the first and last
 * names; when the outermost frame ends, or check() is called directly, one walk answers for all of
 * them and the count starts again. Names are held as pointers, so copy_names() has to run before
 * their owners go.
 */
#include "core/heap_watch.h"

#include <windows.h>
#include <malloc.h>

#include "support/format.h"
#include "core/module_log.h"
#include "probe/page_heap.h"

namespace panel {

namespace {

// Compared by address, not by text: is_process_heap() knows only the very pointer heap_damage()
// returns.
constexpr char kProcessHeap[] = "the process heap";

}  // namespace

const char* heap_damage() {
  if (!HeapValidate(GetProcessHeap(), 0, nullptr)) return kProcessHeap;
  const int status = _heapchk();
  if (status == _HEAPBADBEGIN || status == _HEAPBADNODE || status == _HEAPBADPTR) return "the C runtime's heap";
  return nullptr;
}

bool is_process_heap(const char* heap) { return heap == kProcessHeap; }

void stop_on_damaged_process_heap(const std::string& what) {
  // A text beyond 1024 bytes is cut; it needs no end byte, since WriteFile is given the count.
  char text[1024];
  size_t n = 0;
  for (const char* part : {"panelhost: ", what.c_str(),
                           " damaged the process heap (the system's heap walk finds it broken after this call); "
                           "the host cannot go on safely and stops here\n"}) {
    for (; *part && n < sizeof text; ++part) text[n++] = *part;
  }
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(n), &written, nullptr);
  // Runs no DLL detach routines or static destructors, which could touch the broken heap.
  TerminateProcess(GetCurrentProcess(), 1);
  for (;;) Sleep(INFINITE);
}

void HeapWatch::left(const ModuleLog* log) {
  --modules_;
  // Its names and its log go with it.
  copy_names();
  if (last_log_ == log) last_log_ = nullptr;
}

void HeapWatch::end_frame() {
  if (--depth_ > 0) return;
  // The walks take at most a twentieth of the time: the next comes no
  // sooner than nineteen times as long as the last took.
  LARGE_INTEGER now, done;
  QueryPerformanceCounter(&now);
  // Calls not walked for now stay counted for a later walk.
  if (static_cast<uint64_t>(now.QuadPart) < next_walk_) return;
  check();
  QueryPerformanceCounter(&done);
  // A walk from tick 1000 to 1010 sets 1010 + 19 * 10 = 1200, so 10 of those 200 ticks went to
  // walking.
  next_walk_ = static_cast<uint64_t>(done.QuadPart + 19 * (done.QuadPart - now.QuadPart));
}

std::string HeapWatch::named(const std::string* what, const std::string* module) const {
  if (modules_ <= 1 || !module || module->empty()) return *what;
  return *what + " (" + *module + ")";
}

void HeapWatch::check() {
  if (page_heaps_ > 0 && calls_ > 0 && last_log_) {
    for (const std::string& line : page_heap::take_damage()) {
      last_log_->add_fault(format("one of the calls into the module%s in frames from %s to %s ", modules_ > 1 ? "s" : "",
                                  named(first_, first_module_).c_str(), named(last_, last_module_).c_str()) +
                           line);
    }
  }
  if (damaged_ || calls_ == 0) return;
  if (const char* heap = heap_damage()) {
    const std::string calls = format("one of the %u calls into the module%s in frames since the heaps were last found sound, from %s to %s,",
                                     static_cast<unsigned>(calls_), modules_ > 1 ? "s" : "",
                                     named(first_, first_module_).c_str(), named(last_, last_module_).c_str());
    if (is_process_heap(heap)) stop_on_damaged_process_heap(calls);
    damaged_ = true;
    if (last_log_) last_log_->add_fault(calls + " damaged " + heap + " (validate names the call)");
  }
  calls_ = 0;
}

void HeapWatch::copy_names() {
  // With no calls counted, the pointers may remain from calls already walked whose names are gone,
  // so they are not read.
  if (calls_ == 0) return;
  if (first_ != &first_copy_) first_ = &(first_copy_ = *first_);
  if (last_ != &last_copy_) last_ = &(last_copy_ = *last_);
  if (first_module_ && first_module_ != &first_module_copy_) first_module_ = &(first_module_copy_ = *first_module_);
  if (last_module_ && last_module_ != &last_module_copy_) last_module_ = &(last_module_copy_ = *last_module_);
}

}  // namespace panel
