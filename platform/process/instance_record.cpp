#include "platform/process/instance_record.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string KeyedName(const char *prefix, const std::string &key) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char name[96];
  snprintf(name, sizeof name, "%s-%u-%016" PRIx64, prefix, unsigned(getuid()), hash);
  return name;
}

InstanceRecord::~InstanceRecord() { Close(); }

namespace {
// True when the name still leads to the object open on fd: a holder that
// ends removes the name, and an opener that raced with that removal must
// not hold a record that no later start can find.
bool NameStillNames(const std::string &name, int fd) {
  const int again = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (again < 0) return false;
  struct stat a {}, b {};
  const bool same = fstat(fd, &a) == 0 && fstat(again, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  close(again);
  return same;
}
}  // namespace

InstanceRecord::OpenResult InstanceRecord::Open(const std::string &key, size_t size) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (const auto result = OpenOnce("/" + KeyedName("zr", key), size)) return *result;
  }
  return OpenResult::kFailed;
}

std::optional<InstanceRecord::OpenResult> InstanceRecord::OpenOnce(const std::string &name, size_t size) {
  Close();
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return OpenResult::kFailed;
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_uid != getuid()) {
    close(fd);
    return OpenResult::kFailed;
  }
  const bool first = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (!first && errno != EWOULDBLOCK) {
    close(fd);
    return OpenResult::kFailed;
  }
  if (first && !NameStillNames(name, fd)) {
    close(fd);
    return std::nullopt;
  }
  if (first && ftruncate(fd, off_t(size)) != 0) {
    close(fd);
    return OpenResult::kFailed;
  }
  if (!first && st.st_size < off_t(size)) {
    // The holder has not sized the record yet: treat it as running.
    close(fd);
    return OpenResult::kOtherRunning;
  }
  void *view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    close(fd);
    return OpenResult::kFailed;
  }
  fd_ = fd;
  data_ = static_cast<uint8_t *>(view);
  size_ = size;
  holder_ = first;
  name_ = name;
  if (first) memset(data_, 0, size_);
  return first ? OpenResult::kFirst : OpenResult::kOtherRunning;
}

void InstanceRecord::Close() {
  // The holder removes the name before it lets the lock go, so the next
  // start creates a fresh record.
  if (holder_) shm_unlink(name_.c_str());
  if (data_) munmap(data_, size_);
  if (fd_ >= 0) close(fd_);  // closing the descriptor drops the lock
  data_ = nullptr;
  fd_ = -1;
  size_ = 0;
  holder_ = false;
}
}  // namespace platform
