// Questions about classes: whether an object's class descends from another
// (the class table answers for classes), the class of a name, and objects
// created by class name.
#include <cstring>

#include "objheap/heap/objheap_internal.h"

#define OH_SOURCE "objheap"

namespace {
using namespace objheap;
}  // namespace

Bool32 ObjIsKindOf(ObjHeap heap, int32 object, int32 ancestorId) {
  if (!heap || object == 0) return false;
  return ClassIsKindOf(int32(Word(heap, object - kBlockHeader + kBlockClass)), ancestorId);
}

int32 ClassIDFromName(ConstPStr name) {
  if (!name) return 0;
  for (int32 id = 0; id < kClassTableSize; ++id) {
    const ObjClass *c = ClassRecord(id);
    if (c && c->info.name[0] == name[0] && memcmp(c->info.name + 1, name + 1, name[0]) == 0) return id;
  }
  return 0;
}

int32 NewObjectByClassName(ObjHeap heap, ConstPStr name) {
  if (!heap) {
    OH_ABORT("NewObjectByClassName: null heap");
    return 0;
  }
  const int32 id = ClassIDFromName(name);
  if (id == 0) return 0;
  return NewObject(heap, ClassRecord(id)->info.size, id);
}

#undef OH_SOURCE
