// The report of debug builds when compiled code broke the register contract
// of its call: the engine's state can no longer be trusted.
#include "zr/debug.h"

extern "C" [[noreturn]] void zr_clump_broke_contract(void);

extern "C" void zr_clump_broke_contract(void) {
  DAbort("compiled code did not keep EBX, ESI, EDI, EBP or its stack pointer");
  __builtin_unreachable();
}
