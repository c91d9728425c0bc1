// The blink slot as panels are loaded: a top-level VI's blink list joins
// the slot's count and starts the timer once; heaps of other VIs and
// words that name no list add nothing.
#include <string>

#include "tests/panel/panel_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/panel_blink.h"

namespace {
using namespace paneltest;

class BlinkSlotTest : public PanelLoadTest {
 protected:
  void SetUp() override {
    PanelLoadTest::SetUp();
    ResetBlinkSlot();
  }
  void TearDown() override {
    ResetBlinkSlot();
    PanelLoadTest::TearDown();
  }
  // A blink list of n objects in the heap, the VI's.
  int32 GiveBlinkList(ObjHeap h, int32 n) {
    int32 list = NewObject(h, 4, kListClass);
    for (int32 i = 0; i < n; ++i) EXPECT_EQ(ObjListInsert(h, &list, panel(), 0x7FFFFFFF), kErrNone);
    vi()->blinkList = list;
    return list;
  }
};

TEST_F(BlinkSlotTest, TopLevelPanelsJoinTheCountAndStartTheTimerOnce) {
  EXPECT_EQ(BlinkSlotState().stopPending, 1);
  vi()->kind = kVIKindTopLevel;
  GiveBlinkList(heap(), 3);
  UpdateBlinkTimeRect(heap());
  EXPECT_EQ(BlinkSlotState().count, 3);
  EXPECT_EQ(BlinkSlotState().stopPending, 0);
  EXPECT_EQ(BlinkSlotState().phase, 34);
  EXPECT_EQ(BlinkTimerStarts(), 1);

  vi()->kind = kVIKindTopLevelAlt;
  ObjHeap other = OtherHeap(kObjHeapFrontPanel);
  GiveBlinkList(other, 2);
  UpdateBlinkTimeRect(other);
  EXPECT_EQ(BlinkSlotState().count, 5);
  EXPECT_EQ(BlinkTimerStarts(), 1);  // running already
}

TEST_F(BlinkSlotTest, OtherPanelsAndWordsThatNameNoListAddNothing) {
  struct Case {
    const char *what;
    int16 kind;
    uInt32 heapKind;
    int32 list;  // 0: a list of 2; -1: the panel object; -2: a count past the list
  } cases[] = {
      {"a subVI", kVIKindSubVI, kObjHeapFrontPanel, 0},
      {"a heap of another kind", kVIKindTopLevel, FourCharTag("BKUP"), 0},
      {"a word naming the panel", kVIKindTopLevel, kObjHeapFrontPanel, -1},
      {"a count past the list", kVIKindTopLevel, kObjHeapFrontPanel, -2},
  };
  for (const Case &c : cases) {
    vi()->kind = c.kind;
    ObjHeap h = OtherHeap(c.heapKind);
    const int32 list = GiveBlinkList(h, 2);
    if (c.list == -1) vi()->blinkList = PanelFrontPanelOf(h);
    if (c.list == -2) *PanelRecord<int32>(h, list) = 1000;
    UpdateBlinkTimeRect(h);
    EXPECT_EQ(BlinkSlotState().count, 0) << c.what;
    EXPECT_EQ(BlinkTimerStarts(), 0) << c.what;
  }
  vi()->blinkList = 0;
  UpdateBlinkTimeRect(heap());
  EXPECT_EQ(BlinkSlotState().count, 0);
}

TEST_F(BlinkSlotTest, OnlySlotOneHasATimer) {
  vi()->kind = kVIKindTopLevel;
  StartBlinkTimer(1);  // nothing counted yet: nothing to start
  EXPECT_EQ(BlinkTimerStarts(), 0);
  GiveBlinkList(heap(), 1);
  UpdateBlinkTimeRect(heap());
  const std::string out = CaptureDebugOutput([] { StartBlinkTimer(2); });
  EXPECT_NE(out.find("StartBlinkTimer::speed problem"), std::string::npos) << out;
  EXPECT_EQ(BlinkTimerStarts(), 1);
}

}  // namespace
