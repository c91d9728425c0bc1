// Clumps of the execution benchmarks.

  .text

// Counts one step in gBenchSteps; yields (returns its own address) until
// the count reaches gBenchStepLimit, then returns 0.
  .globl bench_yield_clump
  .type bench_yield_clump, @function
  .p2align 4
bench_yield_clump:
  .cfi_startproc
  call 1f
1:
  popl %ecx
  movl (gBenchSteps - 1b)(%ecx), %edx
  addl $1, %edx
  movl %edx, (gBenchSteps - 1b)(%ecx)
  xorl %eax, %eax
  cmpl (gBenchStepLimit - 1b)(%ecx), %edx
  jge 2f
  leal (bench_yield_clump - 1b)(%ecx), %eax
2:
  ret
  .cfi_endproc
  .size bench_yield_clump, . - bench_yield_clump

// Calls BenchClumpDone() (cdecl, no arguments) and returns 0.
  .globl bench_signal_clump
  .type bench_signal_clump, @function
  .p2align 4
bench_signal_clump:
  .cfi_startproc
  subl $12, %esp
  .cfi_adjust_cfa_offset 12
  call BenchClumpDone
  addl $12, %esp
  .cfi_adjust_cfa_offset -12
  xorl %eax, %eax
  ret
  .cfi_endproc
  .size bench_signal_clump, . - bench_signal_clump

  .data
  .globl gBenchSteps, gBenchStepLimit
  .p2align 2
gBenchSteps:
  .long 0
gBenchStepLimit:
  .long 0

  .section .note.GNU-stack, "", @progbits
