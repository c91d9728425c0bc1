// Moving publics to a new name: a VI that is renamed takes its publics
// with it. The clients either follow the new name or return to waiting
// under the old one; in the new bucket, references that wait for the new
// name are merged into a client of the same owner or bound.
#include "objheap/heap/objheap_internal.h"
#include "zr/editor.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {
MgErr SetPath(Path *held, Path path) { return objheap::LinkSetPath(held, path) ? kErrNone : kErrMemFull; }

// Gives a holder the record instead of its present one.
void TakeName(LinkerName **holder, LinkerName *record) {
  ++record->count;
  ReleaseLinkerName(*holder);
  *holder = record;
}

// A reference waiting for the new name whose owner already holds a client
// of pub gives that client its offsets and goes.
void MergeWaiting(objheap::LinkBucket *b, LinkObj *pub) {
  for (int32 i = 0; i < b->waiting.Count();) {
    LinkRef *waiting = *b->waiting.At(i);
    LinkRef *client = nullptr;
    for (int32 k = 0; waiting->name == pub->name && k < pub->clients.Count() && !client; ++k) {
      LinkRef *c = *pub->clients.At(k);
      if (c->owner == waiting->owner && c->linkClass == waiting->linkClass) client = c;
    }
    if (!client) {
      ++i;
      continue;
    }
    for (int32 k = 0; k < LinkRefOffsetCount(waiting); ++k) {
      const int32 offset = LinkRefOffsetAt(waiting, k);
      const bool present = [&] {
        for (int32 j = 0; j < LinkRefOffsetCount(client); ++j)
          if (LinkRefOffsetAt(client, j) == offset) return true;
        return false;
      }();
      if (present) continue;
      const int32 index = InsertOffset(client, offset);
      if (index >= 0) client->Patch(pub, index);
    }
    (void)b->waiting.RemoveAt(i);
    (void)waiting->owner->references.RemoveKey(waiting);
    objheap::LinkFreeRef(waiting);
  }
}
}  // namespace

MgErr ChangePublicName(LinkObj *pub, ConstPStr newName, Path newPath, Bool32 rebind) {
  if (!pub || !newName) return kErrArg;
  if (PStrCaseCmp(pub->name->name, newName) == 0) {
    if (PStrCmp(pub->name->name, newName) != 0) (void)SetLinkerName(pub->name, newName);
    return SetPath(&pub->path, newPath);
  }
  int32 newBucket = 0;
  LinkerName *record = FindOrCreateLinkerName(newName, &newBucket);
  if (!record) return kErrMemFull;
  objheap::LinkBucket *to = objheap::LinkBucketAt(newBucket);
  if (to->publics.Insert(pub, -1) != kErrNone) return kErrMemFull;
  LinkerName *old = pub->name;
  for (int32 i = pub->clients.Count() - 1; i >= 0; --i) {
    LinkRef *client = *pub->clients.At(i);
    if (client->name != old) OH_WARN("name offsets don't match in ChangePublicName");
    if (rebind)
      TakeName(&client->name, record);
    else
      LinkUnbindRef(client);
  }
  (void)objheap::LinkBucketAt(LinkerNameBucket(old->name))->publics.RemoveKey(pub);
  TakeName(&pub->name, record);
  if (old->count == 0) UnlinkAndDisposeLinkerName(old);
  // A public moved to a new name keeps the place its item was found: a
  // caller that names another one has mixed two items up.
  MgErr err = kErrNone;
  if (pub->path && newPath && !FPathEqual(pub->path, newPath))
    OH_WARN("ChangePublicName: \"%p\" already has a different path", newName);
  else
    err = SetPath(&pub->path, newPath);
  MergeWaiting(to, pub);
  LinkResolveWaiting(newBucket, pub);
  return err;
}

MgErr LinkRenameVI(VI *vi, ConstPStr newName, Path newPath, Bool32 markModified) {
  if (!vi || !newName) return kErrArg;
  LinkObj *publics[] = {LinkVIPublic(vi), LinkHeapPublic(vi->fpHeap), LinkDataSpacePublic(vi->dataSpace)};
  LinkerName *record = FindOrCreateLinkerName(newName, nullptr);
  if (!record) return kErrMemFull;
  TakeName(&vi->name, record);
  MgErr err = SetPath(&vi->path, newPath);
  // The publics move with the VI's file first, so that each then changes
  // only its name.
  for (LinkObj *pub : publics)
    if (pub && err == kErrNone) err = SetPath(&pub->path, newPath);
  for (LinkObj *pub : publics)
    if (pub && err == kErrNone) err = ChangePublicName(pub, newName, newPath, 1);
  for (UHandle ds = vi->dataSpace; ds && *ds; ds = DSField<UHandle>(*ds, ZR_DS_NEXT_CLONE))
    DSField<Path>(*ds, ZR_DS_PATH) = vi->path;
  if (markModified) (void)MarkVIModified(vi, nullptr, kLinkRenameModified);
  return err;
}

#undef OH_SOURCE
