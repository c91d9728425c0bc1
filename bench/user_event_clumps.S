// The clump of the user-event benchmark: the event structure's step.

  .text

// Calls uintptr_t BenchEventStructStep(QE *element, ExecCtx *ctx) (cdecl)
// and returns what it answers: 0 when the clump waits again.
  .globl bench_event_struct_clump
  .type bench_event_struct_clump, @function
  .p2align 4
bench_event_struct_clump:
  .cfi_startproc
  subl $4, %esp
  .cfi_adjust_cfa_offset 4
  pushl %esi
  .cfi_adjust_cfa_offset 4
  pushl %eax
  .cfi_adjust_cfa_offset 4
  call BenchEventStructStep
  addl $12, %esp
  .cfi_adjust_cfa_offset -12
  ret
  .cfi_endproc
  .size bench_event_struct_clump, . - bench_event_struct_clump

  .section .note.GNU-stack, "", @progbits
