// Finding parts and owners of panel objects, on heaps built in memory and
// on the damage a stored heap can carry (lists whose count passes their
// end, entries and owners that name no object, owner chains that loop).
#include <cstring>

#include "tests/panel/panel_fixture.h"

namespace {
using namespace paneltest;

using PanelObjectTest = PanelHeapTest;

// A stored Numeric (big-endian, written by hand) converted to machine
// order reads back through the records at the places it was stored.
TEST_F(PanelObjectTest, StoredNumericReadsBackThroughTheRecords) {
  const uInt8 stored[52] = {
      0x00, 0x00, 0x20, 0x08,  // flags: hidden, not a tab stop
      0x00, 0x00, 0x01, 0x2C,  // owner 300
      0x00, 0x10, 0x00, 0x02,  // part id 16, part index 2
      0x00, 0x15, 0xFF, 0xFE,  // delegate 21, resize mode -2
      0x00, 0x0A, 0x00, 0x14,  // bounds top 10, left 20
      0x00, 0x1E, 0x00, 0x28,  // bottom 30, right 40
      0x00, 0x00, 0x00, 0x00,  // parts list
      0x00, 0x00, 0x00, 0x00,  // help strings
      0x01, 0xE0, 0x00, 0x00,  // range flags 0x1E0
      0x00, 0x00, 0x00, 0x05,  // type id 5
      0x00, 0x00, 0x00, 0x00,  // word 40
      0x00, 0x00, 0x01, 0x50,  // data-space offset 336
      0x00, 0x00, 0x00, 0x1A,  // type-map offset 26
  };
  ObjHeap heap = MakePanelHeap();
  const int32 numeric = NewObject(heap, sizeof(stored), kClassNumeric);
  ASSERT_NE(numeric, 0);
  memcpy(PanelRecord<uInt8>(heap, numeric), stored, sizeof(stored));
  ASSERT_EQ(oStandardize(heap, numeric, 0), kErrNone);

  const PanelNumeric *n = PanelRecord<PanelNumeric>(heap, numeric);
  const PanelPart &p = n->ddo.grouper.part;
  EXPECT_EQ(p.flags, kPartHidden | kPartNotTabStop);
  EXPECT_EQ(p.owner, 300);
  EXPECT_EQ(p.partId, kPartLabel);
  EXPECT_EQ(p.partIndex, 2);
  EXPECT_EQ(p.delegatePartId, 21);
  EXPECT_EQ(p.resizeMode, -2);
  EXPECT_EQ(p.bounds.top, 10);
  EXPECT_EQ(p.bounds.left, 20);
  EXPECT_EQ(p.bounds.bottom, 30);
  EXPECT_EQ(p.bounds.right, 40);
  EXPECT_EQ(n->ddo.rangeFlags, 0x1E0);
  EXPECT_EQ(n->ddo.typeId, 5);
  EXPECT_EQ(n->priv.dsOffset, 336);
  EXPECT_EQ(n->priv.tdOffset, 26);
}

TEST_F(PanelObjectTest, FindPartMatchesIdAndIndexThroughDataControllers) {
  ObjHeap heap = MakePanelHeap();
  const int32 panel = PanelFrontPanelOf(heap);
  ASSERT_NE(panel, 0);
  const int32 numeric = Place(heap, kClassNumeric, sizeof(PanelNumeric), panel);
  const int32 label = Place(heap, kClassLabel, sizeof(PanelLabel), numeric, kPartLabel);
  const int32 thumb0 = Place(heap, kClassCosmetic, sizeof(PanelCosmetic), numeric, kPartSlideThumb, 0);
  const int32 thumb1 = Place(heap, kClassCosmetic, sizeof(PanelCosmetic), numeric, kPartSlideThumb, 1);
  // A defined control inside a Type Definition, listed through its controller.
  const int32 typeDef = Place(heap, kClassTypeDefinition, 52, panel);
  const int32 inner = Place(heap, kClassNumeric, sizeof(PanelNumeric), 0, kPartTypeDefControl);
  const int32 dco = Place(heap, kClassFrontPanelDataController, sizeof(PanelFPDCO), typeDef);
  PanelRecord<PanelFPDCO>(heap, dco)->display = inner;

  struct Case {
    int32 object, partId, partIndex, expected;
  };
  const Case cases[] = {
      {numeric, kPartLabel, 0, label},       {numeric, kPartSlideThumb, 1, thumb1},
      {numeric, kPartSlideThumb, 0, thumb0}, {numeric, kPartSlideThumb, 2, 0},
      {numeric, kPartCaption, 0, 0},         {typeDef, kPartTypeDefControl, 0, inner},
      {label, kPartLabel, 0, 0},  // a Label has no parts list
      {0, kPartLabel, 0, 0},      {numeric + 2, kPartLabel, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FindPart(heap, c.object, c.partId, c.partIndex), c.expected) << c.object << " part " << c.partId;
}

TEST_F(PanelObjectTest, DamagedPartsListsFindNothingAndBadEntriesAreSkipped) {
  ObjHeap heap = MakePanelHeap();
  const int32 panel = PanelFrontPanelOf(heap);
  const int32 numeric = Place(heap, kClassNumeric, sizeof(PanelNumeric), panel);
  const int32 label = Place(heap, kClassLabel, sizeof(PanelLabel), numeric, kPartLabel);
  const int32 list = PanelRecord<PanelGrouper>(heap, numeric)->parts;
  int32 *entries = PanelRecord<int32>(heap, list);
  const int32 capacity = (GetObjSize(heap, list) - 4) / 4;
  ASSERT_GE(capacity, 3);
  // Entries that are no objects (inside a block, past the heap) before the label.
  entries[0] = 3;
  entries[1] = label + 4;
  entries[2] = 0x7FFFFFF0;
  entries[3] = label;
  EXPECT_EQ(FindPart(heap, numeric, kPartLabel, 0), label);
  entries[0] = capacity + 1;  // a count past the list's end
  EXPECT_EQ(FindPart(heap, numeric, kPartLabel, 0), 0);
  entries[0] = -1;
  EXPECT_EQ(FindPart(heap, numeric, kPartLabel, 0), 0);
  PanelRecord<PanelGrouper>(heap, numeric)->parts = label;  // not a list of the heap's making: a label
  EXPECT_EQ(FindPart(heap, numeric, kPartLabel, 0), 0);
}

TEST_F(PanelObjectTest, OwnerChainStopsAtTheRootAndRefusesLoopsAndStrayOwners) {
  ObjHeap heap = MakePanelHeap();
  const int32 panel = PanelFrontPanelOf(heap);
  const int32 cluster = Place(heap, kClassCluster, sizeof(PanelCluster), panel);
  const int32 numeric = Place(heap, kClassNumeric, sizeof(PanelNumeric), cluster);
  const int32 label = Place(heap, kClassLabel, sizeof(PanelLabel), numeric, kPartLabel);

  EXPECT_EQ(PanelOwner(heap, label), numeric);
  EXPECT_EQ(PanelOwnerOfKind(heap, label, kClassNumeric), numeric);
  EXPECT_EQ(PanelOwnerOfKind(heap, label, kClassCluster), cluster);   // skips the numeric
  EXPECT_EQ(PanelOwnerOfKind(heap, label, kClassFrontPanel), panel);  // a Front Panel is a Cluster too
  EXPECT_EQ(PanelOwnerOfKind(heap, numeric, kClassNumeric), 0);       // the object itself is not on its chain
  EXPECT_EQ(PanelOwnerOfKind(heap, label, kClassRing), 0);

  PanelPartOf(heap, numeric)->owner = label;  // a loop
  EXPECT_EQ(PanelOwnerOfKind(heap, label, kClassFrontPanel), 0);
  PanelPartOf(heap, numeric)->owner = numeric + 6;  // no object
  EXPECT_EQ(PanelOwner(heap, numeric), 0);
  EXPECT_EQ(PanelOwnerOfKind(heap, label, kClassFrontPanel), 0);
}

TEST_F(PanelObjectTest, FrontPanelIsTheRootRecordsTopObjectOfItsClass) {
  ObjHeap heap = MakePanelHeap();
  const int32 panel = PanelFrontPanelOf(heap);
  EXPECT_EQ(PanelObjClass(heap, panel), kClassFrontPanel);
  int32 &top = *PanelRecord<int32>(heap, (*heap)->root + kHdrExtTopObject);
  const int32 numeric = Place(heap, kClassNumeric, sizeof(PanelNumeric), panel);
  top = numeric;
  EXPECT_EQ(PanelFrontPanelOf(heap), 0);
  top = panel + 8;
  EXPECT_EQ(PanelFrontPanelOf(heap), 0);
  EXPECT_EQ(PanelFrontPanelOf(nullptr), 0);
}

}  // namespace
