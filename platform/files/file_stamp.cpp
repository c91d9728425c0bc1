#include "platform/files/file_stamp.h"

#include <sys/stat.h>

#include "platform/time/clock.h"

namespace platform {
namespace {
void Fill(const struct stat &st, FileStamp *stamp) {
  stamp->device = uint64_t(st.st_dev);
  stamp->inode = uint64_t(st.st_ino);
  stamp->size = int64_t(st.st_size);
  stamp->modifiedSeconds = int64_t(st.st_mtim.tv_sec);
  stamp->modifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
  stamp->changedSeconds = int64_t(st.st_ctim.tv_sec);
  stamp->changedNanoseconds = int64_t(st.st_ctim.tv_nsec);
}
}  // namespace

bool ReadFileStamp(const std::string &name, FileStamp *stamp) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return false;
  Fill(st, stamp);
  return true;
}

bool ReadDescriptorStamp(int fd, FileStamp *stamp) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  Fill(st, stamp);
  return true;
}

bool IsSettled(const FileStamp &stamp) {
  const WallTime now = WallClockNow();
  const int64_t settledBefore = now.seconds - kFileTimeSlackSeconds;
  return stamp.modifiedSeconds < settledBefore ||
         (stamp.modifiedSeconds == settledBefore && stamp.modifiedNanoseconds < now.nanoseconds);
}
}  // namespace platform
