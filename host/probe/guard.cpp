#include "probe/guard.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>

namespace panel {

namespace {

struct GuardFrame {
  jmp_buf resume;
  GuardResult* result;
  GuardFrame* outer;
};

GuardFrame* g_frame = nullptr;

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  // Debug output and C++ exceptions pass through untouched.
  if (!g_frame || code == 0x406D1388 || code == DBG_PRINTEXCEPTION_C || code == 0x20474343 ||
      (code & 0xF0000000) != 0xC0000000) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  g_frame->result->ok = false;
  g_frame->result->fault_code = code;
  g_frame->result->address = reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress);
  if (code == EXCEPTION_ACCESS_VIOLATION && info->ExceptionRecord->NumberParameters >= 2) {
    g_frame->result->data_address = info->ExceptionRecord->ExceptionInformation[1];
  }
  longjmp(g_frame->resume, 1);
}

}  // namespace

std::string GuardResult::describe() const {
  if (ok) return "completed";
  char text[96];
  std::snprintf(text, sizeof text, "crashed: exception 0x%08lX at 0x%08lX",
                static_cast<unsigned long>(fault_code), static_cast<unsigned long>(address));
  return text;
}

GuardResult guarded_call(void (*fn)(void*), void* context) {
  static PVOID handler = AddVectoredExceptionHandler(1, on_exception);
  (void)handler;
  GuardResult result;
  GuardFrame frame{};
  frame.result = &result;
  frame.outer = g_frame;
  g_frame = &frame;
  if (setjmp(frame.resume) == 0) {
    fn(context);
  }
  g_frame = frame.outer;
  return result;
}

}  // namespace panel
