// The linker's global state: the link heap of offset and clone lists, the
// name heap of qualifier blocks and the 751 buckets of publics and waiting
// references, made once at start-up and torn down after every VI is gone.
#include <cstring>
#include <new>

#include "objheap/heap/objheap_internal.h"
#include "zr/memory.h"

#define OH_SOURCE "linker"

ObjHeap gLinkHeap = nullptr;
// Both heap handles and the bucket table stay null outside the span from InitLinker to
// DisposeLinker. gLinkHeap doubles as the flag that the linker is up.
ObjHeap gNameHeap = nullptr;

namespace {
constexpr int32 kLinkHeapSize = 32766;
constexpr int32 kNameHeapSize = 16382;
constexpr int32 kNameHeapRootSize = 3004;
constexpr int32 kObjListClass = 6;          // "GenericObject"
constexpr int32 kNameRootClass = 8;         // "DataObject"
constexpr int32 kTypeDescriptorClass = 131;  // "TypeDescriptor"

objheap::LinkBucket *gBuckets[kLinkerNameChains];

// Skips empty slots, so it also clears a table that MakeBuckets filled only in part. The buckets
// were built by placement new in AZNewPClr memory, so the destructor runs by hand before the block
// is released.
void DisposeBuckets() {
  for (objheap::LinkBucket *&bucket : gBuckets) {
    if (!bucket) continue;
    bucket->~LinkBucket();
    AZDisposePtr(reinterpret_cast<UPtr>(bucket));
    bucket = nullptr;
  }
}

bool MakeBuckets() {
  for (objheap::LinkBucket *&bucket : gBuckets) {
    void *memory = AZNewPClr(sizeof(objheap::LinkBucket));
    if (!memory) return false;
    // The bucket enters the table before its lists are checked, so DisposeBuckets finds it even
    // when this returns false. The caller has to make that call.
    bucket = new (memory) objheap::LinkBucket();
    if (!bucket->publics.Valid() || !bucket->waiting.Valid()) return false;
  }
  return true;
}

void DisposeHeaps() {
  (void)DisposeObjHeap(gLinkHeap);
  (void)DisposeObjHeap(gNameHeap);
  gLinkHeap = gNameHeap = nullptr;
}
}  // namespace

// Each failure path sets gLinkHeap back to null, otherwise the next call would take a half-made
// linker for a finished one.
MgErr InitLinker(void) {
  if (gLinkHeap) return kErrNone;  // already up
  if (!(gLinkHeap = NewObjHeap(kLinkHeapSize, kObjHeapLinks, 0, 0))) {
    OH_WARN("InitLinker: failed to create gLinkHeap or gNameHeap");
    return kErrMemFull;
  }
  if (!MakeBuckets()) {
    OH_WARN("InitLinker: failed to create gNameArray or gBuckets");
    DisposeBuckets();
    DisposeHeaps();
    return kErrMemFull;
  }
  if (!(gNameHeap = NewObjHeap(kNameHeapSize, kObjHeapNames, kNameHeapRootSize, kNameRootClass))) {
    OH_WARN("InitLinker: failed to create gLinkHeap or gNameHeap");
    DisposeBuckets();
    DisposeHeaps();
    return kErrMemFull;
  }
  return kErrNone;
}

void DisposeLinker(void) {
  if (!gLinkHeap) return;
  // Publics go while buckets and heaps still exist. The count is read afresh on each pass, so the
  // loop ends only because disposing a public takes it out of its bucket.
  for (objheap::LinkBucket *bucket : gBuckets) {
    while (bucket && bucket->publics.Count() > 0) LinkDisposePublic(*bucket->publics.At(0));
  }
  // A separate pass, because the owner of a waiting reference can sit in a later bucket than the
  // reference itself.
  for (objheap::LinkBucket *bucket : gBuckets) {
    while (bucket && bucket->waiting.Count() > 0) {
      // A reference waits only while its owner lives; disposing the owner
      // took it out.
      OH_WARN("DisposeLinker: a reference waits without its public");
      (void)bucket->waiting.RemoveAt(0);
    }
  }
  DisposeBuckets();
  DisposeHeaps();
  SweepLinkerNames();
}

namespace objheap {

LinkBucket *LinkBucketAt(int32 index) {
  return index >= 0 && index < kLinkerNameChains ? gBuckets[index] : nullptr;
}

// A list is a count word followed by its entries, hence the 4 bytes skipped. The result points
// into the heap, so take it again after a list has been resized.
int32 *LinkListEntries(int32 list) { return reinterpret_cast<int32 *>(Bytes(gLinkHeap) + list + 4); }

// Offset 0 stands for no list and counts as empty.
int32 LinkListCount(int32 list) { return list ? int32(Word(gLinkHeap, list)) : 0; }

int32 LinkNewList(void) {
  const int32 list = NewObject(gLinkHeap, 4, kObjListClass);
  if (list) Word(gLinkHeap, list) = 0;
  return list;
}

MgErr LinkListAppend(int32 *list, int32 word) {
  const int32 count = LinkListCount(*list);
  // One count word, the present entries and the new one: with 3 entries, 4 * 5 = 20 bytes, and the
  // new word lands at byte 16.
  const int32 need = 4 * (count + 2);
  if (GetObjSize(gLinkHeap, *list) < need) {
    // The list is passed by address because resizing may change its offset; on an error the count
    // and entries are not touched here.
    if (MgErr err = SetObjSize(gLinkHeap, list, need)) return err;
  }
  LinkListEntries(*list)[count] = word;
  Word(gLinkHeap, *list) = uInt32(count + 1);
  return kErrNone;
}

void LinkListRemoveAt(int32 list, int32 index) {
  const int32 count = LinkListCount(list);
  if (index < 0 || index >= count) return;
  int32 *entries = LinkListEntries(list);
  // Closes the gap: removing index 1 of 5 moves 3 words, 12 bytes. The block keeps its size, so a
  // later append can reuse the room.
  std::memmove(entries + index, entries + index + 1, size_t(count - index - 1) * 4);
  Word(gLinkHeap, list) = uInt32(count - 1);
}

// A result of 0 means either no qualifier or no memory; only failed tells them apart.
int32 LinkCopyQualifier(const TypeDesc *qualifier, bool *failed) {
  *failed = false;
  if (!qualifier) return 0;
  const int32 size = TDSize(qualifier);
  const int32 block = NewObject(gNameHeap, size, kTypeDescriptorClass);
  if (!block) {
    *failed = true;
    return 0;
  }
  std::memcpy(Bytes(gNameHeap) + block, qualifier, size_t(size));
  return block;
}

// Returns false when memory runs out; the new bytes are copied only once the block has the right
// size.
bool LinkReplaceQualifier(int32 *block, const TypeDesc *qualifier) {
  const int32 size = TDSize(qualifier);
  if (!*block) {
    bool failed = false;
    *block = LinkCopyQualifier(qualifier, &failed);
    return !failed;
  }
  if (GetObjSize(gNameHeap, *block) != size && SetObjSize(gNameHeap, block, size) != kErrNone) return false;
  std::memcpy(Bytes(gNameHeap) + *block, qualifier, size_t(size));
  return true;
}

// A null path counts as success and leaves the held one as it was. The held path is made on first
// use and then overwritten in place.
bool LinkSetPath(Path *held, Path path) {
  if (!path) return true;
  if (!*held && !(*held = FEmptyPath(nullptr))) return false;
  return FPathCpy(*held, path) == kErrNone;
}

}  // namespace objheap

int32 LinkRefOffsetCount(const LinkRef *ref) { return ref ? objheap::LinkListCount(ref->offsets) : 0; }

int32 LinkRefOffsetAt(const LinkRef *ref, int32 index) {
  if (index < 0 || index >= LinkRefOffsetCount(ref)) return 0;
  return objheap::LinkListEntries(ref->offsets)[index];
}

// Points straight into the name heap rather than to a copy, so it should not be kept across
// changes to that heap.
const TypeDesc *LinkRefQualifier(const LinkRef *ref) {
  return ref && ref->qualifier ? objheap::Bytes(gNameHeap) + ref->qualifier : nullptr;
}

const TypeDesc *LinkObjQualifier(const LinkObj *pub) {
  return pub && pub->qualifier ? objheap::Bytes(gNameHeap) + pub->qualifier : nullptr;
}

int32 LinkObjCloneCount(const LinkObj *pub) { return pub ? objheap::LinkListCount(pub->cloneList) : 0; }

// Entries are the clone handles that LinkMakeClone stored as 32-bit words, turned back into
// handles here.
UHandle LinkObjCloneAt(const LinkObj *pub, int32 index) {
  if (index < 0 || index >= LinkObjCloneCount(pub)) return nullptr;
  return reinterpret_cast<UHandle>(objheap::LinkListEntries(pub->cloneList)[index]);
}

namespace {
LinkRef *RefAt(const PtrList<LinkRef *> &list, int32 index) {
  return index >= 0 && index < list.Count() ? *list.At(index) : nullptr;
}
}  // namespace

int32 LinkObjRefCount(const LinkObj *pub) { return pub ? pub->references.Count() : 0; }
LinkRef *LinkObjRefAt(const LinkObj *pub, int32 index) { return pub ? RefAt(pub->references, index) : nullptr; }
int32 LinkObjClientCount(const LinkObj *pub) { return pub ? pub->clients.Count() : 0; }
LinkRef *LinkObjClientAt(const LinkObj *pub, int32 index) { return pub ? RefAt(pub->clients, index) : nullptr; }

// Gives 0 for an index out of range and also while the buckets are not made, since LinkBucketAt
// returns null for both.
int32 LinkBucketWaitingCount(int32 bucket) {
  objheap::LinkBucket *b = objheap::LinkBucketAt(bucket);
  return b ? b->waiting.Count() : 0;
}

LinkRef *LinkBucketWaitingAt(int32 bucket, int32 index) {
  objheap::LinkBucket *b = objheap::LinkBucketAt(bucket);
  return b ? RefAt(b->waiting, index) : nullptr;
}

#undef OH_SOURCE
