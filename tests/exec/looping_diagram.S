// A diagram that loops until its element is being reset: each pass counts
// in gLoopPasses and returns its own address (the element runs it again);
// once the element's kind byte (offset 38) is 1 and gLoopMayEnd is set, it
// returns gLoopEnd, the entry that ends the run. Only EAX, ECX and EDX are
// used.

  .text
  .globl looping_diagram
  .type looping_diagram, @function
  .p2align 4
looping_diagram:
  .cfi_startproc
  call 1f
1:
  popl %ecx
  cmpb $1, 38(%eax)
  jne 2f
  cmpl $0, (gLoopMayEnd - 1b)(%ecx)
  je 2f
  movl (gLoopEnd - 1b)(%ecx), %eax
  ret
2:
  lock incl (gLoopPasses - 1b)(%ecx)
  leal (looping_diagram - 1b)(%ecx), %eax
  ret
  .cfi_endproc
  .size looping_diagram, . - looping_diagram

  .data
  .p2align 2
  .globl gLoopPasses, gLoopMayEnd, gLoopEnd
gLoopPasses:
  .long 0
gLoopMayEnd:
  .long 0
gLoopEnd:
  .long 0

  .section .note.GNU-stack,"",@progbits
