// The quit request of a VI (routine 604) as compiled code calls it: an
// engine that was not started as an application answers 0 and does not
// ask to quit.
#include <gtest/gtest.h>

#include "tests/support/engine_setup.h"
#include "tests/support/slot_call_block.h"
#include "zr/manager.h"
#include "zr/quit.h"
#include "zr/run_time_routine_table.h"

namespace {
TEST(QuitCompiledCallTest, NotStartedAsAnApplicationNothingIsAsked) {
  EnsureManagerCore();
  ASSERT_FALSE(MgStartedByLauncher());
  ASSERT_FALSE(QuitRequestedByVI());
  const SlotCallResult r = CallSlotFromCompiledCode(kSlotQuitIfStandalone, {});
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(r.eax, uint32_t(kErrNone));
  EXPECT_FALSE(QuitRequestedByVI());
}
}  // namespace
