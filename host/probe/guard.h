// Runs module code with its faults contained: an access violation or any
// other hardware exception, a C++ exception that nothing in the module
// caught, or a call of ExitProcess inside the call returns control to the
// caller with what happened. Each call also has its floating-point control
// words checked (and put back) and, where a time limit is set, a watchdog.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace panel {

enum class FaultKind {
  None,
  Exception,     // a hardware or system exception (access violation, stack overflow, ...)
  CppException,  // a C++ exception that left the module: terminate, then abort
  Exit,          // ExitProcess (or exit) called from inside the call
};

// The x87 control word and the SSE control and status register.
struct FpuState {
  uint16_t x87 = 0;
  uint32_t mxcsr = 0;
  bool operator==(const FpuState&) const = default;
};
inline FpuState read_fpu_state() {
  FpuState s;
  __asm__ volatile("fnstcw %0" : "=m"(s.x87));
  __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr));
  return s;
}
void write_fpu_state(const FpuState& state);
// The control bits of two states differ (MXCSR's sticky status flags aside).
inline bool fpu_controls_differ(const FpuState& a, const FpuState& b) {
  return a.x87 != b.x87 || ((a.mxcsr ^ b.mxcsr) & ~0x3Fu) != 0;
}
// Whether the x87 unit holds exception flags that a later instruction could
// raise (a guarded call that leaves any has them cleared).
inline bool x87_exceptions_pending() {
  uint16_t status;
  __asm__ volatile("fnstsw %0" : "=a"(status));
  return (status & 0x3F) != 0;
}
std::string describe_fpu_change(const FpuState& before, const FpuState& after);

struct GuardResult {
  bool ok = true;
  FaultKind kind = FaultKind::None;
  uint32_t fault_code = 0;     // exception code; the exit code for Exit
  uintptr_t address = 0;       // where the fault happened
  uintptr_t data_address = 0;  // access violation: the address read or written
  bool write = false;          // access violation: a write
  bool c_exit = false;         // Exit: through the C runtime's exit, not ExitProcess
  // The floating-point controls as the call found them and as it left them;
  // they are put back either way.
  FpuState fpu_before, fpu_after;
  bool fpu_changed() const { return fpu_controls_differ(fpu_before, fpu_after); }
  // "crashed: exception 0xC0000005 at 0x6BC8123A (fixture.dll+0x123A): access
  // violation writing 0x00000010".
  std::string describe() const;
};

// what names a call into the module ("the install routine of "MyGauge""):
// such a call has the time limit; a guard without one (around the host's own
// code) has none of its own.
// The watchdog names a call from a copy of what, made for each call, unless
// the caller says that what stays as it is until it is changed or freed
// between calls (a name kept for the call site): then from what itself.
enum class CallName { Copied, Kept };
GuardResult guarded_call(void (*fn)(void*), void* context, const char* what = nullptr,
                         CallName name = CallName::Copied);

// The name of the timed call into the module under way (the what of the
// innermost guarded_call with one), or null where there is none or no time
// limit is set.
const char* call_under_way();

// How many guarded calls into the module (calls with a what) this process has made.
uint64_t module_calls_made();

template <typename F>
GuardResult guarded(F&& f, const char* what = nullptr, CallName name = CallName::Copied) {
  return guarded_call([](void* c) { (*static_cast<std::remove_reference_t<F>*>(c))(); }, &f, what, name);
}

// The name of a code address: "fixture.dll+0x123A", or the bare address.
std::string describe_address(uintptr_t address);
// The name of an exception code in words: "access violation", "stack overflow", ...
std::string describe_exception(uint32_t code);

// A time limit on each guarded call, in seconds; 0 (the default) for none.
// A call still running when its time is up cannot be taken back: the timeout
// handler reports it and ends the process.
void set_call_time_limit(double seconds);
double call_time_limit();
// Called on the watchdog's thread with the site of the call that overran
// (the what of guarded_call, or "module code"). The default prints a line
// to stderr; the process is then ended with exit status 1.
using TimeoutHandler = void (*)(const char* what, double seconds);
void set_timeout_handler(TimeoutHandler handler);

// Module code that cannot be guarded (the entry point, which runs inside
// the system's loader) under the time limit all the same, for the lifetime
// of the object: no guard resumes from inside it (its faults are the
// loader's to handle), and an ExitProcess from inside it is told under
// what, the process then ending with exit status 1.
class CallTimeLimit {
 public:
  explicit CallTimeLimit(const char* what);
  ~CallTimeLimit();
  CallTimeLimit(const CallTimeLimit&) = delete;
  CallTimeLimit& operator=(const CallTimeLimit&) = delete;

 private:
  uint32_t outer_deadline_;
  const char* outer_watched_;
  const char* outer_what_;
  void* outer_frame_;
};

// Sets up the guard (its exception handler, the ExitProcess hook) if no
// guarded call has yet.
void install_guard();

// Points the loaded module's imports of the C runtime's exit at the guard,
// so that a module calling exit() from a guarded call faults there before
// the host's exit handlers run; the number of entries diverted.
int divert_module_exits(HMODULE module);

}  // namespace panel
