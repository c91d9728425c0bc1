// Clumps for the kernel's tests, written against the register contract of
// compiled code with the context's offsets spelled out by hand (slice
// counter at 24), so that a change of the contract shows here.

  .text

// Records EAX, EBX, ESI, EDI, EBP and ESP at entry in gClumpEntry, then
// returns 0 (done).
  .globl register_clump
  .type register_clump, @function
  .p2align 4
register_clump:
  .cfi_startproc
  call 1f
1:
  popl %ecx
  leal (gClumpEntry - 1b)(%ecx), %ecx
  movl %eax, 0(%ecx)
  movl %ebx, 4(%ecx)
  movl %esi, 8(%ecx)
  movl %edi, 12(%ecx)
  movl %ebp, 16(%ecx)
  movl %esp, 20(%ecx)
  xorl %eax, %eax
  ret
  .cfi_endproc
  .size register_clump, . - register_clump

// A clump that works in steps: int32 ClumpStep(QE *element, ExecCtx *ctx)
// does one step and answers 0 when the element's work is done. Between
// steps the clump yields, returning its own address, once the context's
// slice counter is 0.
  .globl stepping_clump
  .type stepping_clump, @function
  .p2align 4
stepping_clump:
  .cfi_startproc
  pushl %eax
  .cfi_adjust_cfa_offset 4
1:
  pushl %esi
  .cfi_adjust_cfa_offset 4
  pushl 4(%esp)
  .cfi_adjust_cfa_offset 4
  call ClumpStep
  addl $8, %esp
  .cfi_adjust_cfa_offset -8
  testl %eax, %eax
  jz 2f
  cmpl $0, 24(%esi)
  jne 1b
  call 3f
3:
  popl %eax
  leal (stepping_clump - 3b)(%eax), %eax
2:
  addl $4, %esp
  .cfi_adjust_cfa_offset -4
  ret
  .cfi_endproc
  .size stepping_clump, . - stepping_clump

// Returns with EBX changed: the debug thunk must catch it.
  .globl clobbering_clump
  .type clobbering_clump, @function
  .p2align 4
clobbering_clump:
  .cfi_startproc
  movl $1, %ebx
  xorl %eax, %eax
  ret
  .cfi_endproc
  .size clobbering_clump, . - clobbering_clump

// Calls uintptr_t ClumpResume(QE *element, ExecCtx *ctx) (cdecl) and
// returns what it answers: the clump's resume address, 0 when done.
  .globl resume_clump
  .type resume_clump, @function
  .p2align 4
resume_clump:
  .cfi_startproc
  subl $4, %esp
  .cfi_adjust_cfa_offset 4
  pushl %esi
  .cfi_adjust_cfa_offset 4
  pushl %eax
  .cfi_adjust_cfa_offset 4
  call ClumpResume
  addl $12, %esp
  .cfi_adjust_cfa_offset -12
  ret
  .cfi_endproc
  .size resume_clump, . - resume_clump

  .data
  .globl gClumpEntry
  .p2align 2
gClumpEntry:
  .zero 24

  .section .note.GNU-stack, "", @progbits
