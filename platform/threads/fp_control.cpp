#include "platform/threads/fp_control.h"

namespace platform {
namespace {
// Exception masks: portable bit, x87 control-word bit, MXCSR bit.
constexpr struct {
  uint32_t portable;
  uint16_t x87;
  uint32_t mxcsr;
} kMasks[] = {
    {0x10, 0x01, 0x0080},     // invalid
    {0x80000, 0x02, 0x0100},  // denormal
    {0x08, 0x04, 0x0200},     // zero divide
    {0x04, 0x08, 0x0400},     // overflow
    {0x02, 0x10, 0x0800},     // underflow
    {0x01, 0x20, 0x1000},     // inexact
};
// Rounding: the two portable bits 8-9 give the same order as the x87
// control word's bits 10-11 and MXCSR's bits 13-14.
constexpr uint16_t kX87Rounding = 0x0C00;
constexpr uint32_t kMXCSRRounding = 0x6000;
constexpr uint16_t kX87Precision = 0x0300;
constexpr uint16_t kX87Infinity = 0x1000;
constexpr uint32_t kMXCSRMasks = 0x1F80;
constexpr uint32_t kMXCSRFlags = 0x003F;

uint16_t ReadX87() {
  uint16_t word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}
void WriteX87(uint16_t word) { __asm__ __volatile__("fldcw %0" : : "m"(word)); }
uint32_t ReadMXCSR() {
  uint32_t word;
  __asm__ __volatile__("stmxcsr %0" : "=m"(word));
  return word;
}
void WriteMXCSR(uint32_t word) { __asm__ __volatile__("ldmxcsr %0" : : "m"(word)); }
}  // namespace

uint16_t FPPortableToX87(uint32_t portable) {
  uint16_t word = 0x0040;  // bit 6 reads as set on every x87 unit
  for (const auto &m : kMasks)
    if (portable & m.portable) word |= m.x87;
  word |= uint16_t((portable & kFPMaskRounding) << 2);
  switch (portable & kFPMaskPrecision) {
    case 0x00000: word |= 0x0300; break;
    case 0x10000: word |= 0x0200; break;
    default: break;  // 24-bit: 00
  }
  if (portable & kFPMaskInfinity) word |= kX87Infinity;
  return word;
}

uint32_t FPX87ToPortable(uint16_t word) {
  uint32_t portable = 0;
  for (const auto &m : kMasks)
    if (word & m.x87) portable |= m.portable;
  portable |= uint32_t(word & kX87Rounding) >> 2;
  switch (word & kX87Precision) {
    case 0x0300: break;
    case 0x0200: portable |= 0x10000; break;
    default: portable |= 0x20000; break;  // 24-bit, and the reserved 01
  }
  if (word & kX87Infinity) portable |= kFPMaskInfinity;
  return portable;
}

// The x87 control-word bits of the fields a portable mask names.
static uint16_t X87BitsUnder(uint32_t mask) {
  uint16_t bits = uint16_t((mask & kFPMaskRounding) << 2);
  for (const auto &m : kMasks)
    if (mask & m.portable) bits |= m.x87;
  if (mask & kFPMaskPrecision) bits |= kX87Precision;
  if (mask & kFPMaskInfinity) bits |= kX87Infinity;
  return bits;
}

// The exception masks and rounding of MXCSR, portable.
static uint32_t MXCSRToPortable(uint32_t mxcsr) {
  uint32_t portable = (mxcsr & kMXCSRRounding) >> 5;
  for (const auto &m : kMasks)
    if (mxcsr & m.mxcsr) portable |= m.portable;
  return portable;
}

uint32_t FPPortableToMXCSR(uint32_t portable, uint32_t mxcsr) {
  mxcsr &= ~(kMXCSRMasks | kMXCSRRounding);
  for (const auto &m : kMasks)
    if (portable & m.portable) mxcsr |= m.mxcsr;
  return mxcsr | (portable & kFPMaskRounding) << 5;
}

// Answered from the feature bits the compiler's run-time library reads
// once as the library loads, not by a cpuid of its own: under a hypervisor
// each cpuid leaves the virtual machine and takes many times as long as a
// system call. __builtin_cpu_init reads the bits first for a caller that
// comes before the library's constructors have run.
bool FPHasSSE() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse") != 0;
  }();
  return has;
}

void FPClearStatus() {
  __asm__ __volatile__("fnclex");
  if (FPHasSSE()) WriteMXCSR(ReadMXCSR() & ~kMXCSRFlags);
}

uint32_t FPSetControl(uint32_t value, uint32_t mask) {
  const uint32_t old = FPX87ToPortable(ReadX87());
  const uint32_t wanted = (old & ~mask) | (value & mask);
  // Only the control-word fields under the mask are written.
  const uint16_t changing = X87BitsUnder(mask);
  WriteX87(uint16_t((ReadX87() & ~changing) | (FPPortableToX87(wanted) & changing)));
  if (FPHasSSE()) {
    const uint32_t mxcsr = ReadMXCSR();
    const uint32_t current = MXCSRToPortable(mxcsr);
    WriteMXCSR(FPPortableToMXCSR((current & ~mask) | (value & mask), mxcsr));
  }
  return old;
}
}  // namespace platform
