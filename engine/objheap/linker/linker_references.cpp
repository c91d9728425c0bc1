// Link references: made unresolved and waiting in the bucket of their
// name, held by the public of the item whose link info names them, bound
// to a public of their name and class when one appears and returned to
// waiting when it goes.
#include <new>

#include "objheap/heap/objheap_internal.h"
#include "zr/memory.h"

#define OH_SOURCE "linker"

namespace {

// Every offset of a reference, once per data space the owner has: its own
// value and, for a 'VIDS' owner, each clone.
template <class Fn>
void ForEachOwnerValue(LinkRef *ref, Fn fn) {
  fn(nullptr);
  LinkObj *owner = ref->owner;
  if (owner && owner->linkClass == kLinkDataSpace)
    for (int32 i = 0; i < LinkObjCloneCount(owner); ++i) fn(LinkObjCloneAt(owner, i));
}
}  // namespace

MgErr LinkNewRef(LinkObj *owner, uInt32 linkClass, ConstPStr name, const int32 *offsets, int32 count,
                 const TypeDesc *qualifier, Path path, LinkRef **out) {
  if (out) *out = nullptr;
  if (!owner || !gLinkHeap || count < 0 || (count > 0 && !offsets)) return kErrArg;
  int32 bucket = 0;
  LinkerName *record = FindOrCreateLinkerName(name, &bucket);
  if (!record) return kErrMemFull;
  auto *ref = reinterpret_cast<LinkRef *>(AZNewPClr(sizeof(LinkRef)));
  if (!ref) return kErrMemFull;
  ref->owner = owner;
  ref->name = record;
  ++record->count;
  ref->linkClass = linkClass;
  ref->flags = kLinkUnresolved;
  bool failed = !(ref->offsets = objheap::LinkNewList());
  for (int32 i = 0; i < count && !failed; ++i) failed = objheap::LinkListAppend(&ref->offsets, offsets[i]) != kErrNone;
  if (!failed && count == 0 && objheap::LinkIsVIClass(linkClass))
    failed = objheap::LinkListAppend(&ref->offsets, kLinkRelationOnly) != kErrNone;
  if (!failed) ref->qualifier = objheap::LinkCopyQualifier(qualifier, &failed);
  if (!failed) failed = !objheap::LinkSetPath(&ref->path, path);
  objheap::LinkBucket *b = objheap::LinkBucketAt(bucket);
  if (!failed && b->waiting.Insert(ref, -1) != kErrNone) failed = true;
  if (!failed && owner->references.Insert(ref, -1) != kErrNone) {
    (void)b->waiting.RemoveKey(ref);
    failed = true;
  }
  if (failed) {
    objheap::LinkFreeRef(ref);
    return kErrMemFull;
  }
  if (out) *out = ref;
  return kErrNone;
}

LinkRef *LinkFindRef(const LinkObj *pub, ConstPStr name, uInt32 linkClass) {
  if (!pub) return nullptr;
  for (int32 i = 0; i < pub->references.Count(); ++i) {
    LinkRef *ref = *pub->references.At(i);
    if (ref->linkClass == linkClass && PStrCaseCmp(ref->name->name, name ? name : reinterpret_cast<ConstPStr>("")) == 0)
      return ref;
  }
  return nullptr;
}

int32 InsertOffset(LinkRef *ref, int32 offset) {
  if (!ref) return -1;
  const int32 count = LinkRefOffsetCount(ref);
  for (int32 i = 0; i < count; ++i) {
    if (LinkRefOffsetAt(ref, i) != offset) continue;
    if (offset != kLinkRelationOnly) OH_WARN("Bad offset in InsertOffset");
    return i;
  }
  if (objheap::LinkListAppend(&ref->offsets, offset) != kErrNone) return -1;
  return count;
}

void LinkUnbindRef(LinkRef *ref) {
  LinkObj *target = ref ? ref->target : nullptr;
  if (!target) return;
  ForEachOwnerValue(ref, [ref](void *ownerValue) { ref->UnPatch(kLinkAllOffsets, ownerValue); });
  (void)target->clients.RemoveKey(ref);
  ref->target = nullptr;
  ref->flags |= kLinkUnresolved;
  objheap::LinkBucket *b = objheap::LinkBucketAt(LinkerNameBucket(ref->name->name));
  if (b->waiting.Insert(ref, -1) != kErrNone) OH_WARN("\"%p\" lost from its waiting list", ref->name->name);
}

namespace objheap {

void LinkFreeRef(LinkRef *ref) {
  if (ref->offsets) DisposeObject(gLinkHeap, ref->offsets);
  if (ref->qualifier) DisposeObject(gNameHeap, ref->qualifier);
  (void)FDestroyPath(&ref->path);
  ReleaseLinkerName(ref->name);
  AZDisposePtr(reinterpret_cast<UPtr>(ref));
}

}  // namespace objheap

#undef OH_SOURCE
