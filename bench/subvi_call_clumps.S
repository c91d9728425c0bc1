// Clumps of the subVI call benchmark, as compiled code would be: the
// caller passes one I32 and enters the callee (routine 430); the callee
// copies the value in, adds one, copies it out and leaves (routine 433).

  .text

// EAX: the caller's element. Stores its resume address, the argument, and
// answers the callee's entry code when the callee runs in this thread,
// else 0 (the thread is given up).
  .globl bench_caller_clump
  .type bench_caller_clump, @function
  .p2align 4
bench_caller_clump:
  .cfi_startproc
  call 1f
1:
  popl %ecx
  leal (bench_caller_resume - 1b)(%ecx), %edx
  movl %edx, 12(%eax)
  movl (gBenchIn - 1b)(%ecx), %edx
  movl %edx, (gBenchArgument - 1b)(%ecx)
  subl $4, %esp
  .cfi_adjust_cfa_offset 4
  pushl (gBenchRecord - 1b)(%ecx)
  .cfi_adjust_cfa_offset 4
  pushl %eax
  .cfi_adjust_cfa_offset 4
  call VIEntrance
  addl $12, %esp
  .cfi_adjust_cfa_offset -12
  testl %eax, %eax
  jz 2f
  call 3f
3:
  popl %ecx
  movl (gBenchEntryCode - 3b)(%ecx), %eax
2:
  ret
  .cfi_endproc
  .size bench_caller_clump, . - bench_caller_clump

// Where the caller goes on after the call: reads the result, done.
  .globl bench_caller_resume
  .type bench_caller_resume, @function
  .p2align 4
bench_caller_resume:
  .cfi_startproc
  call 1f
1:
  popl %ecx
  movl (gBenchOut - 1b)(%ecx), %edx
  movl %edx, (gBenchResult - 1b)(%ecx)
  xorl %eax, %eax
  ret
  .cfi_endproc
  .size bench_caller_resume, . - bench_caller_resume

// The callee's entry: copy in, add one, copy out, VIExit; answers the
// caller's resume address when the caller goes on in this thread, else 0.
  .globl bench_callee_clump
  .type bench_callee_clump, @function
  .p2align 4
bench_callee_clump:
  .cfi_startproc
  call 1f
1:
  popl %ecx
  movl (gBenchArgument - 1b)(%ecx), %edx
  movl %edx, (gBenchCalleeValue - 1b)(%ecx)
  addl $1, %edx
  movl %edx, (gBenchOut - 1b)(%ecx)
  subl $8, %esp
  .cfi_adjust_cfa_offset 8
  pushl (gBenchRecord - 1b)(%ecx)
  .cfi_adjust_cfa_offset 4
  call VIExit
  addl $12, %esp
  .cfi_adjust_cfa_offset -12
  cmpl $1, %eax
  jbe 2f
  movl 12(%eax), %eax
  ret
2:
  xorl %eax, %eax
  ret
  .cfi_endproc
  .size bench_callee_clump, . - bench_callee_clump

  .data
  .globl gBenchRecord, gBenchEntryCode, gBenchIn, gBenchResult
  .p2align 2
gBenchRecord:
  .long 0
gBenchEntryCode:
  .long 0
gBenchIn:
  .long 0
gBenchArgument:
  .long 0
gBenchCalleeValue:
  .long 0
gBenchOut:
  .long 0
gBenchResult:
  .long 0

  .section .note.GNU-stack, "", @progbits
