// The tags store of VIs. VIs keep no tags yet, so an object has none to
// drop or to copy, and stored tags are only read.
#include "zr/editor.h"

void VITagsDropObject(VI * /*vi*/, ObjHeap /*heap*/, int32 /*object*/) {}

void VITagsCopyObject(VI * /*vi*/, ObjHeap /*heap*/, int32 /*object*/, ObjHeap /*destHeap*/, int32 /*copy*/) {}

MgErr VITagsReadFromFile(VI * /*vi*/, ResRefnum file, int32 id) {
  UHandle tags = nullptr;
  const MgErr err = RGet(file, FourCharTag("VITS"), id, &tags);
  if (err == kErrNoSuchRes) return kErrNone;
  if (err == kErrNone) (void)RRelease(tags);
  return err;
}
