// Volumes: the volume a path lies on and its sizes.
#include "files/file_manager/native_name_buffer.h"
#include "platform/files/file_system.h"

namespace {
constexpr uInt32 kTooLarge = 0xFFFFFFFF;

uInt32 Clamp(uint64_t bytes) { return bytes > kTooLarge ? kTooLarge : uInt32(bytes); }

MgErr VolumeSizes(Path path, uint64_t *total, uint64_t *free) {
  // Must start null: FMGetVolPath hands the old value of *out to FMakePath.
  Path volume = nullptr;
  if (MgErr err = FMGetVolPath(path, &volume)) return err;
  NativeName name;
  MgErr err = name.From(volume);
  FDestroyPath(&volume);
  if (err) return err;
  return FErrnoToMgErr(platform::VolumeSizes(name.text, total, free), 0);
}
}  // namespace

MgErr FMGetVolPath(Path path, Path *out) {
  if (!out) return kErrArg;
  if (!FIsAbsPath(path) || FIsEmptyPath(path)) return kErrArg;
  int32 kind = 0;
  uInt8 first[256];
  // An absolute path passes only if its first name is one character long, as in a drive letter;
  // other kinds skip that test.
  if (FGetPathType(path, &kind) || FNthName(path, 0, first) || (kind == kPathAbsolute && first[0] != 1)) return kErrArg;
  *out = FMakePath(*out, kind, first, nullptr);
  return *out ? kErrNone : kErrMemFull;
}

MgErr FGetVolInfo(Path path, VolumeInfo *info) {
  if (!info) return kErrArg;
  uint64_t total = 0, free = 0;
  // A failure returns here, before the caller's path is cut or info is written.
  if (MgErr err = VolumeSizes(path, &total, &free)) return err;
  // The caller's path is cut down to its volume.
  (void)FVolName(path, path);
  info->total = Clamp(total);
  info->free = Clamp(free);
  // Subtracts before clamping: with 6 GiB total and 5 GiB free, both of those read 0xFFFFFFFF, yet
  // used is exactly 1 GiB.
  info->used = Clamp(total - free);
  return kErrNone;
}

MgErr FMGetVolInfo(Path path, double *freeBytes, double *totalBytes) {
  uint64_t total = 0, free = 0;
  const MgErr err = VolumeSizes(path, &total, &free);
  // On failure each output that was passed becomes 0; either pointer may be null.
  if (freeBytes) *freeBytes = err ? 0 : double(free);
  if (totalBytes) *totalBytes = err ? 0 : double(total);
  return err;
}
