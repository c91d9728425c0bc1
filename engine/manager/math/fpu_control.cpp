// Restores the x87 unit that compiled code and the numeric routines rely
// on; outside code may leave registers in use, flags raised or the control
// word changed.
#include "zr/fpu.h"

#include "platform/threads/fp_control.h"

void FPUReset(void) {
  const uInt16 word = kFPUControlWord;
  __asm__ __volatile__("fninit\n\tfldcw %0" : : "m"(word));
}

void FPUPrepareOutsideCode(void) {
  platform::FPClearStatus();
  (void)platform::FPSetControl(platform::kFPOutsideCodeControl, platform::kFPOutsideCodeMask);
}
