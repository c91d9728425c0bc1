// ParamList: a list of reference-counted objects in an element array of
// object pointers. The list holds one reference to each non-NULL object
// for as long as the object is in it. The objects' reference calls may
// throw; no exception leaves the list: insertion and removal answer with
// status codes, destruction reports and stops.
#include "zr/debug.h"
#include "zr/lists.h"

namespace {

constexpr ElementOps kObjectSlots{int32(sizeof(void *)), nullptr, nullptr};

void *ObjectAt(const ElementArray *array, int32 index) {
  return *reinterpret_cast<void **>(ElementArraySlot(array, kObjectSlots.size, index));
}

}  // namespace

MgErr ParamListInsert(ElementArray *array, void *object, int32 index, const RefOps &ops, const ListMemory &memory) {
  if (!array) return kErrMemFull;
  const int32 count = ElementArrayCount(array, kObjectSlots.size);
  const int32 position = index > count ? count : index < 1 ? 0 : index;
  if (ElementArrayInsert(array, kObjectSlots, position, &object, memory) != kErrNone) {
    DPrintf("Error in Insert into Param List ");
    return kErrMemFull;
  }
  if (object) {
    try {
      ops.addRef(object);
    } catch (...) {
      // Without its reference the object must not stay in the list.
      ElementArrayErase(array, kObjectSlots.size, position);
      DPrintf("Error in Insert into Param List ");
      return kErrMemFull;
    }
  }
  return kErrNone;
}

MgErr ParamListRemoveAt(ElementArray *array, int32 index, const RefOps &ops) {
  if (!array) return kErrMemFull;
  if (index < 0 || index == kParamListEnd) index = 0;
  if (index >= ElementArrayCount(array, kObjectSlots.size)) return kErrArg;
  if (void *object = ObjectAt(array, index)) {
    try {
      ops.release(object);
    } catch (...) {
      DPrintf("Error in Delete from Param List ");
      return kErrArg;
    }
  }
  ElementArrayErase(array, kObjectSlots.size, index);
  return kErrNone;
}

void *ParamListAt(const ElementArray *array, int32 index) {
  if (index < 0 || index >= ElementArrayCount(array, kObjectSlots.size)) return nullptr;
  return ObjectAt(array, index);
}

void ParamListDispose(ElementArray *array, const RefOps &ops, const ListMemory &memory) {
  if (!array) return;
  const int32 count = ElementArrayCount(array, kObjectSlots.size);
  for (int32 i = 0; i < count; ++i) {
    void *object = ObjectAt(array, i);
    if (!object) continue;
    try {
      ops.release(object);
    } catch (...) {
      // A destructor cannot pass the failure on: it is reported, and the
      // objects after this one keep the reference the list held.
      DInternalWarn("Error in Delete from Param List during destruction, %d of %d elements released", int(i),
                    int(count));
      break;
    }
  }
  ElementArrayFree(array, memory);
}
