// Reading a VI's connector-pane type map (its 'CPTM' 0 resource) without
// loading the VI, for callers that only need to know how the VI is
// called. A VI of that name loaded from the same file answers with a copy
// of the map it keeps; otherwise the stored map is checked before anything
// reads it, then brought from the layout of the engine version that saved
// the VI to this engine's machine form.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/find_vi_file.h"
#include "zr/memory.h"
#include "zr/type_desc.h"
#include "zr/vi.h"
#include "zr/vi_library_cache.h"

namespace {

constexpr uInt32 kConnectorPaneMapType = FourCharTag("CPTM");

// The VI in memory that was loaded from path, or NULL.
const VI *LoadedFrom(Path path) {
  uInt8 name[256];
  if (FNamePtr(path, name) != kErrNone || name[0] == 0) return nullptr;
  const VI *vi = FindVIByName(name);
  return vi && vi->path && FPathCmp(vi->path, path) == 0 ? vi : nullptr;
}

// A copy of the map the VI keeps (machine order), checked as a stored one
// would be: a VI without one has none to give.
MgErr CopyFromVI(const VI *vi, UHandle *map) {
  if (!vi->connPane) return kErrNotFound;
  const int32 length = DSGetHandleSize(vi->connPane);
  int32 size = 0;
  if (TDValidate(*vi->connPane, length, false, &size) != kErrNone) return kErrBadData;
  return AZNewHandleFromPtr(*vi->connPane, map, size);
}

}  // namespace

MgErr findvi::ReadStoredConnectorPaneMap(ResRefnum file, UHandle *map) {
  uInt32 version = 0;
  if (const MgErr err = ArchiveFileVersion(file, &version)) return err;
  UHandle stored = nullptr;
  if (RGet(file, kConnectorPaneMapType, 0, &stored) != kErrNone || !stored) return kErrNotFound;
  const int32 length = AZGetHandleSize(stored);
  int32 size = 0;
  MgErr err = TDValidate(*stored, length, true, &size);
  UHandle copy = nullptr;
  if (!err) err = AZNewHandleFromPtr(*stored, &copy, size);
  (void)RRelease(stored);
  if (!err) err = TDStandardizeWithin(reinterpret_cast<TypeDesc *>(*copy), size, 0, version, nullptr);
  if (err) {
    if (copy) AZDisposeHandle(copy);
    return err == kErrNotFound || err == kErrMemFull ? err : kErrBadData;
  }
  *map = copy;
  return kErrNone;
}

MgErr findvi::OpenVIFileReadOnly(Path path, ResRefnum *file, uInt32 *type) {
  PathHolder folder(FEmptyPath(nullptr));
  if (!folder.get()) return kErrMemFull;
  if (const MgErr err = FDirName(path, folder.get())) return err;
  const int32 folderKind = FExists(folder.get());
  if (folderKind == 0) return kErrNotFound;
  if (folderKind == 2) return ROpenFile(path, 1, file, type, nullptr);
  Point where{0, 0};
  return ArchiveExtractFileForPath(path, nullptr, file, type, &where);
}

MgErr ReadConnectorPaneTypeMap(Path path, UHandle *map) {
  if (!map) return kErrArg;
  *map = nullptr;
  if (const VI *vi = LoadedFrom(path)) return CopyFromVI(vi, map);
  ResRefnum file = 0;
  uInt32 type = 0;
  if (const MgErr err = findvi::OpenVIFileReadOnly(path, &file, &type)) return err;
  const MgErr err = type == kResTypeVI ? findvi::ReadStoredConnectorPaneMap(file, map) : kErrNotAVIFile;
  (void)RCloseFile(file);
  return err;
}
