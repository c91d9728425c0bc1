// Load and Unload of the panel itself and of decorations: the data space
// bound to the panel and unbound again, picture lists resolved up to a
// failure and released, the annex's state and the wizard data's strings.
#include <string>

#include "tests/panel/panel_load_fixture.h"
#include "zr/panel_core.h"

namespace {
using namespace paneltest;

using DecorationLoadTest = PanelLoadTest;

// Reads a T out of the data space at a byte offset. The copy through memcpy lets the offset be
// unaligned for T; the handle must hold at least offset + sizeof(T) bytes.
template <typename T>
T HeaderField(UHandle ds, int32 offset) {
  T v;
  std::memcpy(&v, *ds + offset, sizeof v);
  return v;
}

TEST_F(DecorationLoadTest, ThePanelBindsTheVIsDataSpaceAndUnbindsItOnUnload) {
  const int32 fp = panel();
  PanelFrontPanel *record = PanelRecord<PanelFrontPanel>(heap(), fp);
  // The load drops bit 0x4000000 from the stored flags and keeps kPartHidden, so both are set here
  // to tell the two apart.
  record->cluster.ddo.grouper.part.flags = 0x4000000 | kPartHidden;
  record->region = reinterpret_cast<UHandle>(0x5151);  // stored: meaningless
  vi()->panelWindow = 7;
  ASSERT_EQ(LoadOne(heap(), fp), kErrNone);
  // The record is looked up again, since a pointer taken before the load would be stale if the
  // load moved the heap's storage.
  record = PanelRecord<PanelFrontPanel>(heap(), fp);
  EXPECT_EQ(record->cluster.ddo.grouper.part.flags, kPartHidden);
  EXPECT_EQ(record->region, nullptr);
  EXPECT_EQ(record->dataSpace, vi()->dataSpace);
  EXPECT_EQ(GetFPHeapDataSpace(heap()), vi()->dataSpace);
  EXPECT_EQ(HeaderField<ObjHeap>(vi()->dataSpace, ZR_DS_PANEL_HEAP), heap());
  EXPECT_EQ(HeaderField<uInt8>(vi()->dataSpace, ZR_DS_PANEL_OPEN), 1);

  ASSERT_EQ(oUnload(heap(), fp), 0);
  EXPECT_EQ(GetFPHeapDataSpace(heap()), nullptr);
  // Unloading only cuts the links between panel and data space: the VI still holds the data space,
  // whose header is read next.
  EXPECT_EQ(PanelRecord<PanelFrontPanel>(heap(), fp)->dataSpace, nullptr);
  EXPECT_EQ(HeaderField<ObjHeap>(vi()->dataSpace, ZR_DS_PANEL_HEAP), nullptr);
  EXPECT_EQ(HeaderField<uInt8>(vi()->dataSpace, ZR_DS_PANEL_OPEN), 0);
}

TEST_F(DecorationLoadTest, PictureListsShowTheStoredCurrentPictureAndReleaseThemAll) {
  struct Case {
    int32 classId, size, entrySize, tagAt;
  };
  // Entries start at byte 40, after the count at 36 and the current index at 38, so both sizes
  // hold three: (52 - 40) / 4 and (100 - 40) / 20. In the larger class the tag lies 8 bytes into
  // its entry.
  const Case cases[] = {{kClassMultiCosmetic, 52, 4, 0}, {kClassBigMultiCosmetic, 100, 20, 8}};
  for (const Case &c : cases) {
    const int32 object = Place(heap(), c.classId, c.size, panel());
    // Three pictures stored, but a count of 9: only what the object holds counts.
    *PanelRecord<int16>(heap(), object + 36) = 9;
    *PanelRecord<int16>(heap(), object + 38) = 1;
    const int32 held = (c.size - 40) / c.entrySize;
    // Tags 100, 101 and 102 have a high half of 0, which the load keeps as it is, so current index
    // 1 must show 101.
    for (int32 i = 0; i < held; ++i) *PanelRecord<int32>(heap(), object + 40 + i * c.entrySize + c.tagAt) = 100 + i;
    ASSERT_EQ(LoadOne(heap(), object), kErrNone) << c.classId;
    EXPECT_EQ(PanelRecord<PanelCosmetic>(heap(), object)->imageTag, 101) << c.classId;
    // A current index past the pictures shows none.
    *PanelRecord<int16>(heap(), object + 38) = int16(held);
    ASSERT_EQ(LoadOne(heap(), object), kErrNone);
    EXPECT_EQ(PanelRecord<PanelCosmetic>(heap(), object)->imageTag, 0) << c.classId;
    // No picture is shown at this point, yet the unload must still clear every tag in the list.
    ASSERT_EQ(oUnload(heap(), object), 0);
    for (int32 i = 0; i < held; ++i) EXPECT_EQ(*PanelRecord<int32>(heap(), object + 40 + i * c.entrySize + c.tagAt), 0);
  }
}

TEST_F(DecorationLoadTest, AnnexStateIsClearedAndItsControlIdKept) {
  const int32 annex = Place(heap(), kClassAnnex, 44, panel(), kPartAnnex);
  PanelRecord<PanelAnnex>(heap(), annex)->state = 5;
  PanelRecord<PanelAnnex>(heap(), annex)->controlId = 12;
  ASSERT_EQ(LoadOne(heap(), annex), kErrNone);
  EXPECT_EQ(PanelRecord<PanelAnnex>(heap(), annex)->state, 0);
  EXPECT_EQ(PanelRecord<PanelAnnex>(heap(), annex)->controlId, 12);
}

TEST_F(DecorationLoadTest, WizardDataReadsItsStringsOnlyWhenItStoredSome) {
  // The stored string is a big-endian 32-bit length, 2, followed by its characters.
  Bytes strings(4, 0);
  PutBig32(strings, 0, 2);
  strings.push_back('h');
  strings.push_back('i');
  GiveFile(RsrcBuilder().Add("STRG", 2, strings));
  const int32 with = Place(heap(), kClassWizardData, 44, panel());
  const int32 without = Place(heap(), kClassWizardData, 44, panel());
  *PanelRecord<int32>(heap(), with + 40) = 1;
  // The current id stays at the load id, 1, which shows that no resource was taken.
  ASSERT_EQ(LoadOne(heap(), without, 1), kErrNone);
  EXPECT_EQ(CurCustomPictId(), 1);
  // Loading with id 1 again makes 2 the next resource id, that of the STRG above.
  ASSERT_EQ(LoadOne(heap(), with, 1), kErrNone);
  UHandle h = *PanelRecord<UHandle>(heap(), with + 40);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(*h) + 4, 2), "hi");
  EXPECT_EQ(oUnload(heap(), with), 0);
  EXPECT_EQ(*PanelRecord<UHandle>(heap(), with + 40), nullptr);
}

}  // namespace
