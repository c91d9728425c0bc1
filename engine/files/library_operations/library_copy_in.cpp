// Copying a VI, control, external-code or run-time menu file into a
// library, which is created when it does not exist yet.
#include "files/library_operations/library_operations_internal.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/files.h"
#include "zr/flatten.h"
#include "zr/vi_library.h"
#include "zr/vi_library_cache.h"

namespace libops {

namespace {

constexpr int32 kResReadOnly = 1;  // ROpenFile's read-only mode

bool MayGoIntoLibrary(uInt32 type) {
  return type == kLibFileVI || type == kLibFileControl || type == kLibFileSubroutine || type == kLibFileMenu;
}

// Adds the file to the library at library (open for change through the
// cache), creating the library first when it is missing.
void AddToLibrary(Path library, ConstPStr name, Path from, ResRefnum source, uInt32 type, Outcome *out) {
  switch (FExists(library)) {
    case 0:
      if (const MgErr err = ArchiveCreate(library, name, false)) {
        out->Fail(err, kMsgCreateLibrary);
        return;
      }
      out->createdLibrary = FEmptyPath(nullptr);
      if (!out->createdLibrary || FPathCpy(out->createdLibrary, library) != kErrNone) {
        (void)FRemove(library);
        out->Fail(kErrMemFull, kMsgLibraryPath);
        return;
      }
      break;
    case 2:
      out->Fail(kErrExists, kMsgLibraryIsFolder);
      return;
  }
  ResRefnum refnum = 0;
  if (const MgErr err = OpenArchive(library, &refnum, kArchiveForChange, nullptr, nullptr)) {
    out->Fail(err, kMsgOpenLibrary);
    return;
  }
  if (GetADEntryForName(refnum, name)) {
    out->Fail(kErrExists, kMsgNameInLibrary);
  } else {
    uInt32 version = 0;
    if (!source || ArchiveFileVersion(source, &version) != kErrNone) version = kFlattenVersion;
    int32 id = 0;
    if (const MgErr err = ArchiveAddFile(refnum, from, name, type, version, &id, 0, 0)) {
      out->Fail(err, kMsgAddFile);
      // Whatever part of the entry went in goes again (a new library goes
      // as a whole).
      if (!out->createdLibrary && GetADEntryForName(refnum, name)) (void)ArchiveRemoveFile(refnum, name);
    }
  }
  const MgErr closed = CloseArchive(refnum);
  if (!out->Failed()) out->Fail(closed, kMsgNone);
}

}  // namespace

void CopyIntoLibrary(Path to, Path from, Outcome *out) {
  if (!FIsAPath(to)) {
    out->Fail(kErrArg, kMsgBadPath);
    return;
  }
  ResRefnum source = 0;
  uInt32 type = 0;
  if (ROpenFile(from, kResReadOnly, &source, &type, nullptr) != kErrNone) {
    source = 0;
    if (!IsRunTimeMenuFile(from)) {
      out->Fail(kErrNotResFile, kMsgNotAResourceFile);
      return;
    }
    type = kLibFileMenu;
  }
  uInt8 name[256], sourceName[256];
  PathHolder library(FEmptyPath(nullptr));
  PathHolder sourceFolder(FEmptyPath(nullptr));
  if (!MayGoIntoLibrary(type)) {
    out->Fail(kErrArg, kMsgWrongFileType);
  } else if (const MgErr err = FNamePtr(to, name)) {
    out->Fail(err, kMsgSourceName);
  } else if (!library.get() || !sourceFolder.get()) {
    out->Fail(kErrMemFull, kMsgLibraryPath);
  } else if (const MgErr err2 = FDirName(to, library.get())) {
    out->Fail(err2, kMsgLibraryPath);
  } else if (FNamePtr(from, sourceName) != kErrNone || FDirName(from, sourceFolder.get()) != kErrNone ||
             FNameCheck(sourceName, sourceFolder.get(), 0, nullptr) != kErrNone) {
    out->Fail(kErrArg, kMsgNone);
  } else {
    AddToLibrary(library.get(), name, from, source, type, out);
  }
  if (source) (void)RCloseFile(source);
}

}  // namespace libops
