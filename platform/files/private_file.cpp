#include "platform/files/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {
bool FolderIsPrivate(int folder) {
  struct stat info;
  return fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
}  // namespace

bool IsPrivateFolder(const char *folder) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = FolderIsPrivate(fd);
  close(fd);
  return ok;
}

bool MakePrivateFolder(const char *folder) {
  // A folder that is there already (as at every start but the first) needs
  // no folder above it made.
  if (IsPrivateFolder(folder)) return true;
  const std::string name(folder);
  for (size_t slash = name.find('/', 1); slash != std::string::npos; slash = name.find('/', slash + 1))
    mkdir(name.substr(0, slash).c_str(), 0700);
  mkdir(name.c_str(), 0700);
  return IsPrivateFolder(folder);
}

FILE *OpenPrivateFile(const char *name, PrivateFileMode mode) {
  const std::string path(name);
  const size_t slash = path.rfind('/');
  const std::string folderName = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  const int folder = open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return nullptr;
  if (!FolderIsPrivate(folder)) {
    close(folder);
    errno = EACCES;
    return nullptr;
  }
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (mode == PrivateFileMode::kAppend ? O_APPEND : 0);
  const int fd = openat(folder, leaf.c_str(), flags, 0600);
  close(folder);
  if (fd < 0) return nullptr;
  // An empty file (one made just now) is left as it is: a truncation
  // costs the file system a change of its own.
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 || info.st_uid != geteuid() ||
      (mode == PrivateFileMode::kTruncate && info.st_size != 0 && ftruncate(fd, 0) != 0)) {
    close(fd);
    errno = EACCES;
    return nullptr;
  }
  FILE *stream = fdopen(fd, mode == PrivateFileMode::kAppend ? "a" : "w");
  if (!stream) close(fd);
  return stream;
}
}  // namespace platform
