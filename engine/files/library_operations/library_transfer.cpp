// Operations 2 and 3 of Libraryn: copying or moving a file between a
// library and a folder, or renaming it inside its library. A path whose
// folder exists as a file names a file inside a library.
#include "files/library_operations/library_operations_internal.h"
#include "zr/files.h"
#include "zr/vi_library_cache.h"

namespace libops {

namespace {

// Removes the entry that a move added when the source file cannot be
// deleted afterwards.
void TakeBackEntry(Path to) {
  PathHolder library(FEmptyPath(nullptr));
  uInt8 name[256];
  if (!library.get() || FDirName(to, library.get()) != kErrNone || FNamePtr(to, name) != kErrNone) return;
  ResRefnum refnum = 0;
  if (OpenArchive(library.get(), &refnum, kArchiveForChange, nullptr, nullptr) != kErrNone) return;
  (void)ArchiveRemoveFile(refnum, name);
  (void)CloseArchive(refnum);
}

}  // namespace

void CopyOrMove(bool move, Path from, Path to, Outcome *out) {
  if (!FIsAPath(to)) {
    out->Fail(kErrArg, kMsgNone);
    return;
  }
  PathHolder fromFolder(FEmptyPath(nullptr));
  PathHolder toFolder(FEmptyPath(nullptr));
  if (!fromFolder.get() || !toFolder.get()) {
    out->Fail(kErrMemFull, kMsgLibraryPath);
    return;
  }
  if (const MgErr err = FDirName(from, fromFolder.get())) {
    out->Fail(err, kMsgLibraryPath);
    return;
  }
  if (const MgErr err = FDirName(to, toFolder.get())) {
    out->Fail(err, kMsgLibraryPath);
    return;
  }

  // The source lies in a library when its folder is a file; it must then
  // not exist on disk itself. Otherwise it is a file in a folder.
  const bool fromInLibrary = FExists(fromFolder.get()) == 1;
  if (fromInLibrary ? FExists(from) != 0 : FExists(fromFolder.get()) != 2 || FExists(from) != 1) {
    out->Fail(kErrArg, kMsgNone);
    return;
  }
  // The destination lies in a library when its folder is a file, or when
  // its missing folder carries the library extension; another missing
  // folder is made. (A destination in an existing folder is refused by the
  // extraction when it is a folder itself.)
  bool toInLibrary = false;
  bool makeFolder = false;
  switch (FExists(toFolder.get())) {
    case 1:
      toInLibrary = true;
      break;
    case 0:
      toInLibrary = HasRezExt(toFolder.get()) == kResTypeLibrary;
      makeFolder = !toInLibrary;
      break;
  }

  if (fromInLibrary == toInLibrary) {
    // Only a move inside one library is possible: a rename.
    if (!move || !fromInLibrary || !FPathEqual(fromFolder.get(), toFolder.get())) {
      out->Fail(kErrArg, kMsgNone);
      return;
    }
    uInt8 oldName[256], newName[256];
    if (const MgErr err = FNamePtr(from, oldName)) {
      out->Fail(err, kMsgSourceName);
    } else if (const MgErr err2 = FNamePtr(to, newName)) {
      out->Fail(err2, kMsgDestinationName);
    } else {
      out->Fail(RenameInLibrary(fromFolder.get(), oldName, newName), kMsgNone);
    }
    return;
  }

  if (makeFolder) {
    if (const MgErr err = FNewDir(toFolder.get(), FGetDefPerm(0777))) {
      out->Fail(err, kMsgLibraryPath);
      return;
    }
  }
  if (toInLibrary) {
    CopyIntoLibrary(to, from, out);
    if (move && !out->Failed()) {
      if (const MgErr err = FRemove(from)) {
        out->Fail(err, kMsgNone);
        if (!out->createdLibrary) TakeBackEntry(to);
      }
    }
  } else {
    ExtractOrDelete(from, to, move ? kMoveOut : kCopyOut, out);
  }
  if (out->Failed() && makeFolder) (void)FRemove(toFolder.get());
}

}  // namespace libops
