// Building links from a link-info block: the owner's public, one link
// reference per entry, each linked item loaded when no public of it
// exists yet, and the references bound and patched.
//
// The block comes from a file or a peer. It is checked whole before
// anything is made, and a section whose public is not of the owner's
// class is refused: the class decides what the linker writes into the
// owner at each offset, so a VI record must never be taken for a data
// space. A malformed block, or a public that exists already, ends the read
// with status 0 and an internal warning naming the failure; the loader
// then fails the VI. A read that ends early leaves no slot of a data space
// holding what its default data stored there: every slot the block names
// that no bound reference holds is cleared, and the references made so
// far mark the owner's VI bad.
#include <cstring>
#include <vector>

#include "objheap/heap/objheap_internal.h"
#include "zr/editor.h"
#include "zr/link_info.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {
enum : int32 { kStatusFailed = 0, kStatusPresent = 1, kStatusLoaded = 2, kStatusStop = 5, kStatusGoOn = 6 };

bool OffsetPresent(const LinkRef *ref, int32 offset) {
  for (int32 i = 0; i < LinkRefOffsetCount(ref); ++i)
    if (LinkRefOffsetAt(ref, i) == offset) return true;
  return false;
}

// A second entry of a name and class: its offsets join the first's, and
// those are patched at once when the first is bound.
void MergeDuplicate(LinkRef *ref, const LinkInfoEntry &entry) {
  OneButtonAlert("Purging redundant reference", "OK");
  for (uInt32 i = 0; i < entry.offsetCount; ++i) {
    const int32 offset = LinkInfoEntryOffset(entry, i);
    if (OffsetPresent(ref, offset)) continue;
    const int32 index = InsertOffset(ref, offset);
    if (index >= 0 && ref->target) ref->Patch(ref->target, index);
  }
}

// A new reference for the entry: 0 with *ref, or the failure.
MgErr NewReference(LinkObj *pub, const LinkInfoEntry &entry, LinkRef **ref) {
  std::vector<int32> offsets(entry.offsetCount);
  for (uInt32 i = 0; i < entry.offsetCount; ++i) offsets[i] = LinkInfoEntryOffset(entry, i);
  UPtr qualifier = nullptr;
  Path path = nullptr;
  MgErr err = LinkInfoEntryQualifier(entry, &qualifier);
  if (err == kErrNone) err = LinkInfoEntryPath(entry, &path);
  if (err == kErrNone)
    err = LinkNewRef(pub, entry.linkClass, entry.name, offsets.data(), int32(offsets.size()),
                     reinterpret_cast<const TypeDesc *>(qualifier), path, ref);
  if (qualifier) DSDisposePtr(qualifier);
  (void)FDestroyPath(&path);
  return err;
}

// Binds the new reference to its item's public, loading the item when
// there is none (unless an earlier entry stopped loading): the entry's
// status.
int32 Resolve(LinkRef *ref, const LinkObj *owner, Path ownerPath, int32 loadFlags, bool loading, int32 status) {
  ConstPStr name = ref->name->name;
  LinkObj *target = FindLinkObj(name, ref->linkClass, nullptr);
  if (target) {
    if (ref->path) status = kStatusPresent;
  } else if (loading) {
    status = LinkObjLoad(name, ref->linkClass, ownerPath, ref->path, owner->linkClass, LinkRefQualifier(ref),
                         loadFlags);
    if (status == kStatusPresent || status == kStatusLoaded || status == kStatusGoOn)
      target = FindLinkObj(name, ref->linkClass, nullptr);
  }
  if (target) LinkResolveWaiting(LinkerNameBucket(name), target);
  else ref->UnPatch(kLinkAllOffsets);
  return status;
}

// The public was made (and bound the references waiting for it) before
// its own references existed: its clients are bad when one of those
// references now waits or is bad.
void MarkClientsBad(LinkObj *pub) {
  bool bad = false;
  for (int32 i = 0; i < LinkObjRefCount(pub) && !bad; ++i)
    bad = (LinkObjRefAt(pub, i)->flags & (kLinkUnresolved | kLinkBad)) != 0;
  if (!bad) return;
  for (int32 i = 0; i < LinkObjClientCount(pub); ++i) {
    LinkRef *client = LinkObjClientAt(pub, i);
    client->flags |= kLinkBad;
    if (client->owner) client->owner->flags |= kLinkBad;
  }
}

int32 Fail(const char *what) {
  OH_INTERNAL("%s in AddLinkInfo", what);
  return kStatusFailed;
}

// The offset is patched by a bound reference of the entry's name and class
// that the data space's public holds.
bool HeldByBoundReference(const LinkObj *pub, const LinkInfoEntry &entry, int32 offset) {
  const LinkRef *ref = pub ? LinkFindRef(pub, entry.name, entry.linkClass) : nullptr;
  return ref && ref->target && OffsetPresent(ref, offset);
}

// An aborted read of a data space's links: every slot the block names
// (as far as it reads) is cleared unless a bound reference patched it.
void ClearUnlinkedSlots(UHandle ds, const LinkObj *pub, const uInt8 *bytes, int32 length) {
  if (!ds || !*ds) return;
  LinkInfoReader reader(bytes, length);
  while (reader.AtSection()) {
    LinkInfoSection section;
    if (reader.ReadSection(&section) != kErrNone) return;
    for (uInt32 i = 0; i < section.entryCount; ++i) {
      LinkInfoEntry entry;
      if (reader.ReadEntry(&entry) != kErrNone) return;
      if (entry.linkClass == kLinkPoly) continue;
      for (uInt32 k = 0; k < entry.offsetCount; ++k) {
        const int32 offset = LinkInfoEntryOffset(entry, k);
        if (!objheap::LinkDSSlotValid(ds, offset, entry.linkClass == kLinkDataSpace)) continue;
        if (!HeldByBoundReference(pub, entry, offset)) std::memset(*ds + offset, 0, 4);
      }
    }
    if (reader.ReadSectionEnd() != kErrNone) return;
  }
}

// What an aborted read leaves: the slots cleared, and a public made so far
// marked bad with its VI, which cannot run.
int32 Abort(void *owner, uInt32 ownerClass, LinkObj *pub, const uInt8 *bytes, int32 length, const char *what) {
  if (ownerClass == kLinkDataSpace) ClearUnlinkedSlots(static_cast<UHandle>(owner), pub, bytes, length);
  if (pub) {
    pub->flags |= kLinkBad;
    if (VI *vi = objheap::LinkOwnerVI(pub)) {
      vi->viFlags |= kVIBadSubVI;
      VIRefreshStateDisplay(vi);
    }
  }
  return Fail(what);
}
}  // namespace

int32 AddLinkInfo(void *owner, uInt32 ownerClass, UHandle block, Path ownerPath, int32 loadFlags) {
  const uInt8 *bytes = block ? *block : nullptr;
  const int32 length = bytes ? AZGetHandleSize(block) : 0;
  const char *fault = nullptr;
  if (LinkInfoCheck(bytes, length, &fault) != kErrNone) return Abort(owner, ownerClass, nullptr, bytes, length, fault);
  LinkInfoReader reader(bytes, length);
  int32 status = kStatusPresent;
  while (reader.AtSection()) {
    LinkInfoSection section;
    if (reader.ReadSection(&section) != kErrNone) return Abort(owner, ownerClass, nullptr, bytes, length, reader.Fault());
    if (section.publicClass != ownerClass)
      return Abort(owner, ownerClass, nullptr, bytes, length, "public of another class than its owner");
    LinkObj *pub = nullptr;
    const MgErr made = LinkCreatePublic(owner, section.name, section.publicClass, nullptr, ownerPath, &pub);
    if (made == kErrArg) return Abort(owner, ownerClass, nullptr, bytes, length, "Public already present");
    if (made != kErrNone) return Abort(owner, ownerClass, nullptr, bytes, length, "no memory for the public");
    bool loading = !(loadFlags & kLinkInfoNoLoad);
    for (uInt32 i = 0; i < section.entryCount; ++i) {
      LinkInfoEntry entry;
      if (reader.ReadEntry(&entry) != kErrNone) return Abort(owner, ownerClass, pub, bytes, length, reader.Fault());
      if (entry.linkClass == kLinkPoly) continue;
      if (LinkRef *existing = LinkFindRef(pub, entry.name, entry.linkClass)) {
        MergeDuplicate(existing, entry);
        continue;
      }
      LinkRef *ref = nullptr;
      if (NewReference(pub, entry, &ref) != kErrNone)
        return Abort(owner, ownerClass, pub, bytes, length, "no memory for a reference");
      status = Resolve(ref, pub, ownerPath, loadFlags, loading, status);
      if (status == kStatusStop || status == kStatusGoOn) loading = false;
    }
    if (reader.ReadSectionEnd() != kErrNone) return Abort(owner, ownerClass, pub, bytes, length, reader.Fault());
    MarkClientsBad(pub);
  }
  return status;
}

#undef OH_SOURCE
