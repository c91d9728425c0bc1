// File, volume and access information (slots 386, 393, 409, 411) and the
// date and time text primitives (slots 561, 562).
#include <algorithm>
#include <cstring>

#include "exec/files/file_prims_internal.h"
#include "zr/file_prims.h"
#include "zr/memory.h"
#include "zr/time.h"

namespace {
// Answer of a request to set a file's type or creator, which files here do
// not carry.
constexpr MgErr kErrTypeCreatorFixed = 12;

// A null text means the output is not wanted and counts as success; a null *text gets a new
// handle, an existing one is resized.
MgErr SetText(LStrHandle *text, const void *bytes, int32 n) {
  if (!text) return kErrNone;
  UHandle h = reinterpret_cast<UHandle>(*text);
  if (MgErr err = DSSetHandleSizeOrNew(&h, n + 4)) return err;
  *text = reinterpret_cast<LStrHandle>(h);
  (**text)->cnt = n;
  if (n) std::memcpy(LStrBuf(**text), bytes, size_t(n));
  return kErrNone;
}

// A long string as a Pascal string (at most 255 bytes).
void ToPStr(LStrHandle text, uInt8 *p) {
  // A null string or a negative count gives length 0, and 300 bytes are cut to 255, the most the
  // length byte p[0] can hold.
  const int32 n = text ? std::min<int32>(std::max<int32>((*text)->cnt, 0), 255) : 0;
  p[0] = uInt8(n);
  if (n) std::memcpy(p + 1, LStrBuf(*text), size_t(n));
}

bool FourChars(LStrHandle text) { return text && (*text)->cnt == 4; }
}  // namespace

MgErr RTFileInfo(Path path, uInt8 *folder, int32 *size, QJTime *modified) {
  // Outputs are zeroed before the first check, so an error return leaves no stale values.
  if (folder) *folder = 0;
  if (size) *size = 0;
  if (modified) std::memset(modified, 0, sizeof *modified);
  if (!FIsAPath(path)) return kErrArg;
  FileInfo info{};
  if (MgErr err = FGetInfo(path, &info)) return err;
  if (folder) *folder = info.folder ? 1 : 0;
  if (size) *size = int32(info.size);
  if (modified) QJTimeSetSeconds(*modified, int64(info.modified));
  return kErrNone;
}

MgErr RTVolumeInfo(Path *path, double *total, double *used, double *free) {
  double totalBytes = 0, freeBytes = 0;
  MgErr err = path && FIsAPath(*path) ? FMGetVolInfo(*path, &freeBytes, &totalBytes) : kErrArg;
  Path volume = nullptr;
  if (err == kErrNone) err = FMGetVolPath(*path, &volume);
  if (err == kErrNone) err = FPathCpy(*path, volume);
  // volume is this function's own path and is freed whether or not the copy into *path worked.
  if (volume) FDestroyPath(&volume);
  if (err != kErrNone) {
    // With both zeroed, used comes out as 0 too; after a success, 100 total and 30 free give 70.
    totalBytes = freeBytes = 0;
    if (path && *path) (void)FNotAPath(*path);
  }
  if (total) *total = totalBytes;
  if (used) *used = totalBytes - freeBytes;
  if (free) *free = freeBytes;
  return err;
}

MgErr RTFileTypeCreator(Path path, LStrHandle newType, LStrHandle newCreator, LStrHandle *type,
                        LStrHandle *creator) {
  // A request to set is answered before the path is looked at: a 3-character type gives kErrArg,
  // two well-formed inputs give kErrTypeCreatorFixed.
  if (newType || newCreator)
    return (newType && !FourChars(newType)) || (newCreator && !FourChars(newCreator)) ? kErrArg : kErrTypeCreatorFixed;
  if (!FIsAPath(path)) return kErrArg;
  FileInfo info{};
  if (MgErr err = FGetInfo(path, &info)) return err;
  if (MgErr err = SetText(type, &info.type, 4)) return err;
  return SetText(creator, &info.creator, 4);
}

MgErr RTFileAccessRights(Path path, LStrHandle newOwner, LStrHandle newGroup, const int16 *newPermissions,
                         LStrHandle *owner, LStrHandle *group, int16 *permissions) {
  if (!FIsAPath(path)) return kErrArg;
  // Changes are made first, so the values read below are those after the change. A null name is
  // passed on as null, which keeps it distinct from an empty one.
  if (newOwner || newGroup || newPermissions) {
    uInt8 ownerName[256], groupName[256];
    ToPStr(newOwner, ownerName);
    ToPStr(newGroup, groupName);
    if (MgErr err = FSetAccessRights(path, newOwner ? ownerName : nullptr, newGroup ? groupName : nullptr,
                                     newPermissions))
      return err;
  }
  uInt8 ownerName[256] = {0}, groupName[256] = {0};
  int32 rights = 0;
  if (MgErr err = FGetAccessRights(path, ownerName, groupName, &rights)) return err;
  if (permissions) *permissions = int16(rights);
  // Byte 0 of a Pascal string is its length, so the text starts at byte 1.
  if (MgErr err = SetText(owner, ownerName + 1, ownerName[0])) return err;
  return SetText(group, groupName + 1, groupName[0]);
}

MgErr RTDateString(uInt32 seconds, int32 style, LStrHandle *text) {
  // Style 3 is mapped before the clamp, which would make it 2; the clamp turns -1 into 0 and 7
  // into 2.
  if (style == 3) style = 0;
  style = std::min<int32>(std::max<int32>(style, 0), 2);
  char buffer[256] = {0};
  DateStringByStyle(seconds, style, buffer);
  return SetText(text, buffer, int32(strnlen(buffer, sizeof buffer - 1)));
}

MgErr RTTimeString(uInt32 seconds, int32 withSeconds, LStrHandle *text) {
  char buffer[256] = {0};
  TimeString(seconds, withSeconds, buffer);
  return SetText(text, buffer, int32(strnlen(buffer, sizeof buffer - 1)));
}
