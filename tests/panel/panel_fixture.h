// Front-panel heaps built in memory for the panel tests: an 'FPHP' heap
// whose root record names a Front Panel, and objects of any class placed
// on it with their owner, part id and part index, added to their owner's
// parts list. Heaps are disposed at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_object.h"

namespace paneltest {

constexpr int32 kListClass = 7;  // "List"

inline void AddPart(ObjHeap heap, int32 grouper, int32 entry) {
  int32 list = PanelRecord<PanelGrouper>(heap, grouper)->parts;
  if (list == 0) list = NewObject(heap, 4, kListClass);
  EXPECT_EQ(ObjListInsert(heap, &list, entry, 0x7FFFFFFF), kErrNone);
  PanelRecord<PanelGrouper>(heap, grouper)->parts = list;
}

// A new object of the class, size bytes long, owned by owner (0: none)
// with the part id and index; a part of a grouper owner is added to its
// parts list.
inline int32 Place(ObjHeap heap, int32 classId, int32 size, int32 owner, int16 partId = 0, int16 partIndex = 0) {
  const int32 object = NewObject(heap, size, classId);
  EXPECT_NE(object, 0);
  PanelPart *p = PanelPartOf(heap, object);
  p->owner = owner;
  p->partId = partId;
  p->partIndex = partIndex;
  if (owner != 0 && ObjIsKindOf(heap, owner, kClassGrouperObject)) AddPart(heap, owner, object);
  return object;
}

// A panel heap of the kind with its root record and Front Panel (the
// caller disposes it).
inline ObjHeap NewPanelHeap(uInt32 kind = kObjHeapFrontPanel) {
  ObjHeap heap = NewObjHeap(1024, kind, kHdrExtSize, kClassObjHeapHdrExtension);
  EXPECT_NE(heap, nullptr);
  const int32 panel = NewObject(heap, sizeof(PanelFrontPanel), kClassFrontPanel);
  EXPECT_NE(panel, 0);
  *PanelRecord<int32>(heap, (*heap)->root + kHdrExtTopObject) = panel;
  return heap;
}

class PanelHeapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void TearDown() override {
    for (ObjHeap heap : heaps_) EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
  }

  ObjHeap MakePanelHeap(uInt32 kind = kObjHeapFrontPanel) {
    heaps_.push_back(NewPanelHeap(kind));
    return heaps_.back();
  }

 private:
  std::vector<ObjHeap> heaps_;
};

}  // namespace paneltest
