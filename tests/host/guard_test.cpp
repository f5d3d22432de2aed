// The guard around module code: every way a call can end other than by
// returning comes back as a result naming what happened, and the host's
// floating-point controls are put back whatever the call left.
#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "probe/guard.h"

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

}  // namespace
