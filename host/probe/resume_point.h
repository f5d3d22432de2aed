// A resume point for the guard: the registers that every calling convention
// keeps (EBX, ESI, EDI, EBP), the stack pointer, the place to come back to
// and the head of the thread's chain of exception frames. Setting one is a
// handful of stores; coming back to one first unwinds the exception frames
// registered since (running their unwind handlers, as the system's unwinder
// does) and then returns a second time from where it was set, with 1.
#pragma once

#include <cstdint>

namespace panel {

struct ResumePoint {
  uint32_t ebx, esi, edi, ebp, esp;
  uint32_t return_address;
  uint32_t exception_frames;  // the chain's head (fs:[0]) when it was set
};

// Called where a guard starts: returns 0, and 1 again when resume_at comes
// back to it. The function that calls it must still be running then.
extern "C" int set_resume_point(ResumePoint* point) __asm__("panel_set_resume_point") __attribute__((returns_twice));
// Called on a fault inside the guard: goes back to point.
extern "C" [[noreturn]] void resume_at(const ResumePoint* point) __asm__("panel_resume_at");

}  // namespace panel
