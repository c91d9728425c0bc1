// The clean-up registration (routine 456) as compiled code calls it: a
// block written with the code-block builder pushes the procedure, its
// argument and the mode, calls the slot and stores the answer. Outside any
// VI's code a registration is tied to no data space.
#include <gtest/gtest.h>

#include "tests/support/engine_setup.h"
#include "tests/support/slot_call_block.h"
#include "zr/run_time_cleanup.h"
#include "zr/run_time_routine_table.h"

namespace {
int32 gRuns = 0;
MgErr CountRun(UPtr argument) {
  gRuns += int32(uintptr_t(argument));
  return kErrNone;
}

uint32_t Register(uint32_t argument, int32 mode) {
  return CallSlotFromCompiledCode(kSlotRTSetCleanupProc,
                                  {Word(reinterpret_cast<void *>(CountRun)), argument, uint32_t(mode)})
      .eax;
}

TEST(RunTimeCleanupCompiledCallsTest, RegisterOnceRemoveOnceAndRunOnce) {
  EnsureManagerCore();
  gRuns = 0;
  EXPECT_EQ(Register(5, kCleanupOnVIFinish), 1u);
  EXPECT_EQ(Register(5, kCleanupOnVIFinish), 0u) << "the same procedure and argument are registered once";
  EXPECT_EQ(Register(7, kCleanupOnVIFinish), 1u);
  EXPECT_EQ(Register(7, kCleanupRemove), 1u);
  EXPECT_EQ(Register(7, kCleanupRemove), 0u) << "nothing left to remove";
  EXPECT_EQ(Register(9, 1), 0u) << "an unknown mode registers nothing";
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotRTSetCleanupProc, {0, 5, uint32_t(kCleanupOnVIFinish)}).eax, 0u)
      << "no procedure";
  RTRunCleanupProcs();
  EXPECT_EQ(gRuns, 5) << "only the registration that stayed ran";
  RTRunCleanupProcs();
  EXPECT_EQ(gRuns, 5) << "and only once";
}
}  // namespace
