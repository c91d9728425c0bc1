// Making resource-file objects: from a path, from the engine library's own
// file, over an open file or over an image in memory; creating an empty
// file; reading a file's header alone; the resource lock and the settings
// read when the resource manager starts.
#include <string>

#include "files/resources/rsrc_internal.h"
#include "platform/files/file_names.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/manager.h"

using namespace rsrc;

namespace {

// Null until ResFactoryStart and again after ResFactoryStop; AddData and Replace take it while
// they change the map.
ThMutex *gResLock = nullptr;
bool gMemMapping = true;
int32 gUniqueCounter = 128;

// Runs the open step over io; on failure the object goes and io with it
// (which closes the OS file or disposes the image only when io owns it).
MgErr OpenOver(ResFileIO *io, ZRResFile **out, uInt32 *type, uInt32 *creator) {
  // A null io means that its allocation failed, so callers can pass the result of ForFile or
  // ForImage straight in.
  if (!io) return kErrMemFull;
  ZRResFile *file = new (std::nothrow) ZRResFile();
  if (!file) {
    delete io;
    return kErrMemFull;
  }
  const MgErr err = file->Open(io);
  if (err != kErrNone) {
    delete file;
    delete io;
    return err;
  }
  // Adopted only after a successful open: until then a file or image handed in by the caller still
  // belongs to the caller.
  io->Adopt();
  *out = file;
  if (type) *type = file->FileType();
  if (creator) *creator = file->Creator();
  return kErrNone;
}

// Clears the outputs before checking anything, so they hold null and 0 on an error too. Mode 0 is
// read and write, mode 1 read only; other modes and a null out are refused.
MgErr ClearOuts(int32 mode, ZRResFile **out, uInt32 *type, uInt32 *creator) {
  if (out) *out = nullptr;
  if (type) *type = 0;
  if (creator) *creator = 0;
  return (mode != 0 && mode != 1) || !out ? kErrArg : kErrNone;
}

}  // namespace

ThMutex *ResLock() { return gResLock; }
bool ResMemMapping() { return gMemMapping; }
int32 *ResUniqueCounter() { return &gUniqueCounter; }

void ResFactoryStart() {
  int32 mapping = 1;
  (void)CfgGetDefaultC(kCfgBool, "resMemMapping", &mapping);
  gMemMapping = mapping != 0;
  // Keeps a lock that already exists, so a second start does not replace one that may be held.
  if (!gResLock) (void)ThMutexCreate(&gResLock, "resource lock");
}

// Has to run after the last use of the lock, which is why RMgrExit stops the refnum table first.
// Setting the pointer to null lets a later start create a new lock.
void ResFactoryStop() {
  if (gResLock) ThMutexDestroy(gResLock);
  gResLock = nullptr;
}

namespace ResFileFactory {

MgErr OpenPath(Path path, int32 mode, ZRResFile **out, uInt32 *type, uInt32 *creator) {
  MgErr err = ClearOuts(mode, out, type, creator);
  if (err != kErrNone) return err;
  // A read-only open first tries to share the copy of an earlier open of the same path, which
  // needs no file open here. Without one, ForSharedOpen gives null and the file is opened in the
  // usual way.
  if (mode == 1 && FIsAbsPath(path) && FDepth(path) >= 2)
    if (ResFileIO *shared = ResFileIO::ForSharedOpen(path)) return OpenOver(shared, out, type, creator);
  File file = nullptr;
  if ((err = FMOpenRegular(&file, path, mode == 1 ? kAccessRead : kAccessReadWrite, kDenyNone)) != kErrNone) return err;
  // With true the io closes the file itself; the path goes along so that the copy can later be
  // found under it.
  ResFileIO *io = ResFileIO::ForFile(file, mode, true, path);
  if (!io) {
    (void)FMClose(file);  // nothing was written
    return kErrMemFull;
  }
  return OpenOver(io, out, type, creator);
}

MgErr ROpenAppResFile(Path path, int32 mode, ZRResFile **out) {
  if (path && !FIsEmptyPath(path)) return OpenPath(path, mode, out, nullptr, nullptr);
  char name[512];
  // The address of a function in this library picks the module, so the name is that of the engine
  // library even when another program has loaded it.
  const int32 length = GetLongModuleFileName(reinterpret_cast<const void *>(&ResFactoryStart), name, sizeof name);
  if (length <= 0) {
    if (out) *out = nullptr;
    DWarn("ZRResFile::ROpenAppResFile, len<=0");
    return kErrNotFound;
  }
  std::string text;
  if (!platform::FileNameFromSystem(name, &text)) return kErrNotFound;
  // ForFile stores the path as given, so own has to live until OpenPath returns.
  PathHolder own;
  const MgErr err = FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), own.out());
  if (err != kErrNone) return err;
  return OpenPath(own.get(), mode, out, nullptr, nullptr);
}

MgErr OpenOverFile(File file, int32 mode, ZRResFile **out, uInt32 *type, uInt32 *creator) {
  const MgErr err = ClearOuts(mode, out, type, creator);
  if (err != kErrNone) return err;
  if (!file) return kErrArg;
  // With false the io does not own the file, so it stays open when opening the resources fails.
  return OpenOver(ResFileIO::ForFile(file, mode, false), out, type, creator);
}

MgErr OpenOverImage(UHandle h, int32 zoneKind, ZRResFile **out, uInt32 *type, uInt32 *creator) {
  // An image in memory is opened in mode 1, read only.
  const MgErr err = ClearOuts(1, out, type, creator);
  if (err != kErrNone) return err;
  if (!h) return kErrArg;
  return OpenOver(ResFileIO::ForImage(h, zoneKind), out, type, creator);
}

// Writes nothing but a header, giving a resource file without resources. Without replace the file
// is made by FCreate, otherwise by FCreateAlways.
MgErr RCreateFile(Path path, Bool32 replace, uInt32 creator, uInt32 type, int32) {
  File file = nullptr;
  MgErr err = replace ? FCreateAlways(&file, path, 0, kAccessReadWrite, kDenyNone, nullptr)
                      : FCreate(&file, path, 0, kAccessReadWrite, kDenyNone, nullptr);
  if (err != kErrNone) return err;
  uInt8 header[kHeaderSize];
  MakeEmptyHeader(header, type, creator);
  // The header is built in the machine's byte order and swapped to the file's order just before
  // writing.
  SwapHeader(header);
  int32 written = 0;
  err = FMWrite(file, kHeaderSize, &written, header);
  // The file is closed even when the write failed, and the write's error is the one returned, as
  // it came first.
  const MgErr closeErr = FMClose(file);
  return err != kErrNone ? err : closeErr;
}

// Reads type and creator without building a ZRResFile or loading the map. Both stay 0 when the
// file cannot be opened or its header is refused.
MgErr HeaderQuery(Path path, uInt32 *type, uInt32 *creator) {
  if (type) *type = 0;
  if (creator) *creator = 0;
  File file = nullptr;
  MgErr err = FMOpenRegular(&file, path, kAccessRead, kDenyNone);
  if (err != kErrNone) return err;
  ResFileIO *io = ResFileIO::ForFile(file, 1, true);
  if (!io) {
    (void)FMClose(file);  // nothing was written
    return kErrMemFull;
  }
  uInt8 header[kHeaderSize];
  uInt32 imageOffset = 0;
  err = ReadRsrcHeader(io, header, &imageOffset);
  if (err == kErrNone) {
    if (type) *type = Load32(header + kHdrFileType);
    if (creator) *creator = Load32(header + kHdrCreator);
  }
  // The io was made as owner of the file, so deleting it also closes the file, on success and on
  // failure.
  delete io;
  return err;
}

MgErr RGetModDate(Path path, uInt32 *seconds, int32 *readOnly) {
  if (!seconds) {
    DWarn("ResFileFactory::RGetModDate, modDate==NULL.");
    return kErrArg;
  }
  return FGetModDateOfFile(path, nullptr, seconds, readOnly);
}

}  // namespace ResFileFactory
