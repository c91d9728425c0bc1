// The tags store of VIs. VIs keep no tags yet, so an object has none to
// drop or to copy, and stored tags are only read; dropping a whole panel's
// tags and disposing a VI's store are recorded so that the code that asks
// for them can be checked.
#include "zr/editor.h"

namespace {
VITagsRecord gRecord;
}  // namespace

void VITagsDropObject(VI * /*vi*/, ObjHeap /*heap*/, int32 /*object*/) {}

void VITagsCopyObject(VI * /*vi*/, ObjHeap /*heap*/, int32 /*object*/, ObjHeap /*destHeap*/, int32 /*copy*/) {}

MgErr VITagsReadFromFile(VI * /*vi*/, ResRefnum file, int32 id) {
  UHandle tags = nullptr;
  const MgErr err = RGet(file, FourCharTag("VITS"), id, &tags);
  if (err == kErrNoSuchRes) return kErrNone;
  if (err == kErrNone) (void)RRelease(tags);
  return err;
}
void VITagsDropHeap(VI *vi, ObjHeap heap) {
  if (!vi || !heap) return;
  ++gRecord.heapDrops;
  gRecord.lastHeap = heap;
}

void VITagsDisposeStore(VI *vi) {
  if (!vi) return;
  ++gRecord.storesDisposed;
  gRecord.lastStoreOwner = vi;
}

VITagsRecord RecordedVITags(void) { return gRecord; }
void ResetRecordedVITags(void) { gRecord = {}; }
