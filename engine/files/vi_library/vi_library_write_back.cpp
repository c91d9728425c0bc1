// Writing a library's working copy back. The copy holds the library with
// every edit, so it must never be lost: when it cannot replace the
// library, it is moved beside the library as "rescued.qrb", and when that
// folder cannot be written either, into the user's documents folder under
// that name, and failing that into the private temporary folder, where it
// stays after shutdown. The user is told where the library went.
#include "files/vi_library/vi_library_cache_internal.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/printf.h"
#include "zr/shortcuts.h"

namespace vilib {
namespace {

const uInt8 kRescueName[] = "\013rescued.qrb";

MgErr ReplaceLibrary(Path workingCopy, Path library) {
  if (SaveBackIntoOriginalFile() && FExists(library) == 1) return FMoveByCopy(workingCopy, library);
  const MgErr removed = FRemove(library);
  if (removed != kErrNone && removed != kErrNotFound) return removed;
  return FMove(workingCopy, library);
}

// Moves the working copy to name in folder; 0 with *target set on success.
MgErr MoveInto(Path workingCopy, Path folder, ConstPStr name, Path *target) {
  Path to = FEmptyPath(nullptr);
  if (!to) return kErrMemFull;
  MgErr err = FPathCpy(to, folder);
  if (err == kErrNone) err = FAppendName(to, name);
  if (err == kErrNone) err = FMove(workingCopy, to);
  if (err == kErrNone) {
    *target = to;
    return kErrNone;
  }
  FDestroyPath(&to);
  return err;
}

MgErr Rescue(Path workingCopy, Path library, Path *target) {
  PathHolder folder(FEmptyPath(nullptr));
  if (!folder.get()) return kErrMemFull;
  uInt8 own[256];
  MgErr err = FDirName(library, folder.get());
  if (err == kErrNone) err = FNamePtr(library, own);
  if (err != kErrNone) return err;
  if (MoveInto(workingCopy, folder.get(), own, target) == kErrNone) return kErrNone;
  if (MoveInto(workingCopy, folder.get(), kRescueName, target) == kErrNone) return kErrNone;
  PathHolder documents(FEmptyPath(nullptr));
  if (!documents.get()) return kErrMemFull;
  if (GetDocumentsFolder(documents.get()) == kErrNone && FIsAbsPath(documents.get()) &&
      MoveInto(workingCopy, documents.get(), kRescueName, target) == kErrNone)
    return kErrNone;
  // Last, beside the working copy itself: a file there under another name
  // outlives the temporary files deleted at shutdown.
  PathHolder temporary;
  if (const MgErr err = FGetTempDir(temporary.out())) return err;
  return MoveInto(workingCopy, temporary.get(), kRescueName, target);
}

}  // namespace

MgErr WriteBackWorkingCopy(Path workingCopy, Path library) {
  const MgErr err = ReplaceLibrary(workingCopy, library);
  if (err == kErrNone) return kErrNone;
  char name[1024];
  FPathToCText(library, name, sizeof name);
  DPrintf("writing the library %s back failed: %ld", name, long(err));
  Path target = nullptr;
  uInt8 text[256];
  if (Rescue(workingCopy, library, &target) == kErrNone) {
    PPrintf(text, "The library %z could not be saved in place. It was saved as %z.", library, target);
    FDestroyPath(&target);
    WAlert(text);
    return kErrNone;
  }
  PPrintf(text, "The library %z could not be saved (error %ld). Its changes remain in %z.", library, long(err),
          workingCopy);
  WAlert(text);
  return err;
}

}  // namespace vilib
