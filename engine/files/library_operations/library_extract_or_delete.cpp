// Taking a file out of a library: copied out, moved out (extracted, then
// removed from the library) or deleted.
#include "files/library_operations/library_operations_internal.h"
#include "zr/editor.h"
#include "zr/files.h"
#include "zr/vi_library_cache.h"

namespace libops {

namespace {

// Extracts the entry at from into the new file at to; *made is set once
// the file exists.
void Extract(Path from, Path to, Outcome *out, bool *made) {
  if (!FIsAPath(to)) {
    out->Fail(kErrArg, kMsgBadPath);
    return;
  }
  const int32 existing = FExists(to);
  MgErr ignored = kErrNone;
  if (existing == 2) {
    out->Fail(kErrArg, kMsgDestinationIsFolder);
    return;
  }
  if (existing == 1 && ArchiveIsLibrary(to, &ignored)) {
    out->Fail(kErrArg, kMsgDestinationIsLibrary);
    return;
  }
  uInt8 name[256];
  PathHolder folder(FEmptyPath(nullptr));
  if (const MgErr err = FNamePtr(to, name)) {
    out->Fail(err, kMsgDestinationName);
    return;
  }
  if (!folder.get() || FDirName(to, folder.get()) != kErrNone) {
    out->Fail(folder.get() ? kErrArg : kErrMemFull, kMsgLibraryPath);
    return;
  }
  // A refused name ends the operation with the check's own message.
  if (FNameCheck(name, folder.get(), 0, out->text) != kErrNone) {
    out->Fail(kErrArg, kMsgNone);
    return;
  }
  uInt32 type = 0;
  const MgErr err = ArchiveExtractFileForPath(from, to, nullptr, &type, nullptr);
  *made = err == kErrNone || (existing == 0 && FExists(to) == 1);
  out->Fail(err, kMsgExtract);
}

void RemoveEntry(Path from, Outcome *out) {
  PathHolder library(FEmptyPath(nullptr));
  uInt8 name[256];
  if (!library.get()) {
    out->Fail(kErrMemFull, kMsgLibraryPath);
    return;
  }
  if (const MgErr err = FDirName(from, library.get())) {
    out->Fail(err, kMsgLibraryPath);
    return;
  }
  if (const MgErr err = FNamePtr(from, name)) {
    out->Fail(err, kMsgSourceName);
    return;
  }
  ResRefnum refnum = 0;
  if (const MgErr err = OpenArchive(library.get(), &refnum, kArchiveForChange, nullptr, nullptr)) {
    out->Fail(err, kMsgOpenLibrary);
    return;
  }
  out->Fail(ArchiveRemoveFile(refnum, name), kMsgRemoveEntry);
  const MgErr closed = CloseArchive(refnum);
  if (!out->Failed()) out->Fail(closed, kMsgNone);
}

}  // namespace

void ExtractOrDelete(Path from, Path to, int32 mode, Outcome *out) {
  if (!FIsAPath(from)) {
    out->Fail(kErrArg, kMsgBadPath);
    return;
  }
  bool made = false;
  if (mode != kDelete) {
    Extract(from, to, out, &made);
    if (out->Failed() || mode == kCopyOut) {
      if (out->Failed() && made) (void)FRemove(to);
      return;
    }
  }
  RemoveEntry(from, out);
  if (out->Failed() && made) (void)FRemove(to);
}

}  // namespace libops
