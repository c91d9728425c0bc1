// The floating-point control helper: the portable encoding of the control
// word against the x87 control word and MXCSR, a change under a mask
// applied to the unit, and whether the processor has MXCSR.
#include <cpuid.h>
#include <gtest/gtest.h>

#include "platform/threads/fp_control.h"

namespace {
uint16_t ReadX87() {
  uint16_t word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}
void WriteX87(uint16_t word) { __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(word)); }

TEST(FPControlTest, PortableValuesAndX87ControlWords) {
  const struct {
    uint32_t portable;
    uint16_t x87;
  } cases[] = {
      {0x0008001F, 0x037F},  // all masked, nearest, 64-bit
      {0x0009001F, 0x027F},  // 53-bit
      {0x000A001F, 0x007F},  // 24-bit
      {0x00000000, 0x0340},  // nothing masked
      {0x00000010, 0x0341},  // invalid
      {0x00000008, 0x0344},  // zero divide
      {0x00000004, 0x0348},  // overflow
      {0x00000002, 0x0350},  // underflow
      {0x00000001, 0x0360},  // inexact
      {0x00080000, 0x0342},  // denormal
      {0x00000100, 0x0740},  // round down
      {0x00000200, 0x0B40},  // round up
      {0x00000300, 0x0F40},  // toward zero
      {0x00040000, 0x1340},  // affine infinity
  };
  for (const auto &c : cases) {
    EXPECT_EQ(platform::FPPortableToX87(c.portable), c.x87) << std::hex << c.portable;
    EXPECT_EQ(platform::FPX87ToPortable(c.x87), c.portable) << std::hex << c.x87;
  }
}

TEST(FPControlTest, PortableValuesInMXCSR) {
  const struct {
    uint32_t portable, mxcsr, expected;
  } cases[] = {
      {0x0008001F, 0x0000, 0x1F80},
      {0x00000000, 0x1F80, 0x0000},
      {0x00000208, 0x0000, 0x4200},  // up, zero divide
      {0x00000300, 0x803F, 0xE03F},  // flush-to-zero and the flags stay
  };
  for (const auto &c : cases) EXPECT_EQ(platform::FPPortableToMXCSR(c.portable, c.mxcsr), c.expected);
}

TEST(FPControlTest, TheOutsideCodeSettingLeavesPrecisionAndDenormalMask) {
  const struct {
    uint16_t before, after;
  } cases[] = {
      {0x0B60, 0x037D},  // up, 64-bit, only inexact masked: denormal stays unmasked
      {0x0C42, 0x007F},  // toward zero, 24-bit, denormal masked
      {0x027F, 0x027F},  // already so
  };
  const uint16_t saved = ReadX87();
  for (const auto &c : cases) {
    WriteX87(c.before);
    const uint32_t old = platform::FPSetControl(platform::kFPOutsideCodeControl, platform::kFPOutsideCodeMask);
    const uint16_t after = ReadX87();
    WriteX87(saved);
    EXPECT_EQ(after, c.after) << std::hex << c.before;
    EXPECT_EQ(old, platform::FPX87ToPortable(c.before));
  }
}

TEST(FPControlTest, ClearingTheStatusDropsPendingFlags) {
  volatile double zero = 0.0;
  volatile double infinity = 1.0 / zero;  // masked: only flagged
  (void)infinity;
  platform::FPClearStatus();
  uint16_t status;
  __asm__ __volatile__("fnstsw %0" : "=m"(status));
  EXPECT_EQ(status & 0x3F, 0);
}

// The answer comes from the run-time library's feature bits; the
// processor's own word (cpuid leaf 1, edx bit 25) must say the same.
TEST(FPControlTest, SSEAnswerMatchesTheProcessorsFeatureWord) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  const bool processorHasSSE = __get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE) != 0;
  EXPECT_EQ(platform::FPHasSSE(), processorHasSSE);
}
}  // namespace
