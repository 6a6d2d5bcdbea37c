// exp and log of a dynamically linked program or module, bound to the C
// library's own computations (mathEntryPoints.cmake says when and why).
//
// Each is an indirect function (hidden, so that nothing outside the program
// or module sees it) whose resolver returns the address that the dynamic
// linker put in the global offset table for the C library's entry point;
// the linker applies that entry before any indirect function's relocation
// (those come last), and a call through the program's own table or
// procedure linkage then lands on the computation at once. The entry
// points are the versions of x86-64's GNU C library from 2.15 on, kept for
// programs built against them.
#include <cmath>  // defines __GLIBC__ with the GNU C library

#if !defined(__x86_64__) || !defined(__GLIBC__)
#error "the C library's exp and log entry points are bound on x86-64 with the GNU C library only"
#endif

__asm__(R"(
        .text
        .globl  exp
        .hidden exp
        .type   exp, @gnu_indirect_function
exp:
        movq    worldsim_libm_exp@GOTPCREL(%rip), %rax
        ret
        .size   exp, .-exp
        .globl  log
        .hidden log
        .type   log, @gnu_indirect_function
log:
        movq    worldsim_libm_log@GOTPCREL(%rip), %rax
        ret
        .size   log, .-log
        .symver worldsim_libm_exp, __exp_finite@GLIBC_2.15
        .symver worldsim_libm_log, __log_finite@GLIBC_2.15
)");
