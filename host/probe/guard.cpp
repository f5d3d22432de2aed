#include "probe/guard.h"

#include "probe/call_costs.h"

#include "probe/pe_image.h"
#include "probe/resume_point.h"
#include "probe/symbols.h"
#include "probe/watched_call.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace panel {

namespace {

struct GuardFrame {
  ResumePoint resume;
  GuardResult* result;
  GuardFrame* outer;
};

// Guarded calls are made from one thread, the host's: the one that made the
// outermost call under way. A fault on any other thread (the watchdog's, a
// thread of the system's) is none of the guard's.
GuardFrame* g_frame = nullptr;
DWORD g_frame_thread = 0;

// The timed call under way, for the watchdog. Its name is a copy of the
// caller's text held by the call under way, or the caller's own text where
// it is kept for the call site.
WatchedCall g_watched;
// The copy for module code run outside a guard (CallTimeLimit).
char g_unguarded_copy[512];
double g_time_limit = 0.0;
uint32_t g_time_limit_ms = 0;  // the same in whole milliseconds, for the calls; 0 for none
HANDLE g_watchdog_wake = nullptr;

void default_timeout(const char* what, double seconds) {
  std::fprintf(stderr, "panelhost: %s did not return within %g s; the run stops here\n", what, seconds);
}
std::atomic<TimeoutHandler> g_on_timeout{default_timeout};

// Whether a guarded call is under way on this thread.
bool on_guarded_thread() { return g_frame && GetCurrentThreadId() == g_frame_thread; }

[[noreturn]] void resume(uint32_t code, FaultKind kind, uintptr_t address) {
  GuardResult* r = g_frame->result;
  r->ok = false;
  r->kind = kind;
  r->fault_code = code;
  r->address = address;
  resume_at(&g_frame->resume);
}

bool passes_through(DWORD code) {
  // Debug output, thread names and the C++ runtime's own unwinding are
  // not faults; neither is anything informational.
  return code == DBG_PRINTEXCEPTION_C || code == 0x4001000A || code == 0x406D1388 || code == 0x20474343 ||
         (code & 0xF0000000) == 0x40000000 || (code & 0xF0000000) == 0x00000000;
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  if (!on_guarded_thread() || passes_through(code)) return EXCEPTION_CONTINUE_SEARCH;
  GuardResult* r = g_frame->result;
  if (code == EXCEPTION_ACCESS_VIOLATION && info->ExceptionRecord->NumberParameters >= 2) {
    r->write = info->ExceptionRecord->ExceptionInformation[0] == 1;
    r->data_address = info->ExceptionRecord->ExceptionInformation[1];
  }
  const FaultKind kind = code == 0xE06D7363 ? FaultKind::CppException : FaultKind::Exception;
  resume(code, kind, reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress));
}

// std::terminate ends in abort, which raises SIGABRT: a C++ exception that
// left the module's code (a DWARF-unwinding module cannot throw into ours).
void on_abort(int) {
  std::signal(SIGABRT, on_abort);
  if (on_guarded_thread()) resume(0, FaultKind::CppException, 0);
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

// ExitProcess, patched to come here: from inside a guarded call it is a
// fault of that call; otherwise the process ends as asked.
using ExitUserProcess = void(WINAPI*)(DWORD);
ExitUserProcess g_real_exit = nullptr;

// What unguarded module code is running (CallTimeLimit), or null.
const char* g_unguarded_what = nullptr;

// The C runtime's exit, diverted in the module's imports: from a guarded
// call it is a fault of that call before the host's own exit handlers run.
void __cdecl module_exit(int code) {
  if (on_guarded_thread()) {
    g_frame->result->c_exit = true;
    resume(static_cast<uint32_t>(code), FaultKind::Exit, 0);
  }
  ExitProcess(static_cast<UINT>(code));
}

void WINAPI exit_hook(UINT code) {
  if (on_guarded_thread()) resume(code, FaultKind::Exit, 0);
  if (g_unguarded_what) {
    std::fprintf(stderr, "panelhost: %s called ExitProcess(%lu); the run stops here\n", g_unguarded_what,
                 static_cast<unsigned long>(code));
    code = 1;
  }
  std::fflush(nullptr);
  if (g_real_exit) g_real_exit(code);
  TerminateProcess(GetCurrentProcess(), code);
}

void patch_exit_process() {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  auto* target = kernel32 ? reinterpret_cast<uint8_t*>(GetProcAddress(kernel32, "ExitProcess")) : nullptr;
  if (!target) return;
  if (HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
    g_real_exit = reinterpret_cast<ExitUserProcess>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlExitUserProcess")));
  }
  DWORD old = 0;
  if (!VirtualProtect(target, 5, PAGE_EXECUTE_READWRITE, &old)) return;
  const int32_t rel = static_cast<int32_t>(reinterpret_cast<uintptr_t>(&exit_hook) - reinterpret_cast<uintptr_t>(target + 5));
  target[0] = 0xE9;
  std::memcpy(target + 1, &rel, 4);
  VirtualProtect(target, 5, old, &old);
  FlushInstructionCache(GetCurrentProcess(), target, 5);
}

// The watchdog's thread: looks at the timed call under way every 50 ms at
// most (setting a deadline wakes no one: that would cost every call a trip
// to the system) and ends the process on one that overran. The tick is read
// before the state, so that the call it finds was still under way at that
// tick.
DWORD WINAPI watchdog(void* started) {
  SetEvent(static_cast<HANDLE>(started));
  char name[512];
  for (;;) {
    const uint32_t now = GetTickCount();
    if (find_overrun(g_watched, now, name, sizeof name)) {
      g_on_timeout.load()(name[0] ? name : "module code", g_time_limit);
      std::fflush(nullptr);
      TerminateProcess(GetCurrentProcess(), 1);
    }
    const WatchedCall::State s = g_watched.read();
    const uint32_t wait = s.what && !overdue(now, s.deadline) ? std::min<uint32_t>(s.deadline - now, 50) : 50;
    // Woken early by a new deadline; where the event is gone (a handle of
    // ours closed by mistake elsewhere), a sleep keeps the look's pace.
    if (WaitForSingleObject(g_watchdog_wake, wait) == WAIT_FAILED) Sleep(wait);
  }
}

void set_up() { install_guard(); }

}  // namespace

void install_guard() {
  static bool done = false;
  if (done) return;
  done = true;
  AddVectoredExceptionHandler(1, on_exception);
  std::signal(SIGABRT, on_abort);
  patch_exit_process();
}

void write_fpu_state(const FpuState& state) {
  __asm__ volatile("fnclex");
  __asm__ volatile("fldcw %0" : : "m"(state.x87));
  __asm__ volatile("ldmxcsr %0" : : "m"(state.mxcsr));
}

std::string describe_fpu_change(const FpuState& before, const FpuState& after) {
  char text[200];
  std::string out;
  if (before.x87 != after.x87) {
    std::snprintf(text, sizeof text, "the x87 control word 0x%04X became 0x%04X%s", before.x87, after.x87,
                  (~after.x87 & 0x3F & before.x87) ? " (floating-point exceptions unmasked)" : "");
    out += text;
  }
  // The controls alone: the sticky status flags say only what ran before.
  if ((before.mxcsr & ~0x3Fu) != (after.mxcsr & ~0x3Fu)) {
    std::snprintf(text, sizeof text, "%sthe SSE control register 0x%04X became 0x%04X%s", out.empty() ? "" : "; ",
                  static_cast<unsigned>(before.mxcsr & ~0x3Fu), static_cast<unsigned>(after.mxcsr & ~0x3Fu),
                  (~after.mxcsr & 0x1F80 & before.mxcsr) ? " (floating-point exceptions unmasked)" : "");
    out += text;
  }
  return out;
}

std::string describe_exception(uint32_t code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "floating-point division by zero";
    case EXCEPTION_FLT_INVALID_OPERATION: return "invalid floating-point operation";
    case EXCEPTION_FLT_OVERFLOW: return "floating-point overflow";
    case EXCEPTION_FLT_UNDERFLOW: return "floating-point underflow";
    case EXCEPTION_FLT_INEXACT_RESULT: return "inexact floating-point result";
    case EXCEPTION_FLT_DENORMAL_OPERAND: return "denormal floating-point operand";
    case EXCEPTION_FLT_STACK_CHECK: return "x87 stack fault";
    case 0xC00002B5: return "floating-point fault (several SSE exceptions)";
    case 0xC00002B4: return "floating-point fault (SSE)";
    case EXCEPTION_IN_PAGE_ERROR: return "page read error";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case EXCEPTION_SINGLE_STEP: return "single step";
    case EXCEPTION_GUARD_PAGE: return "guard page";
    case 0xC0000409: return "stack buffer overrun";
    case 0xE06D7363: return "C++ exception (Microsoft)";
    default: return "exception";
  }
}

std::string describe_address(uintptr_t address) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(address));
  const Fault at = fault_at(0, address);
  if (at.module.empty()) return text;
  std::string out = std::string(text) + " (" + at.module;
  std::snprintf(text, sizeof text, "+0x%lX", static_cast<unsigned long>(at.offset));
  out += text;
  // In the developer's terms where the module's symbols say: its function, file and line.
  if (!at.function.empty()) {
    out += ", in " + code_place_text({.function = at.function, .offset = at.function_offset, .file = at.file, .line = at.line});
  }
  return out + ")";
}

std::string GuardResult::describe() const {
  char text[160];
  switch (kind) {
    case FaultKind::None:
      return "completed";
    case FaultKind::Exit:
      std::snprintf(text, sizeof text, c_exit ? "called exit(%lu)" : "called ExitProcess(%lu)",
                    static_cast<unsigned long>(fault_code));
      return text;
    case FaultKind::CppException:
      if (address) return "threw a C++ exception at " + describe_address(address) + " that nothing caught";
      return "threw a C++ exception that nothing caught (std::terminate was called)";
    case FaultKind::Exception:
      break;
  }
  std::snprintf(text, sizeof text, "crashed: exception 0x%08lX at ", static_cast<unsigned long>(fault_code));
  std::string out = text + describe_address(address) + ": " + describe_exception(fault_code);
  if (fault_code == EXCEPTION_ACCESS_VIOLATION) {
    std::snprintf(text, sizeof text, " %s 0x%08lX", write ? "writing" : "reading", static_cast<unsigned long>(data_address));
    out += text;
  }
  return out;
}

static uint64_t g_module_calls = 0;

uint64_t module_calls_made() { return g_module_calls; }

const char* call_under_way() { return g_watched.current().what; }

GuardResult guarded_call(void (*fn)(void*), void* context, const char* what, CallName name) {
  set_up();
  if (what) ++g_module_calls;
  GuardResult result;
  GuardFrame frame;  // its resume point is set below
  frame.result = &result;
  frame.outer = g_frame;
  result.fpu_before = read_fpu_state();
  // A call into the module (one with a what) has its own time limit, under
  // its name. The outer call's limit and name come back after it.
  char copy[256];
  const WatchedCall::State outer = g_watched.current();
  const bool timed = g_time_limit_ms > 0 && what;
  if (timed) {
    const char* watched = what;
    if (name == CallName::Copied) {
      const size_t length = strnlen(what, sizeof copy - 1);
      std::memcpy(copy, what, length);
      copy[length] = '\0';
      watched = copy;
    }
    g_watched.set(watched, GetTickCount() + g_time_limit_ms);
  }
  auto restore_deadline = [&] {
    if (!timed) return;
    g_watched.set(outer.what, outer.deadline);
  };
  if (!frame.outer) g_frame_thread = GetCurrentThreadId();
  // Where a watch of the calls' costs is kept (probe/call_costs.h), the call timed.
  CallCosts* const costs = what ? call_costs() : nullptr;
  LARGE_INTEGER started{};
  if (costs) {
    costs->started(what);
    QueryPerformanceCounter(&started);
  }
  g_frame = &frame;
  if (set_resume_point(&frame.resume) == 0) {
    try {
      fn(context);
    } catch (...) {
      g_frame = frame.outer;
      restore_deadline();
      if (costs) costs->ended(what, 0);
      write_fpu_state(result.fpu_before);
      throw;
    }
  }
  g_frame = frame.outer;
  restore_deadline();
  if (costs) {
    LARGE_INTEGER ended, frequency;
    QueryPerformanceCounter(&ended);
    QueryPerformanceFrequency(&frequency);
    costs->ended(what, static_cast<double>(ended.QuadPart - started.QuadPart) / static_cast<double>(frequency.QuadPart));
  }
  result.fpu_after = read_fpu_state();
  // Put back only where the call changed a control or left an x87 exception
  // pending (most calls leave both as they were; SSE's sticky status flags
  // raise nothing and stay as the call left them).
  if (fpu_controls_differ(result.fpu_before, result.fpu_after) || x87_exceptions_pending()) {
    write_fpu_state(result.fpu_before);
  }
  // An access violation on a stack overflow leaves the guard page spent;
  // put it back so that a second overflow is caught too.
  if (!result.ok && result.fault_code == EXCEPTION_STACK_OVERFLOW) _resetstkoflw();
  return result;
}

int divert_module_exits(HMODULE module) {
  install_guard();
  int diverted = 0;
  for_each_import(
      module,
      [](const char*, const char* function, uintptr_t* slot, void* count) {
        if (std::strcmp(function, "exit") != 0 && std::strcmp(function, "_exit") != 0 &&
            std::strcmp(function, "_Exit") != 0) {
          return;
        }
        write_import_slot(slot, reinterpret_cast<uintptr_t>(&module_exit));
        ++*static_cast<int*>(count);
      },
      &diverted);
  return diverted;
}

void set_call_time_limit(double seconds) {
  g_time_limit = seconds > 0 ? seconds : 0.0;
  // The calls' deadlines are ticks that wrap after 49 days: a limit past a
  // week is held to a week, as good as none.
  g_time_limit_ms = static_cast<uint32_t>(std::min(g_time_limit, 7 * 24 * 3600.0) * 1000.0);
  if (g_time_limit > 0 && !g_watchdog_wake) {
    g_watchdog_wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // A new thread starts only once it has had the loader lock (for the
    // libraries' thread notifications): one still starting when the module's
    // entry point takes that lock and loops would never start at all. So
    // the watchdog is running before this returns.
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 64 * 1024, watchdog, started, 0, nullptr);
    if (thread) {
      WaitForSingleObject(started, INFINITE);
      CloseHandle(thread);
    }
    CloseHandle(started);
  }
}

double call_time_limit() { return g_time_limit; }

void set_timeout_handler(TimeoutHandler handler) { g_on_timeout.store(handler ? handler : default_timeout); }

CallTimeLimit::CallTimeLimit(const char* what)
    : outer_deadline_(g_watched.current().deadline),
      outer_watched_(g_watched.current().what),
      outer_what_(g_unguarded_what),
      outer_frame_(g_frame) {
  install_guard();
  g_unguarded_what = what;
  // No guard's resume point is taken from here: a fault inside is for the
  // system's loader to handle, whose state a jump out would leave broken.
  g_frame = nullptr;
  if (g_time_limit_ms > 0 && !outer_watched_) {
    std::snprintf(g_unguarded_copy, sizeof g_unguarded_copy, "%s", what ? what : "");
    g_watched.set(g_unguarded_copy, GetTickCount() + g_time_limit_ms);
  }
}

CallTimeLimit::~CallTimeLimit() {
  g_watched.set(outer_watched_, outer_deadline_);
  g_unguarded_what = outer_what_;
  g_frame = static_cast<GuardFrame*>(outer_frame_);
}

}  // namespace panel
