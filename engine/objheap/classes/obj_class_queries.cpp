// Questions about classes: the class of a name, and objects created by
// class name (the class table answers whether a class or an object's class
// descends from another).
#include <cstring>

#include "objheap/heap/objheap_internal.h"

#define OH_SOURCE "objheap"

namespace {
using namespace objheap;
}  // namespace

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
