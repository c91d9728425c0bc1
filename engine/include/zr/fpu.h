// The x87 floating-point unit's control word.
#pragma once

#include "zr/types.h"

// The engine's control word: all exceptions masked, 64-bit precision,
// round to nearest.
constexpr uInt16 kFPUControlWord = 0x037F;

// Loads kFPUControlWord: at thread start and after every call into outside
// code.
ZR_EXPORT void FPUReset(void);
