// Entering compiled code. Clumps and the diagram entry of a data space take
// their arguments in registers and keep EBX, ESI, EDI and EBP for their
// caller; these thunks load the registers from cdecl arguments, call the
// code on a stack aligned to 16 bytes and hand its EAX back. Callers of the
// engine keep the stack only 4-byte aligned, so the alignment is made here.
//
// Frame, after the four saved registers: the caller's stack pointer is kept
// in the first slot of the aligned area, so the frame's address (CFA) is
// that word + 20 while compiled code runs. Debug builds check after the
// call that the code kept the registers of the contract, its stack pointer
// and EDI.
#include "zr/exec_abi.h"

// CFA = *(ESP + 0) + 20: DW_CFA_def_cfa_expression { DW_OP_breg4 0,
// DW_OP_deref, DW_OP_plus_uconst 20 }.
#define CFA_FROM_SAVED_ESP .cfi_escape 0x0f, 0x05, 0x74, 0x00, 0x06, 0x23, 0x14

// Argument n (0-based) of the thunk, through the caller's stack pointer in
// ECX: four saved registers and the return address lie below them.
#define ARG(n) (20 + 4 * (n))(%ecx)

.macro SAVE_AND_ALIGN
  .cfi_startproc
  pushl %ebp
  .cfi_adjust_cfa_offset 4
  .cfi_offset %ebp, -8
  pushl %ebx
  .cfi_adjust_cfa_offset 4
  .cfi_offset %ebx, -12
  pushl %esi
  .cfi_adjust_cfa_offset 4
  .cfi_offset %esi, -16
  pushl %edi
  .cfi_adjust_cfa_offset 4
  .cfi_offset %edi, -20
  movl %esp, %ecx
  .cfi_def_cfa_register %ecx
  subl $16, %esp
  andl $-16, %esp
  movl %ecx, 0(%esp)
  CFA_FROM_SAVED_ESP
  movl %esp, 8(%esp)
.endm

.macro RESTORE_AND_RETURN
  .cfi_remember_state
  movl 0(%esp), %esp
  .cfi_def_cfa %esp, 20
  popl %edi
  .cfi_adjust_cfa_offset -4
  .cfi_restore %edi
  popl %esi
  .cfi_adjust_cfa_offset -4
  .cfi_restore %esi
  popl %ebx
  .cfi_adjust_cfa_offset -4
  .cfi_restore %ebx
  popl %ebp
  .cfi_adjust_cfa_offset -4
  .cfi_restore %ebp
  ret
  .cfi_restore_state
.endm

#ifndef NDEBUG
.macro CHECK_STACK_AND_EDI
  cmpl %esp, 8(%esp)
  jne 9f
  cmpl 4(%esp), %edi
  jne 9f
.endm
#endif

  .text
  .hidden zr_clump_broke_contract

// uintptr_t zr_call_clump(uintptr_t code, QE *element, UPtr dataSpace,
//                         ExecCtx *ctx, int32 wait)
  .globl zr_call_clump
  .hidden zr_call_clump
  .type zr_call_clump, @function
  .p2align 4
zr_call_clump:
  SAVE_AND_ALIGN
  movl ARG(0), %edx
  movl ARG(1), %eax
  movl ARG(2), %ebp
  movl ARG(3), %esi
  movl ARG(4), %edi
  xorl %ebx, %ebx
  movl %edi, 4(%esp)
  call *%edx
#ifndef NDEBUG
  CHECK_STACK_AND_EDI
  movl 0(%esp), %ecx
  cmpl ARG(2), %ebp
  jne 9f
  cmpl ARG(3), %esi
  jne 9f
  testl %ebx, %ebx
  jne 9f
#endif
  RESTORE_AND_RETURN
#ifndef NDEBUG
9:
  call zr_clump_broke_contract
#endif
  .cfi_endproc
  .size zr_call_clump, . - zr_call_clump

// uintptr_t zr_call_diagram_entry(uintptr_t code, UPtr dataSpace,
//                                 ExecCtx *ctx)
// EAX the context's current element, EBX the context, EBP and ESI the
// data space.
  .globl zr_call_diagram_entry
  .hidden zr_call_diagram_entry
  .type zr_call_diagram_entry, @function
  .p2align 4
zr_call_diagram_entry:
  SAVE_AND_ALIGN
  movl ARG(0), %edx
  movl ARG(1), %ebp
  movl %ebp, %esi
  movl ARG(2), %ebx
  movl ZR_ECTX_CURRENT(%ebx), %eax
  movl %edi, 4(%esp)
  call *%edx
#ifndef NDEBUG
  CHECK_STACK_AND_EDI
  movl 0(%esp), %ecx
  cmpl ARG(1), %ebp
  jne 9f
  cmpl ARG(1), %esi
  jne 9f
  cmpl ARG(2), %ebx
  jne 9f
#endif
  RESTORE_AND_RETURN
#ifndef NDEBUG
9:
  call zr_clump_broke_contract
#endif
  .cfi_endproc
  .size zr_call_diagram_entry, . - zr_call_diagram_entry

  .section .note.GNU-stack, "", @progbits
