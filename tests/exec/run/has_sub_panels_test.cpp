// Whether a panel heap holds a sub-panel control.
#include "tests/objheap/objheap_fixture.h"
#include "zr/codegen_target.h"
#include "zr/panel_object.h"

namespace {
using namespace heaptest;
using HasSubPanelsTest = ObjHeapTest;

TEST_F(HasSubPanelsTest, FoundAmongTheHeapsObjects) {
  const struct {
    std::vector<int32> classes;
    // A yes-or-no answer, not a count: the last case holds two sub-panel controls and still
    // expects 1.
    int32 expected;
  } cases[] = {
      {{}, 0},
      {{1, 2}, 0},
      {{kClassSubPanelControl}, 1},
      {{1, kClassSubPanelControl, 2, kClassSubPanelControl}, 1},
  };
  for (const auto &c : cases) {
    ObjHeap heap = MakeHeap(400, kObjHeapFrontPanel);
    for (int32 classId : c.classes) ASSERT_NE(NewObject(heap, 16, classId), 0);
    EXPECT_EQ(HasSubPanels(heap), c.expected) << c.classes.size() << " objects";
  }
  EXPECT_EQ(HasSubPanels(nullptr), 0);
}

TEST_F(HasSubPanelsTest, AWalkStoppedByADamagedBlockAnswers0) {
  ObjHeap heap = MakeHeap(400, kObjHeapFrontPanel);
  ASSERT_NE(NewObject(heap, 16, 1), 0);
  // The order of creation matters: the damaged block lies between a plain object and the sub-panel
  // control, so the walk meets the damage before the control.
  const int32 damaged = NewObject(heap, 16, 1);
  ASSERT_NE(NewObject(heap, 16, kClassSubPanelControl), 0);
  const uInt32 saved = SizeWordOf(heap, damaged);
  // The size word sits 12 bytes before the object; with 0 there the walk cannot step to the next
  // block.
  SetWord(heap, damaged - 12, 0);
  EXPECT_EQ(HasSubPanels(heap), 0);
  // With the size word back the same heap answers 1, which shows that only the damage hid the
  // control.
  SetWord(heap, damaged - 12, saved);
  EXPECT_EQ(HasSubPanels(heap), 1);
}
}  // namespace
