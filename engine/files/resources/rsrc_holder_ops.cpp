// Operations on one loaded resource, named by its DataHolder: release,
// detach, mark changed, attributes, size and info. Each finds the
// resource's reference entry under the resource lock.
#include "files/resources/rsrc_internal.h"
#include "zr/debug.h"
#include "zr/strings.h"

using namespace rsrc;

// Succeeds only for an unchanged resource, since the bytes are destroyed here and edits held only
// in memory would go with them. The map entry itself stays, without a holder.
MgErr ZRResFile::HolderRelease(DataHolder *d) {
  ThMutexLock lock(ResLock());
  uInt32 type = 0;
  int32 entry = 0;
  const MgErr err = FindRL(d, &type, &entry);
  if (err != kErrNone) {
    DInternalWarn("Releasing a non-resource");
    return err;
  }
  if (LoadI32(MapBytes() + entry + kRefAttrs) & kResChanged) {
    DWarn("!!! Tried to release a changed resource");
    return kErrArg;
  }
  d->DestroyData();
  // A caller may still keep a reference to d. Once it has no owner, the forwarding calls in
  // DataHolder answer kErrNoSuchRes and no longer reach this file.
  d->Disown();
  ResetCache();
  // Stays last, because the map lets the holder go here and d must not be used afterwards.
  SetHolderAt(entry, nullptr);
  return kErrNone;
}

MgErr ZRResFile::HolderMarkChanged(DataHolder *d) {
  ThMutexLock lock(ResLock());
  uInt32 type = 0;
  int32 entry = 0;
  const MgErr err = FindRL(d, &type, &entry);
  if (err != kErrNone) return err;
  if (FileAttrs() & kResFileReadOnly) return kErrDenied;
  // Only the changed bit is added; the resource's other attributes survive. The file's own changed
  // bit is set along with it.
  Store32(MapBytes() + entry + kRefAttrs, Load32(MapBytes() + entry + kRefAttrs) | kResChanged);
  SetFileAttrWord(FileAttrs() | kResFileChanged);
  return kErrNone;
}

MgErr ZRResFile::HolderDetach(DataHolder *d) {
  ThMutexLock lock(ResLock());
  uInt32 type = 0;
  int32 entry = 0;
  const MgErr err = FindRL(d, &type, &entry);
  if (err != kErrNone) return err;
  if (LoadI32(MapBytes() + entry + kRefAttrs) & kResChanged) {
    DWarn("!!! Tried to detach a changed resource");
    return kErrNoSuchRes;
  }
  // Forgets the bytes where HolderRelease destroys them: a handle already given out stays valid,
  // and disposing of it becomes the caller's duty.
  d->ForgetData();
  d->Disown();
  ResetCache();
  SetHolderAt(entry, nullptr);
  return kErrNone;
}

MgErr ZRResFile::HolderSetAttrs(DataHolder *d, int32 attributes) {
  ThMutexLock lock(ResLock());
  uInt32 type = 0;
  int32 entry = 0;
  const MgErr err = FindRL(d, &type, &entry);
  if (err != kErrNone) return err;
  if (FileAttrs() & kResFileReadOnly) return kErrDenied;
  // Replaces the whole word, so a value without kResChanged also clears that mark.
  Store32(MapBytes() + entry + kRefAttrs, uInt32(attributes));
  SetFileAttrWord(FileAttrs() | kResFileChanged);
  return kErrNone;
}

int32 ZRResFile::HolderEntrySize(DataHolder *d) {
  ThMutexLock lock(ResLock());
  uInt32 type = 0;
  int32 entry = 0;
  // An empty resource has size 0, so -1 is what tells a failed lookup apart.
  return FindRL(d, &type, &entry) == kErrNone ? d->Size() : -1;
}

MgErr ZRResFile::HolderInfo(DataHolder *d, int32 *id, uInt32 *type, PStr name) {
  ThMutexLock lock(ResLock());
  uInt32 foundType = 0;
  int32 entry = 0;
  const MgErr err = FindRL(d, &foundType, &entry);
  if (err != kErrNone) return err;
  if (id) *id = LoadI32(MapBytes() + entry + kRefId);
  if (type) *type = foundType;
  if (name) {
    // A resource without a name gives an empty Pascal string, whose length byte is 0.
    ConstPStr stored = NameAt(entry);
    if (stored) PStrCpy(name, stored);
    else name[0] = 0;
  }
  return kErrNone;
}

MgErr ZRResFile::HolderAttrs(DataHolder *d, int32 *attributes) {
  ThMutexLock lock(ResLock());
  uInt32 type = 0;
  int32 entry = 0;
  const MgErr err = FindRL(d, &type, &entry);
  if (err == kErrNone && attributes) *attributes = LoadI32(MapBytes() + entry + kRefAttrs);
  return err;
}

// Unlike HolderDetach, this looks up no entry and leaves the owner and the map's holder in place;
// only the link to the bytes goes.
void ZRResFile::HolderDropData(DataHolder *d) {
  ThMutexLock lock(ResLock());
  d->ForgetData();
  ResetCache();
}
