// The fast entry into a subVI (routine 455). Compiled code calls it where it
// would call VIEntrance, with the same two arguments (caller element, the
// callee's entry record), as the clump's first use of the stack: a padding
// word that puts the call on a 16-byte boundary, then the record, then the
// element. So the word 16 bytes above the routine's return address is the
// clump's own return address.
//
// The common call, a free callee that can run in the caller's thread, is
// done here without a lock: one locked compare-exchange claims the record
// (its caller slot from null to the caller element), and only after the
// claim does the routine write anything: the caller's home context, the
// entry element's context, the thread's current element, the callee queue,
// the callee's busy byte, run count and caller-flag bytes, exactly as
// VIEntrance does for that case. It answers 1, as VIEntrance does.
//
// Every other call goes to VIEntrance: a bad record or element, a caller
// being reset, no running context, a panel that is open (its run state is
// shown), a callee of another system or of higher priority, a busy callee.
// When VIEntrance answers 1 so does this routine; when it answers 0 the
// caller has to give up its thread, so the routine returns past the call
// site straight to the clump's caller with EAX 0, as the clump itself would.
//
// EAX, ECX and EDX are used; EBX is saved around its use; EBP, ESI and EDI
// are not touched. VIEntrance is called on a stack aligned to 16, as
// instrumented engine code expects.
#include "zr/exec_abi.h"

// Data-space bytes and words, from the entry record embedded in it.
#define DS(offset) ((offset) - ZR_DS_ENTRY_RECORD)
#define ENTRY(offset) (ZR_VENT_ENTRY_QE + (offset))

  .text
  .globl zr_subvi_fast_entry
  .hidden zr_subvi_fast_entry
  .type zr_subvi_fast_entry, @function
  .p2align 4
zr_subvi_fast_entry:
  .cfi_startproc
  movl 8(%esp), %edx                      // the entry record
  testl %edx, %edx
  jz .Lslow
  cmpl $ZR_VENT_TAG_WORD, ZR_VENT_TAG(%edx)
  jne .Lslow
  movl 4(%esp), %eax                      // the caller element
  testl %eax, %eax
  jz .Lslow
  cmpb $ZR_QE_KIND_RESETTING, ZR_QE_KIND(%eax)
  je .Lslow
  movl ZR_QE_RUNNING_CTX(%eax), %ecx      // its context X
  testl %ecx, %ecx
  jz .Lslow
  cmpl $0, DS(ZR_DS_PANEL_HEAP)(%edx)
  je 1f
  cmpb $0, DS(ZR_DS_PANEL_OPEN)(%edx)
  jne .Lslow
1:
  // The callee runs here when it is of the caller's system (by the
  // same-as-caller mark, with a priority not above X's, or by its system
  // index).
  cmpb $ZR_DS_SAME_AS_CALLER, DS(ZR_DS_EXEC_SYSTEM)(%edx)
  jne 2f
  movzbl DS(ZR_DS_PRIORITY)(%edx), %eax
  cmpl ZR_ECTX_PRIORITY(%ecx), %eax
  jg .Lslow
  jmp 3f
2:
  movl DS(ZR_DS_SYSTEM_INDEX)(%edx), %eax
  cmpl ZR_ECTX_SYSTEM(%ecx), %eax
  jne .Lslow
3:
  movl 4(%esp), %ecx                      // the caller element
  xorl %eax, %eax
  lock cmpxchgl %ecx, ZR_VENT_CALLER(%edx)
  jne .Lslow                              // busy: VIEntrance queues the caller

  // Claimed. ECX the caller, EDX the record.
  pushl %ebx
  .cfi_adjust_cfa_offset 4
  .cfi_offset %ebx, -8
  movl ZR_QE_RUNNING_CTX(%ecx), %eax      // X
  movl %eax, ZR_QE_HOME_CTX(%ecx)
  movl %eax, ENTRY(ZR_QE_RUNNING_CTX)(%edx)
  leal ZR_VENT_ENTRY_QE(%edx), %ebx
  movl %ebx, ZR_ECTX_CURRENT(%eax)
  movl ZR_ECTX_PREQ(%eax), %ebx
  movl %ebx, ZR_VENT_CALLEE_QUEUE(%edx)
  movb $1, DS(ZR_DS_BUSY)(%edx)
  incl DS(ZR_DS_RUN_COUNT)(%edx)

  // The caller's parameter table: its caller VI when empty, and the
  // caller-flag bytes.
  movl ZR_QE_PARAMS(%ecx), %ecx
  testl %ecx, %ecx
  jnz 4f
  movb $0, DS(ZR_DS_CALLER_FLAGS)(%edx)
  jmp 6f
4:
  cmpl $0, ZR_PTAB_VI(%ecx)
  jne 5f
  cmpl $0, ZR_PTAB_WORD6(%ecx)
  jne 5f
  movl DS(ZR_DS_VI)(%edx), %eax
  movl %eax, ZR_PTAB_VI(%ecx)
5:
  movl ZR_PTAB_FLAGS(%ecx), %eax
  testl %eax, %eax
  setnz DS(ZR_DS_CALLER_FLAGS)(%edx)
  testl $0xFFFF0000, %eax
  jz 6f
  orb $0x02, DS(ZR_DS_ATTENTION)(%edx)
6:
  popl %ebx
  .cfi_adjust_cfa_offset -4
  .cfi_restore %ebx
  movl $1, %eax
  ret

.Lslow:
  // VIEntrance, called on a stack aligned to 16 (compiled code keeps it
  // only 4-byte aligned); EBX keeps the stack pointer across the call.
  movl 4(%esp), %eax                      // the caller element
  movl 8(%esp), %edx                      // the record
  pushl %ebx
  .cfi_adjust_cfa_offset 4
  .cfi_offset %ebx, -8
  movl %esp, %ebx
  .cfi_def_cfa_register %ebx
  subl $8, %esp
  andl $-16, %esp
  movl %eax, 0(%esp)
  movl %edx, 4(%esp)
  call VIEntrance
  movl %ebx, %esp
  .cfi_def_cfa_register %esp
  popl %ebx
  .cfi_adjust_cfa_offset -4
  .cfi_restore %ebx
  testl %eax, %eax
  jz 7f
  ret
7:
  // The caller waits: drop this routine's return address, the two
  // arguments and the padding word, and return 0 to the clump's caller.
  addl $16, %esp
  .cfi_adjust_cfa_offset -16
  ret
  .cfi_endproc
  .size zr_subvi_fast_entry, . - zr_subvi_fast_entry

  .section .note.GNU-stack, "", @progbits
