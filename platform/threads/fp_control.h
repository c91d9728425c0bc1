// Floating-point control in the C run-time library's portable encoding of
// the control word, applied to the x87 unit and, where the processor has
// SSE, to MXCSR alike. Outside code is called with the state this sets.
//
// Portable encoding: exception masks 0x10 invalid, 0x08 zero divide,
// 0x04 overflow, 0x02 underflow, 0x01 inexact, 0x80000 denormal;
// rounding 0x000 nearest, 0x100 down, 0x200 up, 0x300 toward zero;
// precision 0x00000 64-bit, 0x10000 53-bit, 0x20000 24-bit; 0x40000 affine
// infinity (x87 only).
#pragma once

#include <cstdint>

namespace platform {
// Masks of the portable encoding.
constexpr uint32_t kFPMaskExceptions = 0x8001F;
constexpr uint32_t kFPMaskRounding = 0x300;
constexpr uint32_t kFPMaskPrecision = 0x30000;
constexpr uint32_t kFPMaskInfinity = 0x40000;
// All five standard exceptions masked, rounding to nearest: what outside
// code runs with (the value's precision and denormal bits lie outside
// kFPOutsideCodeMask and are left alone).
constexpr uint32_t kFPOutsideCodeControl = 0x9001F;
constexpr uint32_t kFPOutsideCodeMask = 0xFFFF;

// The x87 control word for a portable value, and back.
uint16_t FPPortableToX87(uint32_t portable);
uint32_t FPX87ToPortable(uint16_t word);
// MXCSR with the exception masks and rounding of a portable value; the
// other bits of mxcsr (flags, flush-to-zero) stay.
uint32_t FPPortableToMXCSR(uint32_t portable, uint32_t mxcsr);

// Clears the pending exception flags of the x87 unit (and MXCSR).
void FPClearStatus();
// Changes the bits of mask to those of value (both portable) on the x87
// unit and in MXCSR; answers the x87 unit's previous state, portable.
uint32_t FPSetControl(uint32_t value, uint32_t mask);
// Whether the processor has MXCSR.
bool FPHasSSE();
}  // namespace platform
