// Questions about classes: whether one class descends from another, the
// class of a name, and objects created by class name.
#include <cstring>

#include "objheap/heap/objheap_internal.h"

#define OH_SOURCE "objheap"

namespace {
using namespace objheap;
}  // namespace

Bool32 ClassIsKindOf(int32 classId, int32 ancestorId) {
  if (!ClassRecord(classId) || !ClassRecord(ancestorId)) return false;
  // Every parent names a class and every chain ends at a root (the
  // compiler checks the table's rows).
  for (int32 id = classId; id != -1; id = ClassRecord(id)->info.parent)
    if (id == ancestorId) return true;
  return false;
}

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
