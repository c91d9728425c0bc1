// Clumps of the wait round-trip benchmarks.

  .text

// Calls uintptr_t BenchWaitStep(QE *element, ExecCtx *ctx) (cdecl) and
// returns what it answers: the clump's resume address, 0 when it is done
// or waits.
  .globl bench_wait_clump
  .type bench_wait_clump, @function
  .p2align 4
bench_wait_clump:
  .cfi_startproc
  subl $4, %esp
  .cfi_adjust_cfa_offset 4
  pushl %esi
  .cfi_adjust_cfa_offset 4
  pushl %eax
  .cfi_adjust_cfa_offset 4
  call BenchWaitStep
  addl $12, %esp
  .cfi_adjust_cfa_offset -12
  ret
  .cfi_endproc
  .size bench_wait_clump, . - bench_wait_clump

  .section .note.GNU-stack, "", @progbits
