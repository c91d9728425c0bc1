// The VI server's routines as compiled code calls them through the routine
// table: a block written with the code-block builder pushes the argument,
// calls the slot and stores the answer.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/engine_setup.h"
#include "tests/support/slot_call_block.h"
#include "zr/errors.h"
#include "zr/obj_refs.h"
#include "zr/objheap.h"
#include "zr/panel_object.h"
#include "zr/run_time_routine_table.h"
#include "zr/vi.h"

namespace {
TEST(ServerCompiledCallsTest, AnObjectReferenceIsReleasedOnce) {
  EnsureManagerCore();
  VI vi;
  vi.fpHeap = NewObjHeap(64, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
  ASSERT_NE(vi.fpHeap, nullptr);
  const int32 control = NewObject(vi.fpHeap, sizeof(PanelNumeric), kClassNumeric);
  uInt32 ref = 0;
  ASSERT_EQ(ZRObjRefForObject(&vi, control, &ref), kErrNone);
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotZRObjRefRelease, {ref}).eax, uint32_t(kErrNone));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotZRObjRefRelease, {ref}).eax, uint32_t(kErrObjRefInvalid))
      << "released, the id names nothing";
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotZRObjRefRelease, {0}).eax, uint32_t(kErrObjRefInvalid));
  EXPECT_EQ(DisposeObjHeap(vi.fpHeap), kErrNone);
}

// Every slot of the template copy answers 53, whatever the arguments.
TEST(ServerCompiledCallsTest, TheTemplateCopyIsNotOffered) {
  EnsureManagerCore();
  std::vector<int32> slots;
  for (int32 slot = kSlotCINCopyWizardTemplateFirst; slot <= kSlotCINCopyWizardTemplateLast; ++slot)
    slots.push_back(slot);
  slots.push_back(kSlotCINCopyWizardTemplateNinth);
  ASSERT_EQ(slots.size(), 9u);
  for (const int32 slot : slots) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(CallSlotFromCompiledCode(slot, {}).eax, 53u);
    EXPECT_EQ(CallSlotFromCompiledCode(slot, {1, 2, 3}).eax, 53u);
  }
}
}  // namespace
