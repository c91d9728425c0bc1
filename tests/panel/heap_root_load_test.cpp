// Unloading the root record of a panel heap frees the blocks it keeps in
// memory and clears their words, so that nothing frees them twice.
#include "tests/panel/panel_load_fixture.h"
#include "tests/support/live_memory.h"
#include "zr/panel_windows.h"

namespace {
using namespace paneltest;

using HeapRootUnloadTest = PanelLoadTest;

TEST_F(HeapRootUnloadTest, TheRootsBlocksGoWithIt) {
  const int32 root = (*heap())->root;
  const auto unloadWithBlocks = [&] {
    for (const int32 field : {int32(kHdrExtBlock256), int32(kHdrExtRegion)}) {
      UHandle block = AZNewHClr(16);
      ASSERT_NE(block, nullptr);
      *PanelRecord<UHandle>(heap(), root + field) = block;
    }
    EXPECT_EQ(oUnload(heap(), root), 0);
    EXPECT_EQ(*PanelRecord<UHandle>(heap(), root + kHdrExtBlock256), nullptr);
    EXPECT_EQ(*PanelRecord<UHandle>(heap(), root + kHdrExtRegion), nullptr);
    EXPECT_EQ(oUnload(heap(), root), 0) << "a second unload finds nothing to free";
  };
  unloadWithBlocks();
  const LiveMemory before = ReadLiveMemory();
  unloadWithBlocks();
  EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
}

}  // namespace
