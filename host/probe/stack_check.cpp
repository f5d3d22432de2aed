#include "probe/stack_check.h"

#include <cstdio>

// The thunk, cdecl: [ebp+8] fn, [ebp+12] words, [ebp+16] count, [ebp+20] left.
// It keeps its own stack pointer in EBP, which every convention preserves,
// and measures the callee's against it. EAX, EDX and the x87 stack leave as
// the callee left them.
__asm__(
    ".text\n"
    ".globl panel_stack_checked_call\n"
    "panel_stack_checked_call:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  movl 16(%ebp), %ecx\n"
    "  movl 12(%ebp), %edi\n"
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  pushl -4(%edi,%ecx,4)\n"
    "  decl %ecx\n"
    "  jmp 1b\n"
    "2:\n"
    "  call *8(%ebp)\n"
    "  leal -12(%ebp), %ecx\n"
    "  subl %esp, %ecx\n"
    "  movl 20(%ebp), %esi\n"
    "  movl %ecx, (%esi)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

namespace panel {

std::string describe_stack_error(int32_t left) {
  char text[96];
  if (left > 0) {
    std::snprintf(text, sizeof text, "popped %ld bytes too few: not stdcall", static_cast<long>(left));
  } else {
    std::snprintf(text, sizeof text, "popped %ld bytes too many: not stdcall, or it takes more arguments",
                  static_cast<long>(-left));
  }
  return text;
}

}  // namespace panel
