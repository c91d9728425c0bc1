// The library cache: two slots, one for a library open read-only and one
// for a library open for change. A library opened for change is copied to
// the working copy in the private temporary folder and all changes go to
// that copy; the library file itself changes only when the slot is
// flushed and the copy is written back.
//
// While the caching depth is above 0 (a top-level VI asked for caching, or
// a library operation runs), a slot whose use count falls to 0 stays open,
// so the many lookups of a load or a build reuse one open library.
//
// VIs run on several threads and any of them may open libraries, so the
// slots and the caching depth change only under the cache lock.
#include <mutex>
#include <vector>

#include "files/vi_library/vi_library_cache_internal.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/run_time_cleanup.h"
#include "zr/vi_library.h"
#include "zr/vi_library_cache.h"

namespace {

constexpr uInt32 kLibraryType = kResTypeLibrary;

struct ArchiveSlot {
  ResRefnum refnum = 0;
  Path path = nullptr;  // the library as the caller named it
  uInt32 type = 0;
  uInt32 creator = 0;
  int32 state = kArchiveSlotEmpty;
  int32 uses = 0;
};

enum : int32 { kReadSlot = 0, kWriteSlot = 1 };

std::mutex gCacheLock;
ArchiveSlot gSlots[2];
int32 gDepth = 0;
bool gExtreme = true;
int32 gOpenCount = 0;
// A working copy that could be saved nowhere: kept on disk at shutdown.
bool gUnsavedWorkingCopy = false;

ArchiveSlot &SlotOfMode(int32 mode) { return gSlots[mode == kArchiveForChange ? kWriteSlot : kReadSlot]; }

void ForgetSlot(ArchiveSlot &slot) {
  FDestroyPath(&slot.path);
  slot = ArchiveSlot{};
}

// The library must open for writing; then it replaces the working copy.
MgErr CopyToTmpArc(Path library, Path workingCopy) {
  ResRefnum refnum = 0;
  MgErr err = ROpenFile(library, kArchiveForChange, &refnum, nullptr, nullptr);
  if (err == kErrNone) err = RCloseFile(refnum);
  if (err == kErrNone) {
    const MgErr removed = FRemove(workingCopy);
    if (removed != kErrNone && removed != kErrNotFound) err = removed;
  }
  if (err == kErrNone) err = FCopy(library, workingCopy);
  if (err != kErrNone) DPrintf("CopyToTmpArc: err=%ld", long(err));
  return err;
}

// Read-only libraries flushed from the slot while still in use: each stays
// open until the last of its users closes it.
struct InUseLibrary {
  ResRefnum refnum;
  int32 uses;
};
std::vector<InUseLibrary> gInUse;

MgErr FlushReadSlot(ArchiveSlot &slot) {
  MgErr err = kErrNone;
  if (slot.uses > 0) {
    // The users keep a valid refnum; the slot only forgets it.
    if (slot.uses > 1) DWarn("Multiple people are referencing an archive being flushed.");
    gInUse.push_back({slot.refnum, slot.uses});
  } else {
    err = RCloseFile(slot.refnum);
  }
  ForgetSlot(slot);
  return err;
}

// Counts a close of a library that left the read slot while in use: true
// when the refnum is one of them; *last tells that it is now unused.
bool CloseInUse(ResRefnum refnum, bool *last) {
  for (auto it = gInUse.begin(); it != gInUse.end(); ++it) {
    if (it->refnum != refnum) continue;
    *last = --it->uses == 0;
    if (*last) gInUse.erase(it);
    return true;
  }
  return false;
}

MgErr FlushWriteSlot(ArchiveSlot &slot, bool reopen) {
  Path workingCopy = vilib::TempFilePath(vilib::TempFile::kWorkingCopy);
  if (!workingCopy) return kErrMemFull;
  if (slot.uses > 0) {
    char text[1024];
    FPathToCText(slot.path, text, sizeof text);
    DWarn("Flushing cached archive while someone still has the refnum. Flushing \"%s\"", text);
  }
  MgErr err = kErrNone;
  if (slot.refnum != 0) {
    int32 attributes = 0;
    (void)RGetFileAttrs(slot.refnum, &attributes);
    // The close writes pending changes into the working copy; the refnum
    // is gone afterwards even when that fails.
    err = RCloseFile(slot.refnum);
    slot.refnum = 0;
    if (attributes & kResFileChanged) slot.state = kArchiveSlotWorkingChanged;
  }
  if (reopen) {
    const MgErr reopened = ROpenFile(workingCopy, kArchiveForChange, &slot.refnum, &slot.type, &slot.creator);
    return err != kErrNone ? err : reopened;
  }
  if (err != kErrNone) return err;
  if (slot.state == kArchiveSlotWorkingChanged) {
    err = vilib::WriteBackWorkingCopy(workingCopy, slot.path);
    gUnsavedWorkingCopy = err != kErrNone;
  } else {
    (void)FRemove(workingCopy);
  }
  ForgetSlot(slot);
  return err;
}

MgErr FlushSlot(int32 which, bool reopen) {
  ArchiveSlot &slot = gSlots[which];
  switch (slot.state) {
    case kArchiveSlotEmpty: return kErrNone;
    case kArchiveSlotReadOnly: return FlushReadSlot(slot);
    default: return FlushWriteSlot(slot, reopen);
  }
}

MgErr EndCachingProc(UPtr) {
  ArchiveEndCaching();
  return kErrNone;
}

}  // namespace

MgErr OpenArchive(Path path, ResRefnum *refnum, int32 mode, uInt32 *type, uInt32 *creator) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  if (mode != kArchiveForChange && mode != kArchiveReadOnly) return kErrArg;
  if (!FIsAbsPath(path)) return kErrArg;
  std::lock_guard<std::mutex> hold(gCacheLock);
  for (int32 which : {kReadSlot, kWriteSlot}) {
    ArchiveSlot &slot = gSlots[which];
    if (slot.state == kArchiveSlotEmpty || FPathCmp(slot.path, path) != 0) continue;
    if (mode == kArchiveForChange && which == kReadSlot) {
      // Changes need a working copy: the read-only open goes.
      if (const MgErr err = FlushSlot(kReadSlot, false)) return err;
      continue;
    }
    ++slot.uses;
    *refnum = slot.refnum;
    if (type) *type = slot.type;
    if (creator) *creator = slot.creator;
    return kErrNone;
  }
  const int32 which = mode == kArchiveForChange ? kWriteSlot : kReadSlot;
  if (const MgErr err = FlushSlot(which, false)) return err;
  ArchiveSlot &slot = SlotOfMode(mode);
  Path file = path;
  if (mode == kArchiveForChange) {
    file = vilib::TempFilePath(vilib::TempFile::kWorkingCopy);
    if (!file) return kErrMemFull;
    if (const MgErr err = CopyToTmpArc(path, file)) return err;
  }
  slot.path = FEmptyPath(nullptr);
  if (!slot.path || FPathCpy(slot.path, path) != kErrNone) {
    ForgetSlot(slot);
    return kErrMemFull;
  }
  char text[1024];
  FPathToCText(path, text, sizeof text);
  DPrintf("** %d ** cached %ld archive open %s", int(++gOpenCount), long(gDepth), text);
  ResRefnum opened = 0;
  uInt32 fileType = 0, fileCreator = 0;
  MgErr err = ROpenFile(file, mode, &opened, &fileType, &fileCreator);
  if (err == kErrNone && fileType != kLibraryType) err = kErrArg;
  if (err != kErrNone) {
    if (opened != 0) (void)RCloseFile(opened);
    if (mode == kArchiveForChange) (void)FRemove(file);
    ForgetSlot(slot);
    return err;
  }
  slot.refnum = opened;
  slot.type = fileType;
  slot.creator = fileCreator;
  slot.state = mode == kArchiveForChange ? kArchiveSlotWorkingCopy : kArchiveSlotReadOnly;
  slot.uses = 1;
  *refnum = opened;
  if (type) *type = fileType;
  if (creator) *creator = fileCreator;
  return kErrNone;
}

MgErr CloseArchive(ResRefnum refnum) {
  std::unique_lock<std::mutex> hold(gCacheLock);
  ArchiveSlot &read = gSlots[kReadSlot];
  if (refnum != 0 && read.state != kArchiveSlotEmpty && read.refnum == refnum) {
    if (read.uses > 0 && --read.uses == 0 && gDepth == 0) return FlushSlot(kReadSlot, false);
    return kErrNone;
  }
  ArchiveSlot &write = gSlots[kWriteSlot];
  if (refnum != 0 && write.state != kArchiveSlotEmpty && write.refnum == refnum) {
    if (write.uses > 0 && --write.uses == 0) {
      if (gDepth > 0 && gExtreme) return kErrNone;
      return FlushSlot(kWriteSlot, gDepth > 0);
    }
    return kErrNone;
  }
  bool last = true;
  if (CloseInUse(refnum, &last) && !last) return kErrNone;
  hold.unlock();
  return RCloseFile(refnum);
}

void ArchiveRaiseCaching(void) {
  std::lock_guard<std::mutex> hold(gCacheLock);
  ++gDepth;
}

void ArchiveEndCaching(void) {
  std::lock_guard<std::mutex> hold(gCacheLock);
  if (--gDepth < 0) {
    DWarn("stop arc caching?");
    gDepth = 0;
  }
  if (gDepth > 0) return;
  if (gSlots[kReadSlot].uses == 0) (void)FlushSlot(kReadSlot, false);
  if (gSlots[kWriteSlot].uses == 0) (void)FlushSlot(kWriteSlot, false);
}

int32 RTSetArchiveCache(Bool32 on) {
  if (on) {
    const int32 registered = RTSetCleanupProc(EndCachingProc, nullptr, kCleanupOnVIFinish);
    if (registered) ArchiveRaiseCaching();
    return registered;
  }
  const int32 removed = RTSetCleanupProc(EndCachingProc, nullptr, kCleanupRemove);
  if (removed) ArchiveEndCaching();
  return removed;
}

ArchiveSlotInfo ArchiveSlotState(int32 slot) {
  if (slot != kReadSlot && slot != kWriteSlot) return ArchiveSlotInfo{0, kArchiveSlotEmpty, 0};
  std::lock_guard<std::mutex> hold(gCacheLock);
  const ArchiveSlot &s = gSlots[slot];
  return ArchiveSlotInfo{s.refnum, s.state, s.uses};
}

int32 ArchiveCachingDepth(void) {
  std::lock_guard<std::mutex> hold(gCacheLock);
  return gDepth;
}

MgErr ArchiveStart(void) {
  int32 extreme = 1;
  (void)CfgGetDefaultC(kCfgBool, "gCachedArc.extreme", &extreme);
  std::lock_guard<std::mutex> hold(gCacheLock);
  gExtreme = extreme != 0;
  vilib::ReadLibrarySettings();
  return vilib::TempFilePath(vilib::TempFile::kWorkingCopy) ? kErrNone : kErrMemFull;
}

// Edits still pending in the write slot are written back to their library
// rather than dropped with the working copy; the read slot is closed.
MgErr CleanUpArchive(void) {
  std::lock_guard<std::mutex> hold(gCacheLock);
  if (gSlots[kReadSlot].state != kArchiveSlotEmpty || gSlots[kWriteSlot].state != kArchiveSlotEmpty)
    DWarn("CleanUpArchive: gCachedArc.path non-NULL");
  gSlots[kReadSlot].uses = 0;
  gSlots[kWriteSlot].uses = 0;
  const MgErr readErr = FlushSlot(kReadSlot, false);
  const MgErr writeErr = FlushSlot(kWriteSlot, false);
  // A write slot that could not be flushed still holds its edits in the
  // working copy: keep that file.
  const bool keep = gUnsavedWorkingCopy || gSlots[kWriteSlot].state != kArchiveSlotEmpty;
  ForgetSlot(gSlots[kReadSlot]);
  ForgetSlot(gSlots[kWriteSlot]);
  gInUse.clear();
  FreeCompressScratch();
  vilib::RemoveTempFiles(keep);
  gDepth = 0;
  gOpenCount = 0;
  gUnsavedWorkingCopy = false;
  return writeErr != kErrNone ? writeErr : readErr;
}
