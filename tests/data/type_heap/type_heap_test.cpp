// The type heap and type-ID tables: registering IDs (reusing the highest
// free one, growing a list that then moves), interning once per distinct
// descriptor, type objects and their size limit, collection, records found
// through a stale index, and the faults that end the process.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/obj_class.h"

namespace {

using namespace tdb;
using typeheap::ListCount;
using typeheap::ListEntry;
using typeheap::WordOf;

ObjHeap TH() { return TheTypeHeap(); }
const uInt8 *StoredAt(int32 offset) { return reinterpret_cast<uInt8 *>(*TH()) + offset; }
// A descriptor no other test stores: an I32 named after the tag.
Bytes Unique(const std::string &tag) { return Scalar(0x03).Name(tag).Native(); }
// The VI's current type list and its list of type lists.
int32 CurrentList(VI *vi) { return WordOf(TH(), FindInstrTypeRec(vi, true) + typeheap::kRecTypeList); }
int32 ListOfLists(VI *vi) { return WordOf(TH(), FindInstrTypeRec(vi, true) + typeheap::kRecTypeListList); }

TEST_F(TypeHeapTest, RegistrationReusesTheHighestFreeIDThenAppends) {
  TestVI vi;
  std::vector<int32> offsets;
  for (int i = 1; i <= 7; ++i) {
    const Bytes td = Unique("reuse" + std::to_string(i));
    ASSERT_EQ(NewTypeIDForTD(vi.fp(), td.data()), i);
    offsets.push_back(TypeIDToTDOffset(vi.fp(), i, 0));
  }
  ClearTypeID(vi.fp(), 2);
  ClearTypeID(vi.fp(), 5);
  EXPECT_EQ(FindTypeIDTD(vi.fp(), 5, 0), nullptr);
  TypeID id = 0;
  ASSERT_EQ(RegisterTypeID(vi.vi(), offsets[6], &id), kErrNone);
  EXPECT_EQ(id, 5);
  ASSERT_EQ(RegisterTypeID(vi.vi(), offsets[6], &id), kErrNone);
  EXPECT_EQ(id, 2);
  // A full list of 7 grows to 8.
  ASSERT_EQ(RegisterTypeID(vi.vi(), offsets[0], &id), kErrNone);
  EXPECT_EQ(id, 8);
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), 8, 0), offsets[0]);
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), 9, 0), 0);
}

TEST_F(TypeHeapTest, AListThatMovesWhileGrowingIsFoundAgain) {
  TestVI vi;
  const int32 firstList = CurrentList(vi.vi());
  std::vector<int32> blockers;  // objects after the list keep it from growing in place
  const int32 td = InternTD(Unique("moving").data());
  ASSERT_NE(td, 0);
  TypeID id = 0;
  int registered = 0;
  while (CurrentList(vi.vi()) == firstList && registered < 200) {
    blockers.push_back(NewTypeObject(40));
    ASSERT_EQ(RegisterTypeID(vi.vi(), td, &id), kErrNone);
    EXPECT_EQ(id, ++registered);
  }
  const int32 moved = CurrentList(vi.vi());
  ASSERT_NE(moved, firstList);
  EXPECT_EQ(ListCount(TH(), ListOfLists(vi.vi())), 1);
  EXPECT_EQ(ListEntry(TH(), ListOfLists(vi.vi()), 0), moved);
  for (int i = 1; i <= registered; ++i) EXPECT_EQ(TypeIDToTDOffset(vi.fp(), i, 0), td) << i;
  for (int32 b : blockers) DisposeTypeObject(b);
}

TEST_F(TypeHeapTest, InterningTwiceGivesOneOffset) {
  const Bytes clean = Scalar(0x07).Name("tw").Native();
  ASSERT_EQ(clean.size(), 8u);
  Bytes dirty = clean;
  dirty[7] = 0x5A;  // the pad byte after the even-length name
  Bool32 found = true;
  const int32 first = FindOrAddTD(clean.data(), &found);
  ASSERT_NE(first, 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(FindOrAddTD(dirty.data(), &found), first);
  EXPECT_TRUE(found);
  EXPECT_EQ(Bytes(StoredAt(first), StoredAt(first) + clean.size()), clean);
  EXPECT_EQ(dirty[7], 0x5A);  // the caller's bytes stay as given
}

// The longest free block of the type heap, read from its free list
// (header word 24, each free block's size word then its link).
int32 LargestFreeBlock() {
  int32 largest = 0;
  for (int32 block = WordOf(TH(), 24); block != 0; block = WordOf(TH(), block + 4))
    largest = std::max(largest, WordOf(TH(), block) & ~3);
  return largest;
}

// The descriptor lies inside the type heap, which has no room for its
// copy and moves while the copy is made: the copy must still hold the
// right bytes.
TEST_F(TypeHeapTest, InterningFromInsideTheTypeHeapWhileItGrows) {
  const Bytes td = Enum(0x16, std::vector<std::string>(100, std::string(90, 'g'))).Native();
  const int32 loose = NewTypeObject(int32(td.size()));
  ASSERT_NE(loose, 0);
  std::memcpy(reinterpret_cast<uInt8 *>(*TH()) + loose, td.data(), td.size());
  std::vector<int32> fillers;
  while (LargestFreeBlock() >= int32(td.size()) && fillers.size() < 50)
    fillers.push_back(NewTypeObject(std::min(LargestFreeBlock() - 16, 60000)));
  ASSERT_LT(LargestFreeBlock(), int32(td.size()));
  const int32 sizeBefore = AZGetHandleSize(reinterpret_cast<UHandle>(TH()));
  const int32 stored = InternTD(StoredAt(loose));
  ASSERT_NE(stored, 0);
  EXPECT_GT(AZGetHandleSize(reinterpret_cast<UHandle>(TH())), sizeBefore);
  EXPECT_NE(stored, loose);
  EXPECT_EQ(Bytes(StoredAt(stored), StoredAt(stored) + td.size()), td);
  EXPECT_EQ(InternTD(td.data()), stored);
  DisposeTypeObject(loose);
  for (int32 f : fillers) DisposeTypeObject(f);
}

TEST_F(TypeHeapTest, SetTypeIDTypeObjectDisposesADuplicate) {
  TestVI vi;
  const Bytes td = Unique("duplicate");
  const TypeID id = NewTypeIDForTD(vi.fp(), Scalar(0x0A).Native().data());
  ASSERT_NE(id, 0);
  const int32 stored = InternTD(td.data());
  const int32 object = NewTypeObject(int32(td.size()));
  ASSERT_NE(object, 0);
  std::memcpy(reinterpret_cast<uInt8 *>(*TH()) + object, td.data(), td.size());
  ASSERT_EQ(SetTypeIDTypeObject(vi.fp(), id, object), kErrNone);
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), id, 0), stored);
  EXPECT_FALSE(ObjHeapIsObject(TH(), object));
  // Null frees the ID.
  ASSERT_EQ(SetTypeIDTD(vi.fp(), id, nullptr), kErrNone);
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), id, 0), 0);
}

TEST_F(TypeHeapTest, TypeObjectsHoldAtMost65535Bytes) {
  const int32 largest = NewTypeObject(65535);
  ASSERT_NE(largest, 0);
  EXPECT_GE(GetObjSize(TH(), largest), 65535);
  EXPECT_TRUE(ObjIsKindOf(TH(), largest, typeheap::kClassTypeDescriptor));
  DisposeTypeObject(largest);
  const std::string out = CaptureDebugOutput([] { EXPECT_EQ(NewTypeObject(65536), 0); });
  EXPECT_NE(out.find("NewTypeObject: type object too large"), std::string::npos);
  EXPECT_EQ(NewTypeObject(-1), 0);
}

TEST_F(TypeHeapTest, CollectionFreesWhatNoListNames) {
  TestVI vi;
  const TypeID kept = NewTypeIDForTD(vi.fp(), Unique("kept").data());
  const TypeID cleared = NewTypeIDForTD(vi.fp(), Unique("cleared").data());
  const int32 keptTD = TypeIDToTDOffset(vi.fp(), kept, 0);
  const int32 clearedTD = TypeIDToTDOffset(vi.fp(), cleared, 0);
  const int32 orphan = NewTypeObject(12);  // never in the type list
  ClearTypeID(vi.fp(), cleared);

  // Under a reservation nothing happens but the message.
  ASSERT_EQ(ObjScratchReserve(TH(), 5), 1);
  std::string out = CaptureDebugOutput(CollectTypeHeapGarbage);
  EXPECT_NE(out.find("Not a good time to collect garbage from type heap."), std::string::npos);
  EXPECT_TRUE(ObjHeapIsObject(TH(), clearedTD));
  EXPECT_TRUE(ObjHeapIsObject(TH(), orphan));
  ASSERT_EQ(ObjScratchRelease(TH(), 5), 1);

  out = CaptureDebugOutput(CollectTypeHeapGarbage);
  EXPECT_EQ(out.find("Type Heap out of order"), std::string::npos);
  EXPECT_FALSE(ObjHeapIsObject(TH(), clearedTD));
  EXPECT_FALSE(ObjHeapIsObject(TH(), orphan));
  EXPECT_TRUE(ObjHeapIsObject(TH(), keptTD));
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), kept, 0), keptTD);
  Bool32 found = true;
  const int32 again = FindOrAddTD(Unique("cleared").data(), &found);
  EXPECT_FALSE(found);
  EXPECT_NE(again, 0);
  // The list stays sorted and free of zeros; entry 0 is the void descriptor.
  const int32 list = WordOf(TH(), (*TH())->root + kHdrExtTypeList);
  const TypeDesc *voidTD = StoredAt(ListEntry(TH(), list, 0));
  EXPECT_EQ(TDCode(voidTD), TypeCode::Void);
  for (int32 i = 0; i < ListCount(TH(), list); ++i) EXPECT_NE(ListEntry(TH(), list, i), 0) << i;
}

TEST_F(TypeHeapTest, CollectionKeepsTheVoidDescriptorWithoutVIs) {
  CollectTypeHeapGarbage();
  const int32 list = WordOf(TH(), (*TH())->root + kHdrExtTypeList);
  ASSERT_GE(ListCount(TH(), list), 1);
  const TypeDesc *voidTD = StoredAt(ListEntry(TH(), list, 0));
  EXPECT_EQ(Bytes(voidTD, voidTD + TDSize(voidTD)), Bytes(BuiltinTD(0), BuiltinTD(0) + TDSize(BuiltinTD(0))));
  // Transferring ID 0 names the void descriptor.
  TestVI vi;
  const TypeID id = TypeIDTransfer(vi.fp(), vi.fp(), 0);
  ASSERT_NE(id, 0);
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), id, 0), ListEntry(TH(), list, 0));
}

TEST_F(TypeHeapTest, AStaleCachedIndexReadsAsNoRecord) {
  TestVI a, b;
  const TypeID id = NewTypeIDForTD(a.fp(), Unique("stale").data());
  ASSERT_NE(id, 0);
  const int32 own = a.vi()->typeRecordIndex;
  a.vi()->typeRecordIndex = b.vi()->typeRecordIndex;
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(FindInstrTypeRec(a.vi(), true), 0); });
  EXPECT_NE(out.find("Error: FindInstrTypeRec: cached idx invalid"), std::string::npos);
  EXPECT_NE(FindInstrTypeRec(a.vi(), false), 0);
  (void)CaptureDebugOutput([&] { EXPECT_EQ(FindTypeIDEntry(a.fp(), id, 0), nullptr); });
  TypeID unused = 0;
  out = CaptureDebugOutput([&] { EXPECT_EQ(RegisterTypeID(a.vi(), 4, &unused), kErrGeneric); });
  EXPECT_NE(out.find("Error: RegisterTypeID: could not find instrTypeRec"), std::string::npos);
  a.vi()->typeRecordIndex = 99;
  EXPECT_FALSE(HasInstrTypeRec(a.vi()));
  a.vi()->typeRecordIndex = own;
  EXPECT_EQ(FindTypeIDEntry(a.fp(), id, 0) != nullptr, true);
}

TEST_F(TypeHeapTest, RecordsAreRenumberedWhenOneGoes) {
  auto first = std::make_unique<TestVI>();
  TestVI second;
  const int32 index = second.vi()->typeRecordIndex;
  ASSERT_GT(index, 0);
  ASSERT_EQ(DisposeInstrTypeRec(first->vi()), kErrNone);
  EXPECT_EQ(second.vi()->typeRecordIndex, index - 1);
  EXPECT_TRUE(HasInstrTypeRec(second.vi()));
  EXPECT_EQ(DisposeInstrTypeRec(first->vi()), kErrGeneric);
  first.reset();
}

TEST_F(TypeHeapTest, BackupDepths) {
  TestVI vi;
  const TypeID id = NewTypeIDForTD(vi.fp(), Scalar(0x03).Native().data());
  EXPECT_NE(FindTypeIDEntry(vi.fp(), id, 0), nullptr);
  EXPECT_EQ(FindTypeIDEntry(vi.fp(), id, 1), nullptr);   // a single list
  EXPECT_EQ(FindTypeIDEntry(vi.fp(), id, -1), nullptr);  // past the newest
  for (int32 depth : {2147483646, 2147483647, -2147483647})
    EXPECT_EXIT((void)FindTypeIDEntry(vi.fp(), id, depth), testing::ExitedWithCode(1),
                "special tllBkUpDepth encodings no longer supported");
}

TEST_F(TypeHeapTest, ABadTypeIDEndsTheProcess) {
  TestVI vi;
  const TypeID id = NewTypeIDForTD(vi.fp(), Scalar(0x03).Native().data());
  const TypeID freed = NewTypeIDForTD(vi.fp(), Scalar(0x04).Native().data());
  ClearTypeID(vi.fp(), freed);
  TypeDesc *td = nullptr;
  EXPECT_EQ(*TypeIDToTD(&td, vi.fp(), id), StoredAt(TypeIDToTDOffset(vi.fp(), id, 0)));
  for (TypeID bad : {0, -1, freed, freed + 1})
    EXPECT_EXIT((void)TypeIDToTD(&td, vi.fp(), bad), testing::ExitedWithCode(1),
                "The type ID is bad.  Check the calling function.")
        << bad;
  EXPECT_EXIT(ClearTypeID(vi.fp(), freed), testing::ExitedWithCode(1), "ClearTypeID");
  // A heap that is no front-panel heap.
  EXPECT_EXIT((void)FindTypeIDEntry(TH(), id, 0), testing::ExitedWithCode(1), "DAbort");
}

// Starting the type manager while it is up keeps its heap: a second heap
// would orphan the first, with every type stored in it, and leave it
// among the live heaps.
TEST_F(TypeHeapTest, StartingTheTypeManagerAgainKeepsItsHeap) {
  TestVI vi;
  const TypeID id = NewTypeIDForTD(vi.fp(), Unique("again").data());
  const ObjHeap heap = TH();
  ASSERT_EQ(InitTypeManager(), kErrNone);
  EXPECT_EQ(TH(), heap);
  EXPECT_NE(FindTypeIDTD(vi.fp(), id, 0), nullptr);
}

}  // namespace
