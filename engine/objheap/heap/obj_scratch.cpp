// Per-object scratch cells. An operation that needs one word per object
// for the time it runs (copying between heaps, loading, checking types)
// reserves a level; levels nest, and a level reserved again for the same
// reason only counts up.
//
// The heap's reservation stack is an AZ handle {i32 depth, entries}, one
// entry per level: reason in the upper 16 bits, nesting count in the
// lower 16. With no or one level, each object's cell is its block's
// scratch word. From the second level on, that word holds 0 or the
// object's own value stack, an AZ handle {i32 count, values} whose value k
// belongs to level k; values are made on demand and start at 0. When the
// heap drops back to one level, each value stack gives its level-0 value
// back to the block word and is freed.
#include <cstdint>

#include "objheap/heap/objheap_internal.h"
#include "zr/memory.h"

#define OH_SOURCE "objscratch"

namespace {
constexpr int32 kMaxReason = 21;
constexpr int32 kLoadReason = 16;

using namespace objheap;

// Cell stacks: an AZ handle {i32 count, count i32 cells, spare room}.
int32 *Cells(UHandle stack) { return reinterpret_cast<int32 *>(*stack); }
int32 CellCount(UHandle stack) { return Cells(stack)[0]; }
// Makes the stack hold at least n cells, the new ones 0; false when
// memory runs out.
bool ReachCells(UHandle stack, int32 n) {
  const int32 count = CellCount(stack);
  if (n <= count) return true;
  if (AZGetHandleSize(stack) < 4 * (n + 1) && AZSetHSzClr(stack, 4 * (n + 1)) != kErrNone) return false;
  for (int32 i = count; i < n; ++i) Cells(stack)[1 + i] = 0;
  Cells(stack)[0] = n;
  return true;
}
UHandle NewCellStack() { return AZNewHClr(4); }

UHandle ReservationStack(ObjHeap heap) { return (*heap)->scratch; }
int32 Depth(ObjHeap heap) { return ReservationStack(heap) ? CellCount(ReservationStack(heap)) : 0; }
uInt32 &TopEntry(ObjHeap heap) {
  return reinterpret_cast<uInt32 &>(Cells(ReservationStack(heap))[Depth(heap)]);
}
uInt32 Entry(int32 reason, int32 count) { return uInt32(reason) << 16 | uInt32(count); }
int32 ReasonOf(uInt32 entry) { return int32(entry >> 16); }

uInt32 &ScratchWord(ObjHeap heap, int32 object) { return Word(heap, object - kBlockHeader + kBlockScratch); }
UHandle ValueStackOf(ObjHeap heap, int32 object) {
  return reinterpret_cast<UHandle>(uintptr_t(ScratchWord(heap, object)));
}

void ForEachObject(ObjHeap heap, ObjHeapObjectProc fn) {
  if (ObjHeapForEach(heap, fn) != kErrNone) OH_ABORT("corrupt object heap");
}

int32 ClearScratchWord(ObjHeap heap, int32 object) {
  ScratchWord(heap, object) = 0;
  return 0;
}

// The second level opens: each nonzero word moves to level 0 of a new
// value stack.
int32 MoveWordToValueStack(ObjHeap heap, int32 object) {
  const int32 value = int32(ScratchWord(heap, object));
  if (value == 0) return 0;
  UHandle stack = NewCellStack();
  if (!stack || !ReachCells(stack, 1)) {
    OH_ABORT("out of memory");
    AZDisposeHandle(stack);
    return 0;
  }
  Cells(stack)[1] = value;
  ScratchWord(heap, object) = uInt32(uintptr_t(stack));
  return 0;
}

// A level closed: value stacks lose the levels above the heap's depth; at
// one level left, level 0 goes back to the block word.
int32 DropClosedLevels(ObjHeap heap, int32 object) {
  UHandle stack = ValueStackOf(heap, object);
  if (!stack) return 0;
  const int32 depth = Depth(heap);
  if (depth == 1) {
    ScratchWord(heap, object) = uInt32(CellCount(stack) > 0 ? Cells(stack)[1] : 0);
    AZDisposeHandle(stack);
  } else if (CellCount(stack) > depth) {
    Cells(stack)[0] = depth;
  }
  return 0;
}

int32 FreeValueStack(ObjHeap heap, int32 object) {
  ReleaseObjectScratch(heap, object);
  return 0;
}
}  // namespace

namespace objheap {
void InitNewObjectScratch(ObjHeap heap, int32 object) {
  const uInt32 flags = (*heap)->flags;
  int32 value;
  if (flags & kObjHeapScratchSelf)
    value = object;
  else if (flags & kObjHeapScratchComplement)
    value = ~object & ~1;
  else
    return;
  // From the second level on the block word holds the value stack, so the
  // marker goes into the current level's cell.
  if (Depth(heap) >= 2) {
    if (int32 *cell = ObjGetScratch(heap, object)) *cell = value;
  } else {
    ScratchWord(heap, object) = uInt32(value);
  }
}

void ReleaseObjectScratch(ObjHeap heap, int32 object) {
  if (Depth(heap) < 2) return;
  AZDisposeHandle(ValueStackOf(heap, object));
  ScratchWord(heap, object) = 0;
}

void DisposeScratchStacks(ObjHeap heap) {
  if (!ReservationStack(heap)) return;
  ForEachObject(heap, FreeValueStack);
  AZDisposeHandle(ReservationStack(heap));
  (*heap)->scratch = nullptr;
}
}  // namespace objheap

int32 ObjScratchReserve(ObjHeap heap, int32 reason) {
  if (reason < 1 || reason > kMaxReason) {
    OH_ABORT("Reserving scratch for unknown reason");
    return 0;
  }
  if (!ReservationStack(heap)) {
    UHandle stack = NewCellStack();
    if (!stack) {
      OH_ABORT("out of memory");
      return 0;
    }
    (*heap)->scratch = stack;
  }
  const int32 depth = Depth(heap);
  if (depth > 0 && ReasonOf(TopEntry(heap)) == reason) {
    ++TopEntry(heap);
    return 0;
  }
  if (!ReachCells(ReservationStack(heap), depth + 1)) {
    OH_ABORT("out of memory");
    return 0;
  }
  TopEntry(heap) = Entry(reason, 1);
  if (depth == 0) ForEachObject(heap, ClearScratchWord);
  if (depth == 1) ForEachObject(heap, MoveWordToValueStack);
  return 1;
}

int32 ObjScratchRelease(ObjHeap heap, int32 reason) {
  const int32 depth = Depth(heap);
  if (depth == 0) {
    OH_ABORT("Releasing an unreserved scratch field");
    return 0;
  }
  if (ReasonOf(TopEntry(heap)) != reason) {
    OH_ABORT("Releasing a scratch field reserved for something else");
    return 0;
  }
  if ((--TopEntry(heap) & 0xffff) != 0) return 0;
  if (depth == 1) {
    AZDisposeHandle(ReservationStack(heap));
    (*heap)->scratch = nullptr;
    return 1;
  }
  Cells(ReservationStack(heap))[0] = depth - 1;
  ForEachObject(heap, DropClosedLevels);
  return 1;
}

MgErr ObjScratchBeginLoad(ObjHeap heap) {
  // The loader keeps the load ids that the stored image holds in the
  // block words, so nothing is cleared.
  if (ReservationStack(heap)) {
    ObjScratchReserve(heap, kLoadReason);
    return kErrNone;
  }
  // A heap just read may not find room for its reservation: that fails
  // its load, not the engine.
  UHandle stack = NewCellStack();
  if (!stack || !ReachCells(stack, 1)) {
    AZDisposeHandle(stack);
    return kErrMemFull;
  }
  Cells(stack)[1] = int32(Entry(kLoadReason, 1));
  (*heap)->scratch = stack;
  return kErrNone;
}

int32 ObjScratchReason(ObjHeap heap) { return Depth(heap) == 0 ? 0 : ReasonOf(TopEntry(heap)); }

int32 *ObjGetScratch(ObjHeap heap, int32 object) {
  const int32 depth = Depth(heap);
  if (depth < 2) return reinterpret_cast<int32 *>(&ScratchWord(heap, object));
  UHandle stack = ValueStackOf(heap, object);
  if (!stack) {
    stack = NewCellStack();
    if (!stack) {
      OH_ABORT("out of memory");
      return nullptr;
    }
    ScratchWord(heap, object) = uInt32(uintptr_t(stack));
  }
  if (!ReachCells(stack, depth)) {
    OH_ABORT("out of memory");
    return nullptr;
  }
  return &Cells(stack)[depth];
}

#undef OH_SOURCE
