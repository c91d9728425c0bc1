// The root-clump entry of a data space: a clump that calls entry 0 of the
// data space's procedure table with (data space, element) and returns its
// answer, the element's next code address.
#include "zr/exec_abi.h"

  .text
  .globl zr_root_clump
  .hidden zr_root_clump
  .type zr_root_clump, @function
  .p2align 4
zr_root_clump:
  .cfi_startproc
  subl $4, %esp
  .cfi_adjust_cfa_offset 4
  pushl %eax
  .cfi_adjust_cfa_offset 4
  pushl %ebp
  .cfi_adjust_cfa_offset 4
  movl ZR_DS_PROC_TABLE(%ebp), %ecx
  call *0(%ecx)
  addl $12, %esp
  .cfi_adjust_cfa_offset -12
  ret
  .cfi_endproc
  .size zr_root_clump, . - zr_root_clump

  .section .note.GNU-stack, "", @progbits
