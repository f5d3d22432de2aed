#include "probe/resume_point.h"

// Both cdecl, the point at [esp+4]. The layout is ResumePoint's: ebx 0,
// esi 4, edi 8, ebp 12, esp 16, return address 20, exception frames 24.
//
// set: the stack pointer kept is the caller's after the return, so that
// coming back is a second return from the same call.
//
// resume: where exception frames were registered after the point (by the
// system's dispatcher, or by code that ran inside), RtlUnwind calls their
// handlers to unwind and takes them off the chain, stopping at the point's
// own head; it may change any register, so the point is kept on the stack
// across it. Then the registers come back and the jump returns 1.
__asm__(
    ".text\n"
    ".globl panel_set_resume_point\n"
    "panel_set_resume_point:\n"
    "  movl 4(%esp), %edx\n"
    "  movl %ebx, 0(%edx)\n"
    "  movl %esi, 4(%edx)\n"
    "  movl %edi, 8(%edx)\n"
    "  movl %ebp, 12(%edx)\n"
    "  leal 4(%esp), %ecx\n"
    "  movl %ecx, 16(%edx)\n"
    "  movl (%esp), %ecx\n"
    "  movl %ecx, 20(%edx)\n"
    "  movl %fs:0, %ecx\n"
    "  movl %ecx, 24(%edx)\n"
    "  xorl %eax, %eax\n"
    "  ret\n"
    "\n"
    ".globl panel_resume_at\n"
    "panel_resume_at:\n"
    "  movl 4(%esp), %edx\n"
    "  movl %fs:0, %eax\n"
    "  cmpl 24(%edx), %eax\n"
    "  je 2f\n"
    "  pushl %edx\n"
    "  pushl $0\n"
    "  pushl $0\n"
    "  pushl $1f\n"
    "  pushl 24(%edx)\n"
    "  call *__imp__RtlUnwind@16\n"
    "1:\n"
    "  popl %edx\n"
    "2:\n"
    "  movl 0(%edx), %ebx\n"
    "  movl 4(%edx), %esi\n"
    "  movl 8(%edx), %edi\n"
    "  movl 12(%edx), %ebp\n"
    "  movl 16(%edx), %esp\n"
    "  movl $1, %eax\n"
    "  jmp *20(%edx)\n");
