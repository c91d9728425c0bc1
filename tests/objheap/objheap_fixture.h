// Shared set-up of the object-heap tests: the manager core once per
// program, fork-only death tests, heaps disposed at the end of each test,
// and a reading of a live heap written from its layout (header words,
// blocks of size word, scratch word and class id, a free list linked
// through word 4), independent of the heap code, with the rules every
// heap the engine builds must keep.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/objheap.h"

namespace heaptest {

inline uInt32 Word(ObjHeap heap, int32 offset) {
  uInt32 w;
  memcpy(&w, reinterpret_cast<uInt8 *>(*heap) + offset, 4);
  return w;
}
inline void SetWord(ObjHeap heap, int32 offset, uInt32 value) {
  memcpy(reinterpret_cast<uInt8 *>(*heap) + offset, &value, 4);
}
inline uInt8 *At(ObjHeap heap, int32 offset) { return reinterpret_cast<uInt8 *>(*heap) + offset; }
inline int32 HandleSize(ObjHeap heap) { return AZGetHandleSize(reinterpret_cast<UHandle>(heap)); }
// The size word of an object's block.
inline uInt32 SizeWordOf(ObjHeap heap, int32 object) { return Word(heap, object - 12); }

struct Block {
  int32 offset;
  int32 length;
  bool free;
};

// The heap's blocks from offset 56, stopping at a length below 4.
inline std::vector<Block> Blocks(ObjHeap heap) {
  std::vector<Block> blocks;
  const int32 end = int32(Word(heap, 32)) + 1;
  for (int32 offset = 56; offset < end;) {
    const uInt32 w = Word(heap, offset);
    const int32 length = int32(w & ~3u);
    blocks.push_back({offset, length, (w & 1) != 0});
    if (length < 4) break;
    offset += length;
  }
  return blocks;
}

inline std::vector<int32> FreeList(ObjHeap heap) {
  std::vector<int32> list;
  for (int32 e = int32(Word(heap, 24)); e != 0 && list.size() < 100000; e = int32(Word(heap, e + 4)))
    list.push_back(e);
  return list;
}

// The rules of a heap at rest: header words, a block chain that ends
// exactly at the handle's end, used blocks of at least 12 bytes with bit 0
// clear, a free list that ascends over free blocks of 8 bytes or more, no
// two free blocks touching or a sliver apart unless the heap defers frees,
// every free block but a sliver listed, and the updating mark clear.
inline testing::AssertionResult HeapIsSound(ObjHeap heap) {
  const int32 size = HandleSize(heap);
  if (Word(heap, 16) != 56 || Word(heap, 20) != 56) return testing::AssertionFailure() << "first words";
  if (int32(Word(heap, 32)) != size - 1) return testing::AssertionFailure() << "last " << Word(heap, 32) << " size " << size;
  if (Word(heap, 0) & 0x2000) return testing::AssertionFailure() << "updating mark left set";
  const bool deferring = (Word(heap, 0) & 0x100) != 0;
  std::vector<int32> expectedList;
  int32 end = 56;
  const Block *previousFree = nullptr;
  const std::vector<Block> blocks = Blocks(heap);
  for (const Block &b : blocks) {
    if (b.length < 4 || b.length % 4) return testing::AssertionFailure() << "block " << b.offset << " length " << b.length;
    if (!b.free && b.length < 12) return testing::AssertionFailure() << "used block " << b.offset << " too short";
    if (b.free && (Word(heap, b.offset) & 2)) return testing::AssertionFailure() << "free block " << b.offset << " bit 1";
    if (b.free && b.length > 4) expectedList.push_back(b.offset);
    if (b.free && !deferring && previousFree && b.offset - (previousFree->offset + previousFree->length) <= 4)
      return testing::AssertionFailure() << "free blocks " << previousFree->offset << " and " << b.offset << " unmerged";
    if (b.free && b.length > 4) previousFree = &b;
    end = b.offset + b.length;
  }
  if (end != size) return testing::AssertionFailure() << "chain ends at " << end << " not " << size;
  const std::vector<int32> list = FreeList(heap);
  if (!deferring && list != expectedList) {
    std::string text;
    for (int32 e : list) text += " " + std::to_string(e);
    text += " / expected";
    for (int32 e : expectedList) text += " " + std::to_string(e);
    return testing::AssertionFailure() << "free list" << text;
  }
  return testing::AssertionSuccess();
}

}  // namespace heaptest

class ObjHeapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
  void TearDown() override {
    for (ObjHeap heap : heaps_) EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
  }
  // A heap disposed when the test ends.
  ObjHeap MakeHeap(int32 size, uInt32 kind = kObjHeapPrint, int32 rootSize = 0, int32 rootClass = 0) {
    ObjHeap heap = NewObjHeap(size, kind, rootSize, rootClass);
    EXPECT_NE(heap, nullptr);
    if (heap) heaps_.push_back(heap);
    return heap;
  }
  // A heap whose blocks span exactly blocks bytes (at least 24), all free.
  ObjHeap HeapWithBlockRoom(int32 blocks) { return MakeHeap(blocks - 24); }
  // Takes over a heap the test made otherwise (a loaded image).
  void Adopt(ObjHeap heap) { heaps_.push_back(heap); }
  void Forget(ObjHeap heap) { std::erase(heaps_, heap); }

 private:
  std::vector<ObjHeap> heaps_;
};
