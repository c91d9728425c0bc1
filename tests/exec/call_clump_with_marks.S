// uint32 call_clump_with_marks(uintptr_t code, QE *element, UPtr dataSpace,
//                              ExecCtx *ctx, uint32 kept[4])
// Loads EBX, ESI, EDI and EBP with the marks 0x11111111, 0x22222222,
// 0x33333333 and 0x44444444, calls zr_call_clump(code, element, dataSpace,
// ctx, 0) and stores the four registers as the call left them into kept
// (EBX, ESI, EDI, EBP); answers the call's EAX.

  .text
  .globl call_clump_with_marks
  .type call_clump_with_marks, @function
  .p2align 4
call_clump_with_marks:
  .cfi_startproc
  pushl %ebp
  .cfi_adjust_cfa_offset 4
  pushl %ebx
  .cfi_adjust_cfa_offset 4
  pushl %esi
  .cfi_adjust_cfa_offset 4
  pushl %edi
  .cfi_adjust_cfa_offset 4
  // The arguments lie from 20(%esp); each push moves the next one to 36.
  pushl $0
  pushl 36(%esp)
  pushl 36(%esp)
  pushl 36(%esp)
  pushl 36(%esp)
  .cfi_adjust_cfa_offset 20
  movl $0x11111111, %ebx
  movl $0x22222222, %esi
  movl $0x33333333, %edi
  movl $0x44444444, %ebp
  call zr_call_clump
  addl $20, %esp
  .cfi_adjust_cfa_offset -20
  movl 36(%esp), %ecx
  movl %ebx, 0(%ecx)
  movl %esi, 4(%ecx)
  movl %edi, 8(%ecx)
  movl %ebp, 12(%ecx)
  popl %edi
  .cfi_adjust_cfa_offset -4
  popl %esi
  .cfi_adjust_cfa_offset -4
  popl %ebx
  .cfi_adjust_cfa_offset -4
  popl %ebp
  .cfi_adjust_cfa_offset -4
  ret
  .cfi_endproc
  .size call_clump_with_marks, . - call_clump_with_marks

  .section .note.GNU-stack, "", @progbits
