// The checks panel code makes before it follows an offset read from a
// heap: whether the offset names an object at least so long, and the
// entry count of an object list. Each row names an offset (an object, a
// freed block, an offset inside or past an object, a damaged block) and
// the answers expected, worked out from the blocks' lengths by hand.
#include <vector>

#include "panel/objects/panel_heap_checks.h"
#include "tests/objheap/objheap_fixture.h"

namespace {
using namespace heaptest;
using panelobj::HoldsRecord;
using panelobj::ListCount;

using PanelHeapChecksTest = ObjHeapTest;

void SetListCount(ObjHeap heap, int32 list, int32 count) { SetWord(heap, list, uInt32(count)); }

TEST_F(PanelHeapChecksTest, RecordsAndListsAreTrustedOnlyWhereTheHeapHoldsThem) {
  ObjHeap heap = MakeHeap(400);
  const int32 eight = NewObject(heap, 8, 1);    // 8 bytes: a list of at most one entry
  const int32 freed = NewObject(heap, 12, 1);
  const int32 odd = NewObject(heap, 6, 1);      // 6 bytes, its block padded
  const int32 twenty = NewObject(heap, 20, 1);  // a list of at most four entries
  const int32 empty = NewObject(heap, 0, 1);    // no bytes at all
  const int32 damaged = NewObject(heap, 16, 1);
  ASSERT_TRUE(eight && freed && odd && twenty && empty && damaged);
  DisposeObject(heap, freed);
  SetWord(heap, damaged - 12, SizeWordOf(heap, damaged) | 1);  // marked free behind the heap's back

  SetListCount(heap, eight, 1);
  SetListCount(heap, odd, 0);
  SetListCount(heap, twenty, 4);
  struct Row {
    const char *what;
    int32 object;
    int32 length;
    bool holds;
    int32 listCount;
  };
  const std::vector<Row> rows = {
      {"object exactly as long", eight, 8, true, 1},
      {"object shorter than asked", eight, 9, false, 1},
      {"object asked for nothing", eight, 0, true, 1},
      {"padded object as long", odd, 6, true, 0},
      {"padded object shorter", odd, 7, false, 0},
      {"object of no bytes", empty, 0, true, -1},
      {"object of no bytes asked for 4", empty, 4, false, -1},
      {"longer object", twenty, 20, true, 4},
      {"freed block", freed, 0, false, -1},
      {"block damaged after its making", damaged, 0, false, -1},
      {"inside an object", eight + 4, 0, false, -1},
      {"off a 4-byte boundary", twenty + 2, 0, false, -1},
      {"offset 0", 0, 0, false, -1},
      {"negative offset", -eight, 0, false, -1},
      {"past the heap's end", HandleSize(heap) + 64, 0, false, -1},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(HoldsRecord(heap, r.object, r.length), r.holds) << r.what;
    EXPECT_EQ(ListCount(heap, r.object), r.listCount) << r.what;
  }
  EXPECT_FALSE(HoldsRecord(nullptr, eight, 0));
  EXPECT_EQ(ListCount(nullptr, eight), -1);

  // A count the list's length cannot hold, and a negative one.
  SetListCount(heap, eight, 2);
  EXPECT_EQ(ListCount(heap, eight), -1);
  SetListCount(heap, twenty, 5);
  EXPECT_EQ(ListCount(heap, twenty), -1);
  SetListCount(heap, twenty, -1);
  EXPECT_EQ(ListCount(heap, twenty), -1);
  SetListCount(heap, twenty, 0);
  EXPECT_EQ(ListCount(heap, twenty), 0);
  SetWord(heap, damaged - 12, SizeWordOf(heap, damaged) & ~1u);
}

}  // namespace
