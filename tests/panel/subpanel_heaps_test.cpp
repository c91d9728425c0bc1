// Panels shown in subpanel controls: the shown heap of a subpanel, the
// host of a shown panel and the top-level panel above every nesting, as
// insertions, replacements and disposal change them.
#include <gtest/gtest.h>

#include <cstdint>

#include "zr/subpanel_heaps.h"

namespace {

ObjHeap H(uintptr_t n) { return reinterpret_cast<ObjHeap>(n * 0x1000); }

class SubPanelHeapsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (uintptr_t n = 1; n <= 6; ++n) SubPanelForgetHeap(H(n));
  }
};

TEST_F(SubPanelHeapsTest, NestingLeadsUpToTheTopLevelPanel) {
  // 1 shows 2 in subpanel 0x10, 2 shows 3 in 0x20; 4 shows 5 elsewhere.
  SubPanelSetInsertedHeap(H(1), 0x10, H(2));
  SubPanelSetInsertedHeap(H(2), 0x20, H(3));
  SubPanelSetInsertedHeap(H(4), 0x10, H(5));
  struct Row {
    uintptr_t heap, parent, top;
  } rows[] = {{1, 0, 1}, {2, 1, 1}, {3, 2, 1}, {5, 4, 4}, {6, 0, 6}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.heap);
    EXPECT_EQ(SubPanelParentHeap(H(r.heap)), H(r.parent));
    EXPECT_EQ(SubPanelTopHeap(H(r.heap)), H(r.top));
  }
  EXPECT_EQ(SubPanelInsertedHeap(H(1), 0x10), H(2));
  EXPECT_EQ(SubPanelInsertedHeap(H(1), 0x20), nullptr);
  EXPECT_EQ(SubPanelTopHeap(nullptr), nullptr);
}

TEST_F(SubPanelHeapsTest, InsertionsReplaceAndDisposalForgets) {
  SubPanelSetInsertedHeap(H(1), 0x10, H(2));
  // Another panel in the same subpanel replaces the first.
  SubPanelSetInsertedHeap(H(1), 0x10, H(3));
  EXPECT_EQ(SubPanelParentHeap(H(2)), nullptr);
  EXPECT_EQ(SubPanelInsertedHeap(H(1), 0x10), H(3));
  // A panel is shown in one subpanel at a time: moved, it leaves the first.
  SubPanelSetInsertedHeap(H(4), 0x30, H(3));
  EXPECT_EQ(SubPanelInsertedHeap(H(1), 0x10), nullptr);
  EXPECT_EQ(SubPanelParentHeap(H(3)), H(4));
  // Emptying a subpanel, and a host disposed with a panel in it.
  SubPanelSetInsertedHeap(H(4), 0x30, nullptr);
  EXPECT_EQ(SubPanelParentHeap(H(3)), nullptr);
  SubPanelSetInsertedHeap(H(5), 0x10, H(6));
  SubPanelForgetHeap(H(5));
  EXPECT_EQ(SubPanelTopHeap(H(6)), H(6));
}

// The host and subpanel of a shown panel, and none (subpanel 0) for a
// panel shown nowhere, also once the last link is gone.
TEST_F(SubPanelHeapsTest, HostOfAShownPanel) {
  int32 subpanel = -1;
  EXPECT_EQ(SubPanelHostOf(H(2), &subpanel), nullptr);
  EXPECT_EQ(subpanel, 0);
  SubPanelSetInsertedHeap(H(1), 0x10, H(2));
  EXPECT_EQ(SubPanelHostOf(H(2), &subpanel), H(1));
  EXPECT_EQ(subpanel, 0x10);
  EXPECT_EQ(SubPanelHostOf(H(2), nullptr), H(1));
  subpanel = -1;
  EXPECT_EQ(SubPanelHostOf(H(1), &subpanel), nullptr);
  EXPECT_EQ(subpanel, 0);
  SubPanelSetInsertedHeap(H(1), 0x10, nullptr);
  subpanel = -1;
  EXPECT_EQ(SubPanelHostOf(H(2), &subpanel), nullptr);
  EXPECT_EQ(subpanel, 0);
  SubPanelSetInsertedHeap(H(3), 0x20, H(4));
  EXPECT_EQ(SubPanelHostOf(H(4), &subpanel), H(3));
  SubPanelForgetHeap(H(3));
  EXPECT_EQ(SubPanelHostOf(H(4), &subpanel), nullptr);
  EXPECT_EQ(subpanel, 0);
}

// Panels that show each other end the walk up instead of looping.
TEST_F(SubPanelHeapsTest, ALoopOfInsertionsEnds) {
  SubPanelSetInsertedHeap(H(1), 0x10, H(2));
  SubPanelSetInsertedHeap(H(2), 0x10, H(1));
  const ObjHeap top = SubPanelTopHeap(H(1));
  EXPECT_TRUE(top == H(1) || top == H(2));
}

}  // namespace
