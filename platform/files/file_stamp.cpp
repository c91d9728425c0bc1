/*
 * Turns statx results into stamps and judges whether a stamp is old enough to rely on. Both
 * readers fill the stamp through StampFromStatx, so a name and a descriptor of the same unchanged
 * file compare equal. On failure the caller's stamp is left untouched.
 */
#include "platform/files/file_stamp.h"

#include <sys/sysmacros.h>

#include "platform/files/statx_stamp.h"
#include "platform/time/clock.h"

namespace platform {
void StampFromStatx(const struct statx &sx, FileStamp *stamp) {
  // The device number as stat gives it.
  stamp->device = uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor));
  stamp->inode = uint64_t(sx.stx_ino);
  stamp->size = int64_t(sx.stx_size);
  stamp->modifiedSeconds = int64_t(sx.stx_mtime.tv_sec);
  stamp->modifiedNanoseconds = int64_t(sx.stx_mtime.tv_nsec);
  stamp->changedSeconds = int64_t(sx.stx_ctime.tv_sec);
  stamp->changedNanoseconds = int64_t(sx.stx_ctime.tv_nsec);
}

bool ReadFileStamp(const std::string &name, FileStamp *stamp) {
  struct statx sx;
  if (statx(AT_FDCWD, name.c_str(), 0, STATX_BASIC_STATS, &sx) != 0) return false;
  StampFromStatx(sx, stamp);
  return true;
}

bool ReadDescriptorStamp(int fd, FileStamp *stamp) {
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) != 0) return false;
  StampFromStatx(sx, stamp);
  return true;
}

bool IsSettled(const FileStamp &stamp) {
  const WallTime now = WallClockNow();
  // With the clock at 100.5 s the limit is 98.5 s: a modification at 98.4 is settled, one at
  // exactly 98.5 or in the future is not.
  const int64_t settledBefore = now.seconds - kFileTimeSlackSeconds;
  return stamp.modifiedSeconds < settledBefore ||
         (stamp.modifiedSeconds == settledBefore && stamp.modifiedNanoseconds < now.nanoseconds);
}
}  // namespace platform
