// Fuzzes the check and load step of stored object-heap images (the 'FPHP'
// and 'DTHP' resources of VI files): the input is the image, loaded as the
// loader does, with every object converted through its class (oStandardize).
// An image the check refuses must be left as it was, off the heap list; one
// whose objects the conversion refuses (a count past an object's end) must
// be refused with 74, off the list; one it accepts becomes a live heap that
// the heap code then works on (every object disposed, a few allocated,
// resized and freed) without a crash, a sanitizer report or a leak, and
// that converts back to stored order.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/thread.h"

namespace {

bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    return true;
  }();
  return started;
}

// Objects are never converted towards stored order: only the heap's own
// words are, when the worked heap is checked as an image again.
MgErr NoConversion(ObjHeap, int32, int32) { return kErrNone; }

int32 DisposeEach(ObjHeap heap, int32 object) {
  if (object != (*heap)->root) DisposeObject(heap, object);
  return 0;
}

void WorkOn(ObjHeap heap) {
  if (ObjHeapForEach(heap, DisposeEach) != kErrNone) CheckFailed("a checked heap has a damaged block", "");
  int32 a = NewObject(heap, 40, 6);
  const int32 b = NewObjectByClassName(heap, reinterpret_cast<ConstPStr>("\x04Knob"));
  if (a == 0 || b == 0) CheckFailed("no object in a checked heap", "");
  if (SetObjSize(heap, &a, 300) != kErrNone) CheckFailed("a resize failed", "");
  DisposeObject(heap, b);
  if (StandardizeObjHeap(heap, NoConversion, 1) != kErrNone ||
      ObjHeapCheckImage(reinterpret_cast<const uInt8 *>(*heap), AZGetHandleSize(reinterpret_cast<UHandle>(heap))) !=
          kErrNone)
    CheckFailed("a worked heap does not store as a sound image", "");
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the memory zones did not start", "");
  if (size > 1 << 20) return;
  UHandle h = AZNewHandle(size);
  if (!h) return;
  if (size) memcpy(*h, bytes, size);
  ObjHeap heap = reinterpret_cast<ObjHeap>(h);
  const MgErr err = ObjHeapLoadImage(heap, oStandardize);
  if (err != kErrNone) {
    if (err != kErrBadData) CheckFailed("an image refused with another code", std::to_string(err));
    if (IsObjHeap(heap)) CheckFailed("a refused image joined the heap list", "");
    // Only an image the check passed may have been converted before its
    // objects were refused.
    if (ObjHeapCheckImage(bytes, int32(size)) != kErrNone && size && memcmp(*h, bytes, size) != 0)
      CheckFailed("an image the check refused was changed", "");
    AZDisposeHandle(h);
    return;
  }
  WorkOn(heap);
  if (DisposeObjHeap(heap) != kErrNone) CheckFailed("a loaded heap did not dispose", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
