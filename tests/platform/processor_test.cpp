// The processor facts: the family number, answered with the cpuid leaves
// the run-time library is known to have seen, must be the family that the
// processor's own leaf 1 reports after its highest leaf is checked.
#include <cpuid.h>
#include <gtest/gtest.h>

#include "platform/system/processor.h"

namespace {
TEST(ProcessorTest, FamilyIsTheOneLeafOneReports) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const int reported = __get_cpuid(1, &eax, &ebx, &ecx, &edx) ? int((eax >> 8) & 0xF) : 0;
  EXPECT_EQ(platform::ProcessorFamily(), reported);
  // Every processor that runs this build (i686 and up) reports a family.
  EXPECT_GE(platform::ProcessorFamily(), 6);
}
}  // namespace
