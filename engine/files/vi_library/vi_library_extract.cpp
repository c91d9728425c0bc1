// Expanding library entries: into a new handle, into memory opened as a
// resource file, into a temporary file opened as a resource file (entries
// above the configured size), or into a file at a given path.
#include "files/resources/rsrc_internal.h"
#include "files/vi_library/vi_library_cache_internal.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/vi_library_cache.h"

namespace {

// Creates the temporary file afresh (an old one of the name is deleted,
// unless it is still in use), open for reading and writing. A temporary
// file still open as a resource file refuses an open that denies others:
// such a file is in use, reported as an I/O error (6), and the caller takes
// the next name.
MgErr CreateTempFile(vilib::TempFile which, File *file) {
  *file = nullptr;
  Path path = vilib::TempFilePath(which);
  if (!path) return kErrMemFull;
  File probe = nullptr;
  const MgErr probed = FMOpen(&probe, path, kAccessReadWrite, kDenyAll);
  if (probed == kErrNone) (void)FMClose(probe);
  else if (probed == kErrDenied) return kErrIO;
  else if (probed != kErrNotFound) return probed;
  if (probed == kErrNone) {
    if (const MgErr err = FRemove(path)) return err;
  }
  return FCreate(file, path, FGetDefPerm(0600), kAccessReadWrite, kDenyAll, nullptr);
}

// The expansion file for an entry of the file type: VIs have a second
// name for when the first file is still open.
MgErr CreateExpansionFile(uInt32 fileType, File *file) {
  if (fileType == kLibFileSubroutine) return CreateTempFile(vilib::TempFile::kExpandExtCode, file);
  if (fileType == kLibFileControl) return CreateTempFile(vilib::TempFile::kExpandControl, file);
  MgErr err = CreateTempFile(vilib::TempFile::kExpandVI, file);
  if (err == kErrIO) err = CreateTempFile(vilib::TempFile::kExpandVI2, file);
  if (err == kErrIO) DInternalWarn("need too many files");
  return err;
}

MgErr OpenInMemory(const vilib::EntryReader &reader, ResRefnum *refnum) {
  UHandle h = nullptr;
  if (const MgErr err = vilib::ExpandToHandle(reader, &h)) return err;
  const MgErr err = ROpenImageOrFile(nullptr, kArchiveReadOnly, refnum, nullptr, nullptr, h, ZoneHandle::kAZ);
  if (err != kErrNone) AZDisposeHandle(h);
  return err;
}

MgErr OpenInTempFile(const vilib::EntryReader &reader, uInt32 fileType, ResRefnum *refnum) {
  File file = nullptr;
  if (const MgErr err = CreateExpansionFile(fileType, &file)) return err;
  MgErr err = kErrNone;
  {
    FileEntrySink sink(file);
    err = reader.ReadInto(&sink);
  }
  if (err == kErrNone) err = FMSeek(file, 0, kSeekFromStart);
  // The resource file owns the open file from here and closes it.
  if (err == kErrNone) err = ROpenImageOrFile(file, kArchiveReadOnly, refnum, nullptr, nullptr, nullptr, 0);
  if (err != kErrNone) {
    (void)FSetEOF(file, 0);
    (void)FMClose(file);
  }
  return err;
}

// The entry expanded and opened as a resource file.
MgErr OpenEntry(ResRefnum library, const ADirEntry &entry, ResRefnum *refnum) {
  vilib::EntryReader reader;
  if (const MgErr err = reader.OpenById(library, entry.id)) return err;
  int32 size = 0;
  if (const MgErr err = reader.Size(&size)) return err;
  if (size < vilib::MaxSizeForMemoryExpansion()) return OpenInMemory(reader, refnum);
  return OpenInTempFile(reader, entry.type, refnum);
}

// The entry expanded into a new file at the destination, dated as the
// directory says.
MgErr ExtractToFile(ResRefnum library, const ADirEntry &entry, Path destination, ResRefnum *refnum) {
  vilib::EntryReader reader;
  if (const MgErr err = reader.OpenById(library, entry.id)) return err;
  File file = nullptr;
  if (const MgErr err = FCreate(&file, destination, FGetDefPerm(0666), kAccessWrite, kDenyAll, nullptr)) return err;
  MgErr err = kErrNone;
  {
    FileEntrySink sink(file);
    err = reader.ReadInto(&sink);
  }
  const MgErr closed = FMClose(file);
  if (err == kErrNone) err = closed;
  FileInfo info{};
  if (err == kErrNone) err = FGetInfo(destination, &info);
  if (err == kErrNone) {
    info.created = entry.createDate;
    info.modified = entry.modDate;
    err = FSetInfo(destination, &info);
  }
  if (err == kErrNone && refnum) err = ROpenFile(destination, kArchiveReadOnly, refnum, nullptr, nullptr);
  if (err != kErrNone) (void)FRemove(destination);
  return err;
}

// The library path and entry name of a path inside a library.
MgErr SplitLibraryPath(Path path, Path library, PStr name) {
  if (!FIsAbsPath(path) || FDepth(path) < 2) return kErrArg;
  if (const MgErr err = FDirName(path, library)) return err;
  return FNamePtr(path, name);
}

}  // namespace

MgErr ArchiveExtractResourceHandle(ResRefnum library, ConstPStr name, UHandle *out) {
  if (!out) return kErrArg;
  *out = nullptr;
  if (!name) return kErrArg;
  vilib::EntryReader reader;
  if (const MgErr err = reader.OpenByName(library, name)) return err;
  return vilib::ExpandToHandle(reader, out);
}

MgErr ArchiveExtractToZone(ResRefnum library, ConstPStr name, UHandle *out, ZoneHandle *holder) {
  const MgErr err = ArchiveExtractResourceHandle(library, name, out);
  if (err == kErrNone && holder) *holder = ZoneHandle(*out, ZoneHandle::kAZ);
  return err;
}

MgErr ArchiveExtractFileForPath(Path path, Path destination, ResRefnum *refnum, uInt32 *type, Point *where) {
  if (refnum) *refnum = 0;
  if (!destination && !refnum) return kErrArg;
  PathHolder library(FEmptyPath(nullptr));
  if (!library.get()) return kErrMemFull;
  uInt8 name[256];
  if (const MgErr err = SplitLibraryPath(path, library.get(), name)) return err;
  ResRefnum archive = 0;
  if (const MgErr err = OpenArchive(library.get(), &archive, kArchiveReadOnly, nullptr, nullptr)) return err;
  ADirEntry entry{};
  MgErr err = vilib::FindEntry(archive, name, &entry);
  if (err == kErrNone) {
    if (type) *type = entry.type;
    err = destination ? ExtractToFile(archive, entry, destination, refnum) : OpenEntry(archive, entry, refnum);
  }
  const MgErr closed = CloseArchive(archive);
  if (err == kErrNone) err = closed;
  if (where) *where = Point{-1, -1};
  return err;
}

MgErr ArchiveOpenFileOrEntry(Path path, int32 mode, ResRefnum *refnum, RFReadWrite *readWrite, int32 *entryId,
                             uInt32 *modified) {
  if (!refnum || !entryId || (readWrite && readWrite->IsBound())) return kErrArg;
  *refnum = 0;
  *entryId = 0;
  if (ROpenFile(path, mode, refnum, nullptr, nullptr) == kErrNone) {
    if (readWrite) {
      if (const MgErr err = readWrite->Open(path, mode)) {
        (void)RCloseFile(*refnum);
        *refnum = 0;
        return err;
      }
    }
    if (modified) (void)RGetModDate(path, *refnum, modified, nullptr);
    return kErrNone;
  }
  PathHolder library(FEmptyPath(nullptr));
  if (!library.get()) return kErrMemFull;
  uInt8 name[256];
  if (const MgErr err = SplitLibraryPath(path, library.get(), name)) return err;
  ResRefnum archive = 0;
  if (const MgErr err = ROpenFile(library.get(), kArchiveReadOnly, &archive, nullptr, nullptr)) return err;
  ADirEntry entry{};
  MgErr err = vilib::FindEntry(archive, name, &entry);
  if (err == kErrNone && readWrite) err = readWrite->Open(library.get(), kArchiveReadOnly);
  if (err != kErrNone) {
    (void)RCloseFile(archive);
    return err;
  }
  if (modified) (void)RGetModDate(library.get(), archive, modified, nullptr);
  *refnum = archive;
  *entryId = entry.id;
  return kErrNone;
}
