// VIs embedded in their caller's file. An instance (named as
// DecodeInstanceName reads) has its whole file in the caller's 'VINS'
// resource whose id is the instance id, and the caller's 'VINS' 0 lists
// the instance ids (a big-endian count at byte 256, the ids from byte 260).
//
// To be opened, an instance is written to a temporary instance file,
// "instextr<process>_<index>.vi" in the engine's private temporary folder,
// created exclusively. An index is free when its file is missing or can be
// removed and no instance opened under it is still open; every index used
// is remembered so that shutdown removes all the files.
#include <cstring>
#include <vector>

#include "objheap/heap/objheap_internal.h"
#include "platform/big_endian.h"
#include "zr/find_vi_file.h"
#include "zr/memory.h"
#include "zr/printf.h"
#include "zr/support.h"

#define OH_SOURCE "findvi"

namespace {
constexpr uInt32 kInstanceType = FourCharTag("VINS");
constexpr int32 kListCountOffset = 256;
constexpr int32 kListIdsOffset = 260;
// Indexes tried before giving up: far more than loads open at once.
constexpr int32 kMaxInstanceIndex = 1000;

struct OpenInstance {
  int32 index;
  ResRefnum file;
};
std::vector<OpenInstance> gOpen;
int32 gHighestIndex = -1;

// True when the caller's 'VINS' 0 list holds the id; 74 in *err when the
// list is damaged.
bool CallerListsInstance(ResRefnum caller, int32 instanceId, MgErr *err) {
  std::vector<int32> ids;
  *err = ReadInstanceList(caller, &ids);
  if (*err) return false;
  for (const int32 id : ids)
    if (id == instanceId) return true;
  *err = kErrNotFound;
  return false;
}

bool IndexStillOpen(int32 index) {
  for (const OpenInstance &open : gOpen) {
    int32 attributes = 0;
    if (open.index == index && RGetFileAttrs(open.file, &attributes) == kErrNone) return true;
  }
  return false;
}

void ForgetIndex(int32 index) {
  for (auto it = gOpen.begin(); it != gOpen.end();)
    it = it->index == index ? gOpen.erase(it) : it + 1;
}

Path InstanceFilePath(int32 index) {
  Path path = nullptr;
  if (FGetTempDir(&path) != kErrNone) {
    FDestroyPath(&path);
    return nullptr;
  }
  uInt8 name[256];
  PPrintf(name, "instextr%ld_%d.vi", long(ProcessUniqueNumber()), int(index));
  if (FAppendName(path, name) != kErrNone) FDestroyPath(&path);
  return path;
}

// Writes the bytes to a new file at path, which must not exist.
MgErr WriteNewFile(Path path, UHandle data) {
  File file = nullptr;
  if (const MgErr err = FCreate(&file, path, 0600, 0, 0, nullptr)) return err;
  int32 written = 0;
  const int32 size = AZGetHandleSize(data);
  MgErr err = FMWrite(file, size, &written, *data);
  const MgErr closed = FMClose(file);
  if (!err) err = closed;
  if (err) (void)FRemove(path);
  return err;
}

}  // namespace

MgErr ReadInstanceList(ResRefnum caller, std::vector<int32> *ids) {
  ids->clear();
  UHandle list = nullptr;
  MgErr err = RGet(caller, kInstanceType, 0, &list);
  if (err || !list) return err ? err : kErrNotFound;
  const int32 size = AZGetHandleSize(list);
  // The count is checked against the size before any id is read.
  const uInt32 count = size < kListIdsOffset ? 0 : platform::LoadBig32(*list + kListCountOffset);
  if (size < kListIdsOffset || count > uInt32(size - kListIdsOffset) / 4) {
    err = kErrBadData;
  } else {
    for (uInt32 i = 0; i < count; ++i) ids->push_back(int32(platform::LoadBig32(*list + kListIdsOffset + 4 * i)));
  }
  (void)RRelease(list);
  return err;
}

MgErr ExtractInstanceFile(ResRefnum caller, int32 instanceId, int32 permission, ResRefnum *file,
                          Path *instancePath) {
  if (!file || !instancePath) return kErrArg;
  *file = 0;
  *instancePath = nullptr;
  MgErr err = kErrNone;
  if (!CallerListsInstance(caller, instanceId, &err)) return err;
  UHandle data = nullptr;
  if ((err = RGet(caller, kInstanceType, instanceId, &data)) != kErrNone) return err;
  if (!data) return kErrNotFound;
  err = kErrNotFound;
  for (int32 index = 0; index < kMaxInstanceIndex; ++index) {
    if (IndexStillOpen(index)) continue;
    PathHolder path(InstanceFilePath(index));
    if (!path.get()) {
      err = kErrMemFull;
      break;
    }
    // A file left from an earlier use goes; one that cannot go keeps its
    // index.
    if (FExists(path.get()) != 0 && FRemove(path.get()) != kErrNone) continue;
    if (index > gHighestIndex) gHighestIndex = index;
    err = WriteNewFile(path.get(), data);
    if (err == kErrExists) continue;  // made by someone else meanwhile
    if (err) break;
    if ((err = ROpenFile(path.get(), permission, file, nullptr, nullptr)) != kErrNone) {
      (void)FRemove(path.get());
      break;
    }
    ForgetIndex(index);
    gOpen.push_back({index, *file});
    *instancePath = *path.out();
    *path.out() = nullptr;
    break;
  }
  (void)RRelease(data);
  return err;
}

int32 InstanceFileHighestIndex(void) { return gHighestIndex; }

void RemoveInstanceFiles(void) {
  for (int32 index = 0; index <= gHighestIndex; ++index) {
    PathHolder path(InstanceFilePath(index));
    if (path.get() && FExists(path.get()) != 0 && FRemove(path.get()) != kErrNone)
      OH_INTERNAL("could not remove instance file %d", int(index));
  }
  gOpen.clear();
  gHighestIndex = -1;
}

#undef OH_SOURCE
