// File information and access rights. Dates are seconds since 1904-01-01
// UTC; a file of 4 GiB or more reports the size 0x7FFFFFFF. A folder's
// size is the number of its entries other than "." and "..".
#include <cstring>
#include <string>
#include <vector>

#include "files/file_manager/native_name_buffer.h"
#include "platform/files/file_system.h"
#include "zr/memory.h"
#include "zr/time.h"

namespace {
constexpr uInt32 kClampedSize = 0x7FFFFFFF;

// Rights are made up from the read-only flag alone: a writable file reports 0666 whatever finer
// mode bits it has on disk.
int32 Permissions(const platform::FileStatus &status) {
  if (status.folder) return status.readOnly ? 0555 : 0777;
  return status.readOnly ? 0444 : 0666;
}

int32 VolumeCount() {
  char letters[32];
  return FMappedDriveLetters(letters, sizeof letters);
}
}  // namespace

MgErr FGetInfo(Path path, FileInfo *info) {
  if (!info || !FIsAbsPath(path)) return kErrArg;
  // Cleared before any lookup, so fields that a later branch skips, such as the dates of a volume
  // root, read as 0.
  std::memset(info, 0, sizeof *info);
  info->type = info->creator = kUnknownFileType;
  // The computer level has no system name to look up, so it is answered here as a folder whose
  // size is the number of mapped volumes.
  if (FIsEmptyPath(path)) {
    info->size = uInt32(VolumeCount());
    info->folder = 1;
    return kErrNone;
  }
  NativeName name;
  if (MgErr err = name.From(path)) return err;
  platform::FileStatus status;
  if (int error = name.StatusFollowingLinks(&status)) return FErrnoToMgErr(error, 0);
  info->permissions = Permissions(status);
  const bool volumeRoot = FDepth(path) == 1;
  if (!volumeRoot) {
    info->created = EngineSeconds32(status.created);
    info->modified = EngineSeconds32(status.modified);
  }
  if (status.folder) {
    std::vector<std::string> names;
    if (int error = platform::ListFolderNames(name.text, &names)) return FErrnoToMgErr(error, 0);
    info->size = uInt32(names.size());
    info->folder = 1;
    return kErrNone;
  }
  if (const uInt32 type = HasRezExt(path)) {
    info->type = type;
    info->creator = kEngineCreator;
  }
  // Sizes below 4 GiB are kept exactly as unsigned values: 3 GiB gives 3221225472, while 4 GiB
  // gives the smaller 0x7FFFFFFF.
  info->size = status.size >= (int64_t(1) << 32) ? kClampedSize : uInt32(status.size);
  return kErrNone;
}

// Applies only the permissions and the modification date. The date is widened to 64 bits before
// the epoch shift, so dates before 1970 become negative instead of wrapping.
MgErr FSetInfo(Path path, const FileInfo *info) {
  if (!info || !FIsAbsPath(path)) return kErrArg;
  NativeName name;
  if (MgErr err = name.From(path)) return err;
  platform::FileStatus status;
  if (int error = name.StatusFollowingLinks(&status)) return FErrnoToMgErr(error, 0);
  // A folder must exist to get this far, but nothing in it is changed.
  if (status.folder) return kErrNone;
  const int16 permissions = int16(info->permissions);
  // Rights go first; if they cannot be set, the date is left as it was.
  if (MgErr err = FSetAccessRights(path, nullptr, nullptr, &permissions)) return err;
  // The system keeps no settable creation time; the modification time is set.
  return FErrnoToMgErr(platform::SetModified(name.text, int64_t(info->modified) - kSeconds1904To1970), 0);
}

MgErr FGetAccessRights(Path path, PStr owner, PStr group, int32 *permissions) {
  if (!owner || !group || !permissions) return kErrArg;
  // Owner and group are reported as empty strings in every successful case. The computer level
  // succeeds too, with permissions 0.
  owner[0] = group[0] = 0;
  *permissions = 0;
  if (FIsEmptyPath(path)) return kErrNone;
  if (!FIsAbsPath(path)) return kErrArg;
  NativeName name;
  if (MgErr err = name.From(path)) return err;
  platform::FileStatus status;
  if (int error = name.StatusFollowingLinks(&status)) return FErrnoToMgErr(error, 0);
  *permissions = Permissions(status);
  return kErrNone;
}

// Only whether the owner may write results: a permission set without any
// write bit makes the file read-only.
MgErr FSetAccessRights(Path path, ConstPStr owner, ConstPStr group, const int16 *permissions) {
  if (!owner && !group && !permissions) return kErrNone;
  // Owner and group are accepted but not applied; without permissions there is nothing to do, and
  // the path is not even checked.
  if (!permissions) return kErrNone;
  if (!FIsAbsPath(path)) return kErrArg;
  NativeName name;
  if (MgErr err = name.From(path)) return err;
  // 0444 & 0222 is 0, so the file becomes read-only; 0644 & 0222 is 0200, so it stays writable.
  return FErrnoToMgErr(platform::SetReadOnly(name.text, (*permissions & 0222) == 0), 0);
}

int32 FGetDefPerm(int32 permissions) {
  // Clears the bits set in the mask: 0777 with a mask of 022 gives 0755.
  return permissions & ~int32(platform::DefaultPermissionMask());
}

// Resizes the caller's handle to 4 bytes, or makes a new one when given null, and zeroes it. On a
// null result a handle passed in has not been disposed of here and still belongs to the caller.
UHandle FGetDefGroup(UHandle group) {
  if (group) {
    if (AZSetHandleSize(group, 4) != kErrNone) return nullptr;
  } else if (!(group = AZNewHandle(4))) {
    return nullptr;
  }
  std::memset(*group, 0, 4);
  return group;
}
