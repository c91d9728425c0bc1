// Walks over a heap's objects: address order, the stop result, the last
// result returned, a function that allocates while the walk runs, and a
// damaged block. Whether an offset is an object: the index's answers
// against a walk kept here, after every step of a sequence of changes, and
// with threads that change heaps and ask about them in turn.
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/objheap/objheap_fixture.h"

namespace {
using namespace heaptest;

using ObjHeapWalkTest = ObjHeapTest;

std::vector<int32> gVisited;

int32 StopAtSecond(ObjHeap, int32 object) {
  gVisited.push_back(object);
  return gVisited.size() == 2 ? kCompactStop : 7;
}
int32 ReturnObject(ObjHeap, int32 object) {
  gVisited.push_back(object);
  return object;
}
// Allocates an object too big for the free list at the first visit, so the
// heap grows (and may move) under the walk.
int32 AllocateAtFirst(ObjHeap heap, int32 object) {
  gVisited.push_back(object);
  if (gVisited.size() == 1) {
    EXPECT_NE(NewObject(heap, 5000, 2), 0);
  }
  return 0;
}

TEST_F(ObjHeapWalkTest, StopResultEndsTheWalkAtOnce) {
  ObjHeap heap = MakeHeap(200);
  for (int i = 0; i < 3; ++i) ASSERT_NE(NewObject(heap, 8, 1), 0);
  gVisited.clear();
  EXPECT_EQ(CompactObjHeap(heap, StopAtSecond), kCompactStop);
  EXPECT_EQ(gVisited.size(), 2u);
}

TEST_F(ObjHeapWalkTest, WalkVisitsUsedBlocksInOrderAndReturnsTheLastResult) {
  ObjHeap heap = MakeHeap(200);
  gVisited.clear();
  EXPECT_EQ(CompactObjHeap(heap, ReturnObject), 0);
  EXPECT_TRUE(gVisited.empty());
  const int32 a = NewObject(heap, 8, 1), b = NewObject(heap, 8, 1), c = NewObject(heap, 8, 1);
  DisposeObject(heap, b);
  EXPECT_EQ(CompactObjHeap(heap, ReturnObject), c);
  EXPECT_EQ(gVisited, (std::vector<int32>{a, c}));
  gVisited.clear();
  EXPECT_EQ(ObjHeapForEach(heap, ReturnObject), kErrNone);
  EXPECT_EQ(gVisited, (std::vector<int32>{a, c}));
}

TEST_F(ObjHeapWalkTest, FunctionMayGrowTheHeapDuringTheWalk) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 8, 1), b = NewObject(heap, 8, 1);
  gVisited.clear();
  EXPECT_EQ(CompactObjHeap(heap, AllocateAtFirst), 0);
  ASSERT_EQ(gVisited.size(), 3u);  // the new object is met too
  EXPECT_EQ(gVisited[0], a);
  EXPECT_EQ(gVisited[1], b);
  EXPECT_EQ(GetObjSize(heap, gVisited[2]), 5000);
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjHeapWalkTest, DamagedBlockEndsTheWalk) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 8, 1);
  const int32 b = NewObject(heap, 8, 1);
  const uInt32 saved = SizeWordOf(heap, b);
  SetWord(heap, b - 12, 0);
  gVisited.clear();
  EXPECT_EQ(ObjHeapForEach(heap, ReturnObject), kErrBadObjHeap);
  EXPECT_EQ(gVisited, std::vector<int32>{a});
  EXPECT_EXIT(CompactObjHeap(heap, ReturnObject), testing::ExitedWithCode(1),
              "objheap\\([0-9]+\\) : DAbort: CompactObjHeap:: heap has insane block");
  EXPECT_EXIT((void)StandardizeObjHeap(
                  heap, [](ObjHeap, int32, int32) -> MgErr { return kErrNone; }, 1),
              testing::ExitedWithCode(1), "DAbort: Heap has insane block size");
  SetWord(heap, b - 12, saved);
}

// The objects a walk from the start meets: every used block's offset + 12,
// up to a block shorter than 4 bytes.
std::vector<int32> ReferenceObjects(ObjHeap heap) {
  std::vector<int32> objects;
  for (const Block &b : Blocks(heap)) {
    if (b.length < 4) break;
    if (!b.free) objects.push_back(b.offset + 12);
  }
  return objects;
}

// Compares the answer for every offset of the heap and a little past it
// with the reference walk's; the question with the length answers the
// same, with GetObjSize's length for an object and the length untouched
// for anything else.
testing::AssertionResult AnswersMatchWalk(ObjHeap heap) {
  const std::vector<int32> objects = ReferenceObjects(heap);
  const int32 end = HandleSize(heap);
  for (int32 offset = -4; offset < end + 16; ++offset) {
    const bool expected = std::find(objects.begin(), objects.end(), offset) != objects.end();
    if (bool(ObjHeapIsObject(heap, offset)) != expected)
      return testing::AssertionFailure() << "offset " << offset << " expected " << expected;
    constexpr int32 kUntouched = -77;
    int32 length = kUntouched;
    if (ObjHeapObjectLength(heap, offset, &length) != expected)
      return testing::AssertionFailure() << "length question at offset " << offset << " expected " << expected;
    const int32 expectedLength = expected ? GetObjSize(heap, offset) : kUntouched;
    if (length != expectedLength)
      return testing::AssertionFailure() << "offset " << offset << " length " << length << " expected "
                                         << expectedLength;
  }
  return testing::AssertionSuccess();
}

int32 gDisposeAtVisit = 0;
// Disposes the first object it visits and allocates one in its place.
int32 DisposeAndAllocate(ObjHeap heap, int32 object) {
  if (gDisposeAtVisit++ == 0) {
    DisposeObject(heap, object);
    EXPECT_NE(NewObject(heap, 30, 3), 0);
  }
  return 0;
}

TEST_F(ObjHeapWalkTest, IsObjectAnswersAsTheWalkThroughEveryChange) {
  ObjHeap heap = MakeHeap(100, kObjHeapFrontPanel, 148, kClassObjHeapHdrExtension);
  std::vector<int32> live;
  EXPECT_TRUE(AnswersMatchWalk(heap));
  // A fixed pseudo-random sequence of allocations, frees and resizes.
  uInt32 seed = 12345;
  const auto next = [&seed](uInt32 n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 120; ++step) {
    const uInt32 what = live.empty() ? 0 : next(4);
    if (what <= 1) {
      const int32 o = NewObject(heap, int32(next(90)), 1);
      ASSERT_NE(o, 0);
      live.push_back(o);
    } else if (what == 2) {
      const size_t i = next(uInt32(live.size()));
      DisposeObject(heap, live[i]);
      live.erase(live.begin() + ptrdiff_t(i));
    } else {
      int32 &o = live[next(uInt32(live.size()))];
      ASSERT_EQ(SetObjSize(heap, &o, int32(next(200))), kErrNone);
    }
    ASSERT_TRUE(AnswersMatchWalk(heap)) << "step " << step;
  }
  ASSERT_TRUE(HeapIsSound(heap));

  // A resize that moves the object down into the free block below it.
  const int32 low = NewObject(heap, 40, 1), mid = NewObject(heap, 8, 1);
  (void)NewObject(heap, 8, 1);
  ASSERT_TRUE(AnswersMatchWalk(heap));
  DisposeObject(heap, low);
  int32 moved = mid;
  ASSERT_EQ(SetObjSize(heap, &moved, 40), kErrNone);
  EXPECT_EQ(moved, low);
  EXPECT_FALSE(ObjHeapIsObject(heap, mid));
  EXPECT_TRUE(AnswersMatchWalk(heap));

  // The walk over the heap, whose function frees and allocates.
  gDisposeAtVisit = 0;
  (void)CompactObjHeap(heap, DisposeAndAllocate);
  EXPECT_TRUE(AnswersMatchWalk(heap));

  // A growth of the heap, then the conversion to the stored order and
  // back, asked about during the conversion.
  const int32 big = NewObject(heap, 20000, 2);
  ASSERT_NE(big, 0);
  EXPECT_TRUE(AnswersMatchWalk(heap));
  static int32 sBig;
  static int32 sAskedTrue;
  sBig = big;
  sAskedTrue = 0;
  const ObjHeapStandardizeProc ask = [](ObjHeap h, int32 object, int32) -> MgErr {
    if (object == sBig && ObjHeapIsObject(h, object)) ++sAskedTrue;
    return kErrNone;
  };
  ASSERT_EQ(StandardizeObjHeap(heap, ask, 1), kErrNone);
  ASSERT_EQ(StandardizeObjHeap(heap, ask, 0), kErrNone);
  EXPECT_EQ(sAskedTrue, 2);
  EXPECT_TRUE(AnswersMatchWalk(heap));
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjHeapWalkTest, IsObjectIsFalseFromAnInsaneBlockOn) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 8, 1), b = NewObject(heap, 8, 1), c = NewObject(heap, 8, 1);
  const uInt32 saved = SizeWordOf(heap, b);
  SetWord(heap, b - 12, 0);  // a block of no length: no walk passes it
  EXPECT_TRUE(ObjHeapIsObject(heap, a));
  EXPECT_FALSE(ObjHeapIsObject(heap, b));
  EXPECT_FALSE(ObjHeapIsObject(heap, c));
  EXPECT_TRUE(AnswersMatchWalk(heap));
  SetWord(heap, b - 12, saved);
  // Damage done after the index was made: the damaged block itself is
  // still refused.
  DisposeObject(heap, NewObject(heap, 8, 1));
  ASSERT_TRUE(ObjHeapIsObject(heap, c));
  SetWord(heap, c - 12, SizeWordOf(heap, c) | 1);
  EXPECT_FALSE(ObjHeapIsObject(heap, c));
  int32 length = 0;
  EXPECT_FALSE(ObjHeapObjectLength(heap, c, &length));
  SetWord(heap, c - 12, SizeWordOf(heap, c) & ~1u);
  EXPECT_TRUE(ObjHeapIsObject(heap, c));
}

// Each thread keeps its own copy of what it learnt of a heap. Threads take
// turns (under one lock) changing a shared heap and asking about every
// offset of it: an answer cached by one thread before another thread's
// change would show here as a wrong answer. Between turns each thread asks,
// without the lock, about a heap nobody changes, and about its own objects
// of that heap, so the lock-free answers are checked while other threads
// change the shared heap.
TEST_F(ObjHeapWalkTest, ThreadsChangingAndAskingGetExactAnswers) {
  ObjHeap shared = MakeHeap(400);
  ObjHeap still = MakeHeap(400);
  std::vector<int32> stillObjects;
  for (int i = 0; i < 12; ++i) stillObjects.push_back(NewObject(still, 8 + 4 * i, 1));
  for (int32 o : stillObjects) ASSERT_NE(o, 0);
  const std::vector<int32> stillWalk = ReferenceObjects(still);

  std::mutex turn;
  std::vector<int32> live;
  constexpr int kThreads = 3, kSteps = 40;
  std::vector<std::string> faults(kThreads);
  const auto work = [&](int t) {
    uInt32 seed = 777u + uInt32(t);
    const auto next = [&seed](uInt32 n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    for (int step = 0; step < kSteps && faults[t].empty(); ++step) {
      {
        const std::lock_guard<std::mutex> hold(turn);
        if (live.empty() || next(3) != 0) {
          const int32 o = NewObject(shared, int32(next(60)), 1);
          if (o) live.push_back(o);
        } else {
          const size_t i = next(uInt32(live.size()));
          DisposeObject(shared, live[i]);
          live.erase(live.begin() + ptrdiff_t(i));
        }
        const testing::AssertionResult match = AnswersMatchWalk(shared);
        if (!match) faults[t] = std::string("shared heap, step ") + std::to_string(step) + ": " + match.message();
        for (int32 o : live) {
          if (!ObjHeapIsObject(shared, o)) faults[t] = "a live object of the shared heap refused";
        }
      }
      for (int32 offset = 0; offset < 400; offset += 4) {
        const bool expected = std::find(stillWalk.begin(), stillWalk.end(), offset) != stillWalk.end();
        if (bool(ObjHeapIsObject(still, offset)) != expected)
          faults[t] = "unchanged heap, offset " + std::to_string(offset);
      }
    }
  };
  ASSERT_TRUE(AnswersMatchWalk(shared));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (std::thread &thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], "") << "thread " << t;
  // The main thread asked before the others changed the heap: its answers
  // follow their changes too.
  EXPECT_TRUE(AnswersMatchWalk(shared));
  EXPECT_TRUE(HeapIsSound(shared));
}

}  // namespace
