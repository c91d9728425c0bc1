// References added and removed while the engine runs (copies of panel
// objects, proxy callers, refnum classes bound to libraries): one offset
// at a time, the reference made with its first offset and disposed with
// its last.
#include "objheap/heap/objheap_internal.h"

#define OH_SOURCE "linker"

namespace {
constexpr MgErr kErrRefWaits = 42;

// pub's reference of that name and class: among the target's clients, or
// among the waiting references when there is no target.
LinkRef *ReusableRef(LinkObj *pub, LinkObj *target, ConstPStr name, uInt32 linkClass) {
  LinkerName *record = FindOrCreateLinkerName(name, nullptr);
  if (!record) return nullptr;
  const auto fits = [&](const LinkRef *ref) {
    return ref->name == record && ref->linkClass == linkClass && ref->owner->value == pub->value;
  };
  if (target) {
    for (int32 i = 0; i < target->clients.Count(); ++i)
      if (fits(*target->clients.At(i))) return *target->clients.At(i);
    return nullptr;
  }
  objheap::LinkBucket *b = objheap::LinkBucketAt(LinkerNameBucket(name));
  for (int32 i = 0; b && i < b->waiting.Count(); ++i)
    if (fits(*b->waiting.At(i))) return *b->waiting.At(i);
  return nullptr;
}

int32 OffsetIndex(const LinkRef *ref, int32 offset) {
  for (int32 i = 0; i < LinkRefOffsetCount(ref); ++i)
    if (LinkRefOffsetAt(ref, i) == offset) return i;
  return -1;
}

// Unpatches one offset in the owner's value and its clones.
void UnPatchOffset(LinkRef *ref, int32 index) {
  ref->UnPatch(index);
  LinkObj *owner = ref->owner;
  if (owner->linkClass == kLinkDataSpace)
    for (int32 i = 0; i < LinkObjCloneCount(owner); ++i) ref->UnPatch(index, LinkObjCloneAt(owner, i));
}
}  // namespace

MgErr LinkAddRef(LinkObj *pub, int32 offset, ConstPStr name, uInt32 linkClass, const TypeDesc *qualifier,
                 Path ownerPath, Path linkPath) {
  if (!pub) return kErrArg;
  LinkObj *target = FindLinkObj(name, linkClass, nullptr);
  if (!target) {
    (void)LinkObjLoad(name, linkClass, ownerPath, linkPath, pub->linkClass, qualifier, 0);
    target = FindLinkObj(name, linkClass, nullptr);
  }
  LinkRef *ref = ReusableRef(pub, target, name, linkClass);
  if (!ref) {
    if (MgErr err = LinkNewRef(pub, linkClass, name, &offset, 1, qualifier, linkPath, &ref)) return err;
    if (!target) return kErrRefWaits;
    LinkResolveWaiting(LinkerNameBucket(name), target);
    return ref->target ? kErrNone : kErrMemFull;
  }
  const int32 index = InsertOffset(ref, offset);
  if (index < 0) return kErrMemFull;
  if (!target) return kErrRefWaits;
  ref->Patch(target, index);
  return kErrNone;
}

Bool32 LinkRemoveOffset(LinkObj *pub, int32 offset, ConstPStr name, uInt32 linkClass) {
  LinkRef *ref = LinkFindRef(pub, name, linkClass);
  if (!ref) return 0;
  if (offset != kLinkRemoveAll) {
    const int32 index = OffsetIndex(ref, offset);
    if (index < 0) {
      OH_WARN("Offset not found");
      return 0;
    }
    if (LinkRefOffsetCount(ref) > 1) {
      // A VI reference's offsets name no slots: the call stays while the
      // reference does.
      if (ref->target && !objheap::LinkIsVIClass(linkClass)) UnPatchOffset(ref, index);
      objheap::LinkListRemoveAt(ref->offsets, index);
      return 0;
    }
  }
  LinkObj *target = ref->target;
  if (target) LinkUnbindRef(ref);
  (void)objheap::LinkBucketAt(LinkerNameBucket(ref->name->name))->waiting.RemoveKey(ref);
  (void)pub->references.RemoveKey(ref);
  objheap::LinkFreeRef(ref);
  if (target && target->clients.Count() == 0) objheap::LinkDisposeUnusedTarget(target);
  return 1;
}

#undef OH_SOURCE
