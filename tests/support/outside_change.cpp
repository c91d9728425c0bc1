/*
 * Alters a file in ways that leave a caching reader few signs of it. ChangeFromOutside takes the
 * file's stat first, checks that the new text's size suits the kind of change, writes, puts old
 * times back where the kind asks for it, and finally checks the resulting size. Failures are
 * reported as fatal googletest assertions, which leave only the function they stand in.
 */
#include "tests/support/outside_change.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "tests/support/child_process.h"

namespace {
void SetTimes(const std::string &path, const struct timespec &accessed, const struct timespec &modified) {
  const struct timespec times[2] = {accessed, modified};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}
}  // namespace

void BackdateFile(const std::string &path) {
  struct timespec hourAgo;
  clock_gettime(CLOCK_REALTIME, &hourAgo);
  hourAgo.tv_sec -= 3600;
  SetTimes(path, hourAgo, hourAgo);
}

const std::vector<NamedOutsideChange> &EveryOutsideChange() {
  static const std::vector<NamedOutsideChange> changes = {
      {OutsideChange::kRewriteInPlace, "rewritten in place"},
      {OutsideChange::kReplaceKeepingTimes, "replaced by a file of the same size and times"},
      {OutsideChange::kResizeKeepingTimes, "resized with its modification time put back"},
  };
  return changes;
}

void ChangeFromOutside(const std::string &path, const std::string &text, OutsideChange how) {
  struct stat before;
  ASSERT_EQ(stat(path.c_str(), &before), 0) << path;
  switch (how) {
    case OutsideChange::kRewriteInPlace:
      ASSERT_EQ(off_t(text.size()), before.st_size) << "a rewrite in place keeps the size";
      WriteFile(path, text);
      break;
    case OutsideChange::kReplaceKeepingTimes: {
      ASSERT_EQ(off_t(text.size()), before.st_size) << "the replacement keeps the size";
      const std::string replacement = path + ".replacement";
      WriteFile(replacement, text);
      // The times are set before the rename, so the path never shows the new contents with a fresh
      // modification time. What still differs is the file's identity.
      SetTimes(replacement, before.st_atim, before.st_mtim);
      ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0) << path;
      break;
    }
    case OutsideChange::kResizeKeepingTimes:
      ASSERT_NE(off_t(text.size()), before.st_size) << "the resize changes the size";
      WriteFile(path, text);
      // Has to follow the write, which would move the modification time again.
      SetTimes(path, before.st_atim, before.st_mtim);
      break;
  }
  struct stat after;
  ASSERT_EQ(stat(path.c_str(), &after), 0) << path;
  ASSERT_EQ(after.st_size, off_t(text.size())) << path;
}
