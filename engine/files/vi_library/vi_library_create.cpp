// Creating an empty library, recognising one, reading the saved version
// of a VI or control, and writing a handle out as a file.
#include "files/vi_library/vi_library_cache_internal.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/vi_library_cache.h"

namespace {

constexpr int32 kLibraryPermissions = 438;
constexpr uInt32 kSavedVersionType = FourCharTag("ZRSR");
constexpr int32 kVIVersionOffset = 96;
// Pascal strings: the leading octal byte is the length, 007 for 7 characters and 013 for 11.
// Change it together with the text.
const uInt8 kControlMenuName[] = "\007ctlMenu";
const uInt8 kVIMenuName[] = "\013paletteMenu";

MgErr AddEmpty(ResRefnum library, uInt32 type, int32 id, ConstPStr name) {
  UHandle h = AZNewHClr(4);
  if (!h) return kErrMemFull;
  return RAdd(h, library, type, id, name);
}

// Adds the directory first, then for each of the two menus a palette and a palette names resource
// under the same id and name, each holding four zero bytes. The first failure ends the filling.
MgErr FillNewLibrary(ResRefnum library) {
  UHandle dir = nullptr;
  if (const MgErr err = ADirNewEmpty(&dir)) return err;
  if (const MgErr err = RAdd(dir, library, kLibDirType, 0, nullptr)) return err;
  if (const MgErr err = AddEmpty(library, kLibPaletteType, kLibPaletteControls, kControlMenuName)) return err;
  if (const MgErr err = AddEmpty(library, kLibPaletteNamesType, kLibPaletteControls, kControlMenuName)) return err;
  if (const MgErr err = AddEmpty(library, kLibPaletteType, kLibPaletteVIs, kVIMenuName)) return err;
  return AddEmpty(library, kLibPaletteNamesType, kLibPaletteVIs, kVIMenuName);
}

}  // namespace

MgErr ArchiveCreate(Path path, ConstPStr, Bool32 replace) {
  if (!path) {
    DWarn("creat archive: no path?");
    return kErrArg;
  }
  if (const MgErr err =
          RCreateFile(path, replace, kEngineCreator, kResTypeLibrary, FGetDefPerm(kLibraryPermissions)))
    return err;
  ResRefnum library = 0;
  // Opened directly rather than through OpenArchive, so the resources go into the file itself and
  // no cache slot or working copy is involved.
  if (const MgErr err = ROpenFile(path, kArchiveForChange, &library, nullptr, nullptr)) return err;
  const MgErr err = FillNewLibrary(library);
  // Closed even when filling failed; the filling error is then the one reported.
  const MgErr closed = RCloseFile(library);
  return err != kErrNone ? err : closed;
}

bool ArchiveIsLibrary(Path path, MgErr *err) {
  uInt32 type = 0, creator = 0;
  const MgErr result = RFileTypeAndCreator(path, &type, &creator);
  if (err) *err = result;
  // An unreadable file also gives false; *err tells it apart from a readable file of another type.
  return result == kErrNone && type == kResTypeLibrary;
}

MgErr ArchiveFileVersion(ResRefnum file, uInt32 *version) {
  if (!version) return kErrArg;
  *version = 0;
  UHandle h = nullptr;
  // A saved version resource that is absent or shorter than 4 bytes is not an error; the VI
  // resource is tried next.
  if (RGet(file, kSavedVersionType, 0, &h) == kErrNone && AZGetHandleSize(h) >= 4) {
    *version = platform::LoadBig32(*h);
    return kErrNone;
  }
  if (const MgErr err = RGet(file, kLibFileVI, 0, &h)) return err;
  // The version takes bytes 96 to 99, so the resource must hold at least 100 bytes before the
  // load.
  if (AZGetHandleSize(h) < kVIVersionOffset + 4) return kErrBadData;
  *version = platform::LoadBig32(*h + kVIVersionOffset);
  return kErrNone;
}

MgErr WriteZoneToFile(Path path, const ZoneHandle &data) {
  File file = nullptr;
  if (const MgErr err = FCreateAlways(&file, path, FGetDefPerm(kLibraryPermissions), kAccessWrite, kDenyAll, nullptr))
    return err;
  int32 written = 0;
  const int32 size = data.Size();
  // With no data the write is skipped and the result is an empty file.
  MgErr err = size > 0 ? FMWrite(file, size, &written, data.Data()) : kErrNone;
  const MgErr closed = FMClose(file);
  return err != kErrNone ? err : closed;
}
