// Questions other parts of the engine ask the linker about what is linked
// where: the name linked at an offset, every name of a class reachable
// through references, and switching a VI's reentrancy, which makes or
// drops the clones its callers hold.
#include "objheap/heap/objheap_internal.h"
#include "zr/strings.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {
bool HasOffset(const LinkRef *ref, int32 offset) {
  for (int32 i = 0; i < LinkRefOffsetCount(ref); ++i)
    if (LinkRefOffsetAt(ref, i) == offset) return true;
  return false;
}

// Every client, once in the owner's value and once per clone of a 'VIDS'
// owner.
template <class Fn>
void ForEachClientSlot(LinkObj *pub, Fn fn) {
  for (int32 i = 0; i < pub->clients.Count(); ++i) {
    LinkRef *client = *pub->clients.At(i);
    fn(client, nullptr);
    LinkObj *owner = client->owner;
    if (owner->linkClass == kLinkDataSpace)
      for (int32 k = LinkObjCloneCount(owner) - 1; k >= 0; --k) fn(client, LinkObjCloneAt(owner, k));
  }
}

MgErr Collect(LinkObj *pub, uInt32 itemClass, PtrList<LinkerName *> *names, PtrList<LinkObj *> *seen) {
  if (seen->IndexOfKey(pub) >= 0) return kErrNone;
  if (seen->Insert(pub, -1) != kErrNone) return kErrMemFull;
  for (int32 i = 0; i < pub->references.Count(); ++i) {
    LinkRef *ref = *pub->references.At(i);
    if (ref->linkClass == itemClass && names->IndexOfKey(ref->name) < 0) {
      if (names->Insert(ref->name, -1) != kErrNone) return kErrMemFull;
    }
    if (ref->target) {
      if (MgErr err = Collect(ref->target, itemClass, names, seen)) return err;
    }
  }
  return kErrNone;
}
}  // namespace

Bool32 LinkNameAtOffset(ConstPStr name, uInt32 linkClass, int32 offset, uInt32 refClass, PStr out) {
  out[0] = 0;
  const LinkObj *pub = FindLinkObj(name, linkClass, nullptr);
  for (int32 i = 0; pub && i < pub->references.Count(); ++i) {
    const LinkRef *ref = *pub->references.At(i);
    if (ref->linkClass != refClass || !HasOffset(ref, offset)) continue;
    PStrCpy(out, ref->name->name);
    return 1;
  }
  return 0;
}

MgErr LinkCollectNames(ConstPStr name, uInt32 linkClass, uInt32 itemClass, PtrList<LinkerName *> *names) {
  LinkObj *pub = FindLinkObj(name, linkClass, nullptr);
  if (!pub || !names) return kErrArg;
  PtrList<LinkObj *> seen;
  const MgErr err = seen.Valid() ? Collect(pub, itemClass, names, &seen) : kErrMemFull;
  if (err != kErrNone)
    while (names->Count() > 0) (void)names->RemoveAt(names->Count() - 1);
  return err;
}

void LinkRepatchReentrant(VI *vi, Bool32 reentrant) {
  LinkObj *pub = vi ? LinkDataSpacePublic(vi->dataSpace) : nullptr;
  if (!pub) {
    OH_WARN("no DS known to linker");
    return;
  }
  if (reentrant && LinkObjCloneCount(pub) > 0) {
    OH_WARN("data space already cloned");
    return;
  }
  ForEachClientSlot(pub, [](LinkRef *client, void *ownerValue) { client->UnPatch(kLinkAllOffsets, ownerValue); });
  if (reentrant)
    vi->viFlags |= kVIReentrant;
  else
    vi->viFlags &= ~kVIReentrant;
  ForEachClientSlot(pub,
                    [pub](LinkRef *client, void *ownerValue) { client->Patch(pub, kLinkAllOffsets, ownerValue); });
}

#undef OH_SOURCE
