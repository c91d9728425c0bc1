// The tags stores of a VI: its own tag list and the registry of its panel
// objects' tags, read from its file, followed as objects are copied and
// disposed, and freed with the VI.
#include <new>

#include "zr/editor.h"
#include "zr/memory.h"
#include "zr/streams.h"
#include "zr/vi.h"
#include "zr/vi_tags.h"

namespace {
VITagsRecord gRecord;

// Reads the resource of the file with a reader of its bytes, stored by an
// engine of version: 0 without the resource, else read's result.
template <typename Read>
MgErr ReadTagResource(ResRefnum file, uInt32 type, int32 id, uInt32 version, Read read) {
  UHandle stored = nullptr;
  const MgErr err = RGet(file, type, id, &stored);
  if (err == kErrNoSuchRes) return kErrNone;
  if (err) return err;
  MemInputBuf source(*stored, AZGetHandleSize(stored));
  ZRDataReader reader(&source, version, 0, &kBigEndianizer);
  const MgErr result = read(&reader);
  (void)RRelease(stored);
  return result;
}

template <typename T>
T *MadeOnDemand(T **slot) {
  if (!*slot) *slot = new (std::nothrow) T;
  return *slot;
}
}  // namespace

void VITagsDropObject(VI *vi, ObjHeap heap, int32 object) {
  if (vi) ObjTagsRemoveObject(vi->objTags, heap, object);
}

void VITagsCopyObject(VI *vi, ObjHeap heap, int32 object, ObjHeap destHeap, int32 copy) {
  // A copy that finds no memory for its tags is still a copy: they are
  // what may be lost.
  if (vi) (void)ObjTagsCopyObject(vi->objTags, heap, object, destHeap, copy);
}

MgErr VITagListReadResource(VITagList *list, ResRefnum file, int32 id, uInt32 version) {
  return ReadTagResource(file, FourCharTag("VITS"), id, version,
                         [list](ZRDataReader *reader) { return VITagListRead(list, reader, kVITagLoadedFlags); });
}

MgErr VITagsReadFromFile(VI *vi, ResRefnum file, int32 id) {
  // The list is made only for a VI that has tags stored.
  return ReadTagResource(file, FourCharTag("VITS"), id, vi->fileVersion, [vi](ZRDataReader *reader) {
    VITagList *tags = MadeOnDemand(&vi->tags);
    return tags ? VITagListRead(tags, reader, kVITagLoadedFlags) : kErrMemFull;
  });
}

MgErr VITagsReadPanelTags(ObjHeap heap, ResRefnum file, int32 id) {
  VI *vi = ObjHeapOwnerVI(heap);
  if (!vi || (*heap)->kind != kObjHeapFrontPanel) return kErrNone;
  return ReadTagResource(file, FourCharTag("FPTS"), id, vi->fileVersion, [vi, heap](ZRDataReader *reader) {
    ObjTags *registry = MadeOnDemand(&vi->objTags);
    return registry ? ObjTagsRead(registry, heap, reader, kVITagLoadedFlags) : kErrMemFull;
  });
}

void VITagsDropHeap(VI *vi, ObjHeap heap) {
  if (!vi || !heap) return;
  ObjTagsRemoveHeap(vi->objTags, heap);
  ++gRecord.heapDrops;
  gRecord.lastHeap = heap;
}

void VITagsDisposeStore(VI *vi) {
  if (!vi) return;
  delete vi->objTags;
  vi->objTags = nullptr;
  delete vi->tags;
  vi->tags = nullptr;
  ++gRecord.storesDisposed;
  gRecord.lastStoreOwner = vi;
}

VITagsRecord RecordedVITags(void) { return gRecord; }
void ResetRecordedVITags(void) { gRecord = {}; }
