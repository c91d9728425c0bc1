// The methods that classes share until a class replaces them: what a slot
// does for a class that has nothing of its own to do there.
#include "objheap/heap/objheap_internal.h"

#define OH_SOURCE "objheap"

namespace objheap {

int32 MethodReturnsZero(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) { return 0; }

int32 MethodReturnsOne(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) { return 1; }

int32 MethodReturns53(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) { return 53; }

int32 MethodReturnsMinusOne(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) { return -1; }

int32 MethodNeverCalled(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  OH_INTERNAL("We should never call this stub function");
  return 0;
}

int32 MethodClearsThirdArgument(ObjHeap, int32, ObjArg result, ObjArg, ObjArg, ObjArg, ObjArg) {
  if (result) *reinterpret_cast<int32 *>(result) = 0;
  return 0;
}

int32 MethodClearsSixthArgument(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg result, ObjArg) {
  if (result) *reinterpret_cast<int32 *>(result) = 0;
  return 0;
}

int32 MethodForwardsToEditSelectionCore(ObjHeap heap, int32 object, ObjArg a1, ObjArg a2, ObjArg, ObjArg, ObjArg) {
  return oEditSelectionCore(heap, object, a1, a2);
}

int32 MethodAbsentSlot(ObjHeap heap, int32 object, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  OH_INTERNAL("method slot called for class %d, which lacks it",
              int32(Word(heap, object - kBlockHeader + kBlockClass)));
  return 0;
}

}  // namespace objheap

#undef OH_SOURCE
