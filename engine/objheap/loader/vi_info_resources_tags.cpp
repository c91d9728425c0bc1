// Reading the tags a VI file holds without loading the VI: the file is
// opened read-only (in a folder or inside a VI library), and the tags of
// the VI's id are read in the form of the version that saved it.
#include <new>

#include "objheap/heap/objheap_internal.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/vi_library_cache.h"
#include "zr/vi_tags.h"

namespace {

// The id of the VI's resources, named by the file's name; 0 without one.
int32 VIResourceId(ResRefnum file, Path path) {
  uInt8 name[256];
  return FNamePtr(path, name) == kErrNone ? viload::VIResourceId(file, name) : 0;
}

MgErr ReadTags(ResRefnum file, Path path, VITagList **tags) {
  uInt32 version = 0;
  if (const MgErr err = ArchiveFileVersion(file, &version)) return err;
  auto *read = new (std::nothrow) VITagList;
  if (!read) return kErrMemFull;
  if (const MgErr err = VITagListReadResource(read, file, VIResourceId(file, path), version)) {
    delete read;
    return err;
  }
  *tags = read;
  return kErrNone;
}
}  // namespace

MgErr ReadVIFileTags(Path path, VITagList **tags) {
  if (!tags) return kErrArg;
  *tags = nullptr;
  ResRefnum file = 0;
  uInt32 type = 0;
  if (const MgErr err = findvi::OpenVIFileReadOnly(path, &file, &type)) return err;
  const MgErr err = type == kResTypeVI ? ReadTags(file, path, tags) : kErrNotAVIFile;
  (void)RCloseFile(file);
  return err;
}
