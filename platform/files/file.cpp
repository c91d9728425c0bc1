// Open files and the table of the engine's own opens that emulates sharing
// modes (see file.h).
#include "platform/files/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <vector>

struct PlatformFile {
  int fd;
  dev_t device;
  ino_t inode;
  bool reads;
  bool writes;
  platform::FileShare share;
  int statusFlags;          // the status flags of the open, without O_APPEND
  bool unseekable = false;  // the system answered ESPIPE to a seek
  // O_APPEND is set on the open file (FileAppend); writers on several
  // threads may share the file.
  std::atomic<bool> appending{false};
};

namespace platform {
namespace {
std::mutex gOpensLock;
std::vector<PlatformFile *> gOpens;  // under gOpensLock

bool SharesRead(FileShare s) { return s != FileShare::kNone; }
bool SharesWrite(FileShare s) { return s == FileShare::kReadWrite; }

bool Conflicts(const PlatformFile &held, const PlatformFile &asked) {
  if (asked.reads && !SharesRead(held.share)) return true;
  if (asked.writes && !SharesWrite(held.share)) return true;
  if (held.reads && !SharesRead(asked.share)) return true;
  if (held.writes && !SharesWrite(asked.share)) return true;
  return false;
}

// Admits the open into the table unless it conflicts with one there.
bool Admit(PlatformFile *file) {
  std::lock_guard<std::mutex> hold(gOpensLock);
  for (const PlatformFile *held : gOpens)
    if (held->device == file->device && held->inode == file->inode && Conflicts(*held, *file)) return false;
  gOpens.push_back(file);
  return true;
}

void Release(PlatformFile *file) {
  std::lock_guard<std::mutex> hold(gOpensLock);
  for (auto it = gOpens.begin(); it != gOpens.end(); ++it)
    if (*it == file) {
      gOpens.erase(it);
      return;
    }
}

// Opens and admits the file; regularOnly asks for an open that cannot block
// and refuses anything but a regular file. *size, when asked, is the size
// the open file had before any truncation.
int Open(const char *name, FileAccess access, FileShare share, FileCreation creation, bool regularOnly,
         PlatformFile **file, int64_t *size = nullptr) {
  *file = nullptr;
  const int statusFlags = regularOnly ? O_NONBLOCK : 0;
  int flags = O_CLOEXEC | O_NOCTTY | statusFlags;
  flags |= access == FileAccess::kRead ? O_RDONLY : access == FileAccess::kWrite ? O_WRONLY : O_RDWR;
  if (creation == FileCreation::kNew) flags |= O_CREAT | O_EXCL;
  if (creation == FileCreation::kAlways) flags |= O_CREAT;
  // Truncation waits until the open is admitted: a refused open must not
  // have cut another holder's file.
  const int fd = open(name, flags, 0666);
  if (fd < 0) return errno;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = errno;
    close(fd);
    return S_ISDIR(st.st_mode) ? EISDIR : err;
  }
  // O_NONBLOCK changes nothing for a regular file, so it stays set.
  if (regularOnly && !S_ISREG(st.st_mode)) {
    close(fd);
    return EINVAL;
  }
  auto *f = new (std::nothrow)
      PlatformFile{fd, st.st_dev, st.st_ino, access != FileAccess::kWrite, access != FileAccess::kRead, share,
                   statusFlags};
  if (!f) {
    close(fd);
    return ENOMEM;
  }
  if (!Admit(f)) {
    close(fd);
    delete f;
    return kFileShareViolation;
  }
  const bool truncate = creation == FileCreation::kExistingTruncate || creation == FileCreation::kAlways;
  if (truncate && st.st_size != 0 && ftruncate(fd, 0) != 0) {
    const int err = errno;
    FileClose(f);
    return err;
  }
  if (size) *size = int64_t(st.st_size);
  *file = f;
  return 0;
}
}  // namespace

int FileOpen(const char *name, FileAccess access, FileShare share, FileCreation creation, PlatformFile **file) {
  return Open(name, access, share, creation, false, file);
}

int FileOpenRegular(const char *name, FileAccess access, FileShare share, PlatformFile **file) {
  return Open(name, access, share, FileCreation::kExisting, true, file);
}

int ReadRegularFile(const char *name, size_t limit, std::string *bytes) {
  PlatformFile *file = nullptr;
  int64_t size = 0;
  if (const int err = Open(name, FileAccess::kRead, FileShare::kReadWrite, FileCreation::kExisting, true, &file, &size))
    return err;
  // The open's own status gives the size: the file was only opened since.
  int err = uint64_t(size) > limit ? EFBIG : 0;
  if (err == 0) {
    bytes->resize(size_t(size));
    size_t done = 0;
    err = FileRead(file, bytes->data(), bytes->size(), &done);
    bytes->resize(done);
  }
  FileClose(file);
  return err;
}

int FileClose(PlatformFile *file) {
  Release(file);
  const int result = close(file->fd);
  delete file;
  return result == 0 ? 0 : errno;
}

int FileRead(PlatformFile *file, void *buffer, size_t count, size_t *done) {
  *done = 0;
  while (*done < count) {
    const ssize_t n = read(file->fd, static_cast<char *>(buffer) + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    *done += size_t(n);
  }
  return 0;
}

namespace {
// Turns the system's append mode of the open file on or off; a call only
// when it changes.
int SetAppending(PlatformFile *file, bool on) {
  if (file->appending.load(std::memory_order_relaxed) == on) return 0;
  if (fcntl(file->fd, F_SETFL, file->statusFlags | (on ? O_APPEND : 0)) != 0) return errno;
  file->appending.store(on, std::memory_order_relaxed);
  return 0;
}

// Writes all the bytes, at the position or, in append mode, at the end.
int Write(PlatformFile *file, bool append, const void *buffer, size_t count, size_t *done) {
  *done = 0;
  if (const int err = SetAppending(file, append)) return err;
  while (*done < count) {
    const ssize_t n = write(file->fd, static_cast<const char *>(buffer) + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    *done += size_t(n);
  }
  return 0;
}
}  // namespace

int FileWrite(PlatformFile *file, const void *buffer, size_t count, size_t *done) {
  return Write(file, false, buffer, count, done);
}

namespace {
// A pipe or a terminal never gains a position: once the system said so,
// it is answered without asking again (callers that write to such a file
// ask before every write).
off_t Seek(PlatformFile *file, off_t offset, int whence) {
  if (file->unseekable) {
    errno = ESPIPE;
    return -1;
  }
  const off_t at = lseek(file->fd, offset, whence);
  if (at < 0 && errno == ESPIPE) file->unseekable = true;
  return at;
}
}  // namespace

int FileTell(PlatformFile *file, int64_t *position) {
  const off_t at = Seek(file, 0, SEEK_CUR);
  if (at < 0) return errno;
  *position = at;
  return 0;
}

int FileSetPosition(PlatformFile *file, int64_t position) {
  return Seek(file, off_t(position), SEEK_SET) < 0 ? errno : 0;
}

int FileSetPositionToEnd(PlatformFile *file) { return Seek(file, 0, SEEK_END) < 0 ? errno : 0; }

int FileAppend(PlatformFile *file, const void *buffer, size_t count, size_t *done) {
  if (count > 0) return Write(file, true, buffer, count, done);
  *done = 0;
  const int err = FileSetPositionToEnd(file);
  return err == ESPIPE ? 0 : err;
}

int FileSize(PlatformFile *file, int64_t *size) {
  struct stat st {};
  if (fstat(file->fd, &st) != 0) return errno;
  *size = st.st_size;
  return 0;
}

int FileSetSize(PlatformFile *file, int64_t size) { return ftruncate(file->fd, off_t(size)) == 0 ? 0 : errno; }

int FileLockRange(PlatformFile *file, int64_t offset, int64_t count, bool lock) {
  struct flock range {};
  range.l_type = short(lock ? (file->writes ? F_WRLCK : F_RDLCK) : F_UNLCK);
  range.l_whence = SEEK_SET;
  range.l_start = off_t(offset);
  range.l_len = off_t(count);
  return fcntl(file->fd, F_SETLK, &range) == 0 ? 0 : errno;
}

int FileTimes(PlatformFile *file, int64_t *modified, bool *readOnly) {
  struct stat st {};
  if (fstat(file->fd, &st) != 0) return errno;
  *modified = st.st_mtim.tv_sec;
  *readOnly = (st.st_mode & S_IWUSR) == 0;
  return 0;
}

int FileGetStamp(PlatformFile *file, FileStamp *stamp) { return ReadDescriptorStamp(file->fd, stamp) ? 0 : errno; }

bool ReadExactlyAt(int fd, void *buffer, size_t count, int64_t offset) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, static_cast<char *>(buffer) + done, count - done, off_t(offset + int64_t(done)));
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}
}  // namespace platform
