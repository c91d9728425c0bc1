// What one stat call tells of a file's version: which file it is, its size,
// and when its contents and its attributes last changed. Readers that keep
// what they made of a file compare stamps to tell whether it changed since.
//
// File times come from a clock that advances in ticks, and some file
// systems keep only whole seconds (or two): a change made just after a
// stamp was taken may leave the file's times as they were, and with the
// same size its stamp would not tell the change. A stamp whose
// modification time lies more than kFileTimeSlackSeconds in the past is
// settled: any later change of the contents is stamped later. (A program
// that puts the old modification time back after a change, as copying with
// times kept does, still moves the change time, which no program can set;
// only a change in the same clock tick as the stamped change time goes
// unseen then.)
#pragma once

#include <cstdint>
#include <string>

namespace platform {
constexpr int64_t kFileTimeSlackSeconds = 2;

struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  int64_t changedSeconds = 0;
  int64_t changedNanoseconds = 0;

  bool operator==(const FileStamp &) const = default;
};

// The named file's stamp; false when the file cannot be looked at.
[[nodiscard]] bool ReadFileStamp(const std::string &name, FileStamp *stamp);
// The same for an open file descriptor.
[[nodiscard]] bool ReadDescriptorStamp(int fd, FileStamp *stamp);

// Whether every later change of the file's contents must give it another
// stamp (see above), by the wall clock now.
bool IsSettled(const FileStamp &stamp);
}  // namespace platform
