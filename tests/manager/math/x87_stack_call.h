// Calling routines that take their operands on the x87 register stack.
#pragma once

#include <vector>

#include "zr/types.h"

struct StackCallResult {
  std::vector<long double> results;  // results[0] was on top
  uInt16 statusWord;                 // right after the call
  bool sentinelsIntact;              // the registers below the operands came back unchanged
  bool stackEmpty;                   // no register in use once everything was popped
};

// Pushes `sentinels` known values (0 to 6), then the operands so that
// operands[0] ends on top, calls the routine with the exception flags
// cleared, and pops `resultCount` results and the sentinels.
StackCallResult CallOnStack(void *routine, const std::vector<long double> &operands, int32 resultCount,
                            int32 sentinels = 2);

// The x87 stack-fault flag of the status word: a push onto a full stack or
// a pop from an empty one.
constexpr uInt16 kFPStatStackFault = 0x0040;
