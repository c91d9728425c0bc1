// Restores the x87 control word that compiled code and the numeric
// routines rely on; outside code may leave it changed.
#include "zr/fpu.h"

void FPUReset(void) {
  const uInt16 word = kFPUControlWord;
  __asm__ __volatile__("fldcw %0" : : "m"(word));
}
