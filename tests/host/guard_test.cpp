// The guard around module code: every way a call can end other than by
// returning comes back as a result naming what happened, and the host's
// floating-point controls are put back whatever the call left.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "probe/guard.h"
#include "probe/watched_call.h"

namespace {

volatile uintptr_t g_nowhere = 0x10;

// Frames well under a page, so that the stack's guard page is always touched.
__attribute__((noinline)) int recurse(int n) {
  volatile char frame[256];
  frame[0] = 1;
  const int r = n > 1 << 30 ? n : recurse(n + frame[0]);
  frame[1] = static_cast<char>(r);
  return r + frame[1];
}

TEST(GuardTest, FaultsOfEveryKindAreContained) {
  const panel::GuardResult av = panel::guarded([] { *reinterpret_cast<volatile int*>(g_nowhere) = 1; });
  EXPECT_EQ(av.kind, panel::FaultKind::Exception);
  EXPECT_TRUE(av.write);
  EXPECT_EQ(av.data_address, 0x10u);
  EXPECT_NE(av.describe().find(": access violation writing 0x00000010"), std::string::npos) << av.describe();

  const panel::GuardResult exit = panel::guarded([] { ExitProcess(7); });
  EXPECT_EQ(exit.kind, panel::FaultKind::Exit);
  EXPECT_EQ(exit.describe(), "called ExitProcess(7)");

  // What std::terminate does when a module's exception finds no handler.
  for (int i = 0; i < 2; ++i) {
    const panel::GuardResult aborted = panel::guarded([] { std::abort(); });
    EXPECT_EQ(aborted.kind, panel::FaultKind::CppException);
  }

  for (int i = 0; i < 2; ++i) {
    const panel::GuardResult overflow = panel::guarded([] { recurse(1); });
    EXPECT_EQ(overflow.fault_code, static_cast<uint32_t>(EXCEPTION_STACK_OVERFLOW)) << overflow.describe();
  }
  EXPECT_TRUE(panel::guarded([] {}).ok);
}

// An exception frame that code inside a call registered and never took off
// (a module's own handler, as a compiler of structured exceptions makes).
struct ExceptionFrame {
  ExceptionFrame* next;
  void* handler;
};
ExceptionFrame* exception_frames() {
  ExceptionFrame* head;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}
int g_unwound = 0;
extern "C" EXCEPTION_DISPOSITION __cdecl count_unwinding(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionFlags & EXCEPTION_UNWINDING) ++g_unwound;
  return ExceptionContinueSearch;
}

TEST(GuardTest, AFaultUnwindsTheExceptionFramesRegisteredInsideTheCall) {
  ExceptionFrame* const host = exception_frames();
  for (int i = 1; i <= 2; ++i) {
    const panel::GuardResult r = panel::guarded([] {
      ExceptionFrame frame{exception_frames(), reinterpret_cast<void*>(&count_unwinding)};
      __asm__ volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
      *reinterpret_cast<volatile int*>(g_nowhere) = 1;
    });
    EXPECT_EQ(r.fault_code, static_cast<uint32_t>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(g_unwound, i) << "the frame's handler is told once, as the system's unwinder tells it";
    EXPECT_EQ(exception_frames(), host);
  }
}

TEST(GuardTest, TheHostsOwnExceptionsPassThroughAndLeaveTheGuardSound) {
  EXPECT_THROW(panel::guarded([] { throw std::runtime_error("host"); }), std::runtime_error);
  EXPECT_FALSE(panel::guarded([] { *reinterpret_cast<volatile int*>(g_nowhere) = 1; }).ok);
}

TEST(GuardTest, FloatingPointControlsAreCheckedAndPutBack) {
  const panel::FpuState host = panel::read_fpu_state();
  const panel::GuardResult r = panel::guarded([] {
    const uint16_t unmasked = 0x0272;
    __asm__ volatile("fldcw %0" : : "m"(unmasked));
    uint32_t mxcsr = 0x1900;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
  });
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.fpu_changed());
  EXPECT_EQ(r.fpu_after.x87, 0x0272);
  EXPECT_EQ(panel::read_fpu_state(), host);
  const std::string words = panel::describe_fpu_change(r.fpu_before, r.fpu_after);
  EXPECT_NE(words.find("x87 control word"), std::string::npos) << words;
  EXPECT_NE(words.find("SSE control register"), std::string::npos) << words;
  EXPECT_NE(words.find("exceptions unmasked"), std::string::npos) << words;
  // Only the sticky status flags changing is no change.
  EXPECT_FALSE(panel::guarded([] { volatile double x = 1.0, y = 3.0; x = x / y; }).fpu_changed());
}

// A fault on another thread while a guarded call is under way is that
// thread's own: the call goes on and ends as it would have.
LONG CALLBACK continue_after_raise(EXCEPTION_POINTERS* info) {
  return info->ExceptionRecord->ExceptionCode == 0xE0001234 ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}
volatile bool g_raised = false;
DWORD WINAPI raise_and_go_on(void*) {
  RaiseException(0xE0001234, 0, 0, nullptr);
  g_raised = true;
  return 0;
}
TEST(GuardTest, AFaultOnAnotherThreadIsNoneOfTheCallsOwn) {
  void* handler = AddVectoredExceptionHandler(0, continue_after_raise);
  const panel::GuardResult r = panel::guarded(
      [] {
        HANDLE thread = CreateThread(nullptr, 0, raise_and_go_on, nullptr, 0, nullptr);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
      },
      "the test's call");
  RemoveVectoredExceptionHandler(handler);
  EXPECT_TRUE(r.ok) << r.describe();
  EXPECT_TRUE(g_raised);
}

// The watchdog held between its reads while the host's thread changes the
// call under way (ends it, returns to the outer call, starts the next): it
// never reports a call that returned, and names only the call that overran.
TEST(GuardTest, TheWatchdogNeverTakesACallThatReturnedForOneThatOverran) {
  struct Change {
    const char* what;
    uint32_t deadline;
  };
  struct Case {
    const char* name;
    std::vector<Change> before;  // the calls under way, outermost first
    int at;                      // the pause of the watchdog the changes come in: 1 between its reads, 2 after its copy
    std::vector<Change> changes;
    uint32_t now;
    const char* overran;  // null: none
  };
  const Case cases[] = {
      {"a call that ends", {{"MyGauge", 100}}, 1, {{nullptr, 0}}, 200, nullptr},
      {"a call that ends while its name is copied", {{"MyGauge", 100}}, 2, {{nullptr, 0}}, 200, nullptr},
      {"a call that ends and the next that starts", {{"first", 100}}, 1, {{nullptr, 0}, {"second", 5000}}, 200, nullptr},
      {"an inner call that ends inside an outer one due", {{"outer", 1000}, {"inner", 5000}}, 1, {{"outer", 1000}},
       1200, "outer"},
      {"an inner call that ends inside an outer one not due", {{"outer", 5000}, {"inner", 100}}, 1, {{"outer", 5000}},
       1200, nullptr},
      {"a call that overran, untouched", {{"MyGauge", 100}}, 0, {}, 200, "MyGauge"},
      {"a call not yet due", {{"MyGauge", 300}}, 0, {}, 200, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel::WatchedCall watched;
    for (const Change& s : c.before) watched.set(s.what, s.deadline);
    struct Hold {
      panel::WatchedCall* watched;
      const Case* c;
      int pauses = 0;
    } hold{&watched, &c};
    // The host's thread, run while the watchdog stands at a pause: the
    // changes come once, at the pause of the case.
    auto between = [](void* context) {
      auto* h = static_cast<Hold*>(context);
      if (++h->pauses != h->c->at) return;
      for (const Change& s : h->c->changes) h->watched->set(s.what, s.deadline);
    };
    char name[64] = "";
    const bool found = panel::find_overrun(watched, c.now, name, sizeof name, between, &hold);
    EXPECT_EQ(found, c.overran != nullptr) << name;
    if (c.overran && found) {
      EXPECT_STREQ(name, c.overran);
    }
  }
  // A deadline past the wrap of the ticks is not due before it.
  EXPECT_FALSE(panel::overdue(0xFFFFFF00u, 0x00000100u));
  EXPECT_TRUE(panel::overdue(0x00000100u, 0xFFFFFF00u));
}

}  // namespace
