// Heap-level services: mapped copies made once per reservation, complete
// disposal (the owner VI's tags of the object dropped with it), the
// heap-load guard, and the fatal reports of their misuse.
#include "tests/objheap/objheap_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/editor.h"
#include "zr/vi.h"
#include "zr/vi_tags.h"

namespace {
using namespace heaptest;

using OHeapServicesTest = ObjHeapTest;

// Exercises services that work on whole object heaps: mapped copying, complete disposal, the load
// guard and the fatal checks. The tests build heaps with the fixture, then read and plant words by
// byte offset, so they depend on the block layout: the size word lies 12 bytes before an object,
// with its low bit set when the block is free. Where a test plants a false or borrowed value, it
// puts the word back before asking whether the heap is sound. CountObjects walks the blocks and
// skips the free ones.
int32 CountObjects(ObjHeap heap) {
  int32 n = 0;
  for (const Block &b : Blocks(heap)) n += b.free ? 0 : 1;
  return n;
}

// Both heaps must hold a scratch reservation first, because the copy is remembered there: the
// source object's scratch holds the copy and the copy's holds the original. The second call
// therefore returns the same object and dest still counts one.
TEST_F(OHeapServicesTest, MappedCopyIsMadeOncePerReservation) {
  ObjHeap source = MakeHeap(200);
  ObjHeap dest = MakeHeap(200);
  const int32 a = NewObject(source, 6, 40);
  memcpy(At(source, a), "abcdef", 6);
  ASSERT_EQ(ObjScratchReserve(source, 2), 1);
  ASSERT_EQ(ObjScratchReserve(dest, 2), 1);
  const int32 copy = ObjToObjMapped(source, a, dest);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(ObjToObjMapped(source, a, dest), copy);
  EXPECT_EQ(CountObjects(dest), 1);
  EXPECT_EQ(memcmp(At(dest, copy), "abcdef", 6), 0);
  EXPECT_EQ(GetObjSize(dest, copy), 6);
  EXPECT_EQ(Word(dest, copy - 4), 40u);
  EXPECT_EQ(*ObjGetScratch(source, a), copy);
  EXPECT_EQ(*ObjGetScratch(dest, copy), a);
  EXPECT_EQ(ObjScratchRelease(dest, 2), 1);
  EXPECT_EQ(ObjScratchRelease(source, 2), 1);
}

TEST_F(OHeapServicesTest, DisposeObjectCompletelyFreesIt) {
  ObjHeap heap = MakeHeap(400, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
  const int32 root = (*heap)->root;
  VI owner;  // an owner: its hooks run
  // The owner is kept as a 32-bit word, so reading it back gives &owner only where the address
  // fits in 32 bits.
  SetWord(heap, root + kHdrExtOwnerVI, uInt32(uintptr_t(&owner)));
  EXPECT_EQ(ObjHeapOwnerVI(heap), &owner);
  const int32 a = NewObject(heap, 8, 50);
  owner.objTags = new ObjTags;
  ASSERT_EQ(owner.objTags->entries.Insert(new ObjTagEntry{heap, a, {}}, -1), kErrNone);
  EXPECT_EQ(OHDisposeObject(heap, a), kErrNone);
  EXPECT_EQ(ObjTagsOf(owner.objTags, heap, a), nullptr);
  VITagsDisposeStore(&owner);
  EXPECT_EQ(Word(heap, a - 4), 0u);
  EXPECT_EQ(Word(heap, a - 12) & 1, 1u);
  EXPECT_EQ(CountObjects(heap), 1);
  // The owner is a local, so the heap must drop its address before the test ends.
  SetWord(heap, root + kHdrExtOwnerVI, 0);
  EXPECT_TRUE(HeapIsSound(heap));
}

// The refused second reservation takes nothing: one release frees the guard, and the next release
// is fatal.
TEST_F(OHeapServicesTest, HeapLoadGuardRefusesASecondLoad) {
  EXPECT_EQ(ReserveErrorMethod(nullptr), 0);
  const std::string log = CaptureDebugOutput([] { EXPECT_EQ(ReserveErrorMethod(nullptr), 1); });
  EXPECT_NE(log.find("LoadVIHeap called reentrantly"), std::string::npos) << log;
  ReleaseErrorMethod();
  EXPECT_EXIT(ReleaseErrorMethod(), testing::ExitedWithCode(1),
              "oheapmgr\\([0-9]+\\) : DAbort: called ReleaseErrorMethod when not reserved");
  EXPECT_EQ(ReserveErrorMethod(nullptr), 0);
  ReleaseErrorMethod();
}

TEST_F(OHeapServicesTest, MisuseEndsTheProcess) {
  ObjHeap heap = MakeHeap(200);
  EXPECT_EXIT(OHDisposeObject(heap, 0), testing::ExitedWithCode(1), "DAbort: Disposing null object");
  EXPECT_EXIT((void)ObjToObjMapped(heap, 0, heap), testing::ExitedWithCode(1), "DAbort: ObjToObjMapped: null object");
  const int32 a = NewObject(heap, 8, 1);
  // A size of 8 is less than the 12 bytes of block header alone; the true size is 12 + 8 = 20, put
  // back below.
  SetWord(heap, a - 12, 8);
  EXPECT_EXIT(ClearObj(heap, a), testing::ExitedWithCode(1),
              "objheap\\([0-9]+\\) : DAbort: ClearObj::Heaps block size is invalid");
  SetWord(heap, a - 12, 20);
  // Each EXPECT_EXIT body runs in a child process, so this damage stays in the parent and serves
  // both the allocation and the disposal check.
  SetWord(heap, 24, 8);  // a free-list entry in the header
  EXPECT_EXIT((void)NewObject(heap, 4, 1), testing::ExitedWithCode(1), "DAbort: NewOHBlock heap is insane");
  EXPECT_EXIT(DisposeObject(heap, a), testing::ExitedWithCode(1),
              "DAbort: InsertFreeOHBlock heap appears to be insane");
  SetWord(heap, 24, 76);
  EXPECT_TRUE(HeapIsSound(heap));
}

}  // namespace
