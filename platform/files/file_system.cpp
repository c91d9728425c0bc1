// Files and folders by name (see file_system.h).
#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/files/statx_stamp.h"

namespace platform {
namespace {
// A write may take fewer bytes than asked, so the inner loop goes on where the last one stopped:
// of 65536 bytes read, a write of 40000 is followed by one of 25536 from offset 40000.
int CopyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(to, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return errno;
      done += w;
    }
  }
}

// lstat makes a symbolic link a leaf: the link goes, what it leads to stays. A folder is listed in
// full before its first entry is removed, and is itself removed last, as rmdir takes only an empty
// one. The first error ends the walk with the rest still in place.
int RemoveTree(const std::string &name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return unlink(name.c_str()) == 0 ? 0 : errno;
  std::vector<FolderEntry> entries;
  if (int err = ListFolder(name.c_str(), &entries)) return err;
  for (const FolderEntry &e : entries)
    if (int err = RemoveTree(name + "/" + e.name)) return err;
  return rmdir(name.c_str()) == 0 ? 0 : errno;
}

// Copies a file, a symbolic link or a whole folder to a new name.
int CopyTree(const std::string &from, const std::string &to) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) {
    std::string target(size_t(st.st_size) + 1, '\0');
    // readlink adds no terminating zero and returns the length, so the text is cut to n. The new
    // link gets the same text, so a relative one is resolved from its new place.
    const ssize_t n = readlink(from.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    target.resize(size_t(n));
    return symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  if (!S_ISDIR(st.st_mode)) return CopyFileTo(from.c_str(), to.c_str());
  if (mkdir(to.c_str(), st.st_mode & 07777) != 0) return errno;
  std::vector<FolderEntry> entries;
  if (int err = ListFolder(from.c_str(), &entries)) return err;
  for (const FolderEntry &e : entries)
    if (int err = CopyTree(from + "/" + e.name, to + "/" + e.name)) return err;
  return 0;
}
}  // namespace

int FileStatusOf(const char *name, bool followLinks, FileStatus *status) {
  struct statx sx;
  const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  if (statx(AT_FDCWD, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return errno;
  status->link = S_ISLNK(sx.stx_mode);
  StampFromStatx(sx, &status->stamp);
  status->folder = S_ISDIR(sx.stx_mode);
  status->regular = S_ISREG(sx.stx_mode);
  status->readOnly = (sx.stx_mode & S_IWUSR) == 0;
  status->size = int64_t(sx.stx_size);
  status->modified = sx.stx_mtime.tv_sec;
  // A file system without creation times leaves STATX_BTIME out of the returned mask although it
  // was asked for, so the mask decides whether the field may be used.
  status->created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  return 0;
}

namespace {
// Calls each(fd, name) for the entries of the folder other than "." and
// "..", fd being the open folder's descriptor.
template <typename Each>
int ForEachEntry(const char *name, Each each) {
  const int fd = open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // On success the stream owns fd and closedir closes it; only after a failure must fd be closed
  // here.
  DIR *dir = fdopendir(fd);
  if (!dir) {
    const int err = errno;
    close(fd);
    return err;
  }
  for (;;) {
    // readdir returns null at the end as well as on an error, and only errno tells them apart. The
    // callback may have changed errno, so it is cleared before each read.
    errno = 0;
    const dirent *d = readdir(dir);
    if (!d) break;
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    each(fd, d->d_name);
  }
  const int err = errno;
  closedir(dir);
  return err;
}
}  // namespace

int ListFolder(const char *name, std::vector<FolderEntry> *entries) {
  entries->clear();
  return ForEachEntry(name, [entries](int fd, const char *entryName) {
    FolderEntry entry;
    entry.name = entryName;
    struct stat st;
    // Flag 0 follows links: a link to a folder is listed as a folder, and one that leads nowhere
    // as unreadable, without failing the listing. RemoveTree and CopyTree therefore look at each
    // entry again with lstat.
    if (fstatat(fd, entryName, &st, 0) == 0)
      entry.folder = S_ISDIR(st.st_mode);
    else
      entry.unreadable = true;
    entries->push_back(std::move(entry));
  });
}

int ListFolderNames(const char *name, std::vector<std::string> *names) {
  names->clear();
  return ForEachEntry(name, [names](int, const char *entryName) { names->emplace_back(entryName); });
}

int RenameNoReplace(const char *from, const char *to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // The file system cannot rename without replacing: look first.
    struct stat st;
    if (lstat(to, &st) == 0) return EEXIST;
    if (rename(from, to) == 0) return 0;
    err = errno;
  }
  // EXDEV from either rename leads to the copy. The destination is looked at first because a
  // failed copy is cleared away with RemoveTree, which would also take what stood there before.
  // The source is removed only once the whole copy has succeeded.
  if (err != EXDEV) return err;
  struct stat st;
  if (lstat(to, &st) == 0) return EEXIST;
  if (int copyErr = CopyTree(from, to)) {
    RemoveTree(to);
    return copyErr;
  }
  return RemoveTree(from);
}

int RenameReplacing(const char *from, const char *to) { return rename(from, to) == 0 ? 0 : errno; }

int CopyFileTo(const char *from, const char *to) {
  const int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = errno;
    close(in);
    return S_ISDIR(st.st_mode) ? EISDIR : err;
  }
  // With O_EXCL an existing destination fails here and returns early, so the unlink at the end
  // only concerns a file this call made.
  const int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    const int err = errno;
    close(in);
    return err;
  }
  int err = CopyBytes(in, out);
  if (!err) {
    // Set after the bytes, since writing moves the modification time. The result is not checked: a
    // copy whose times cannot be set still counts as made.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
  }
  if (close(out) != 0 && !err) err = errno;
  close(in);
  if (err) unlink(to);
  return err;
}

int RemoveEntry(const char *name) {
  struct stat st;
  if (lstat(name, &st) != 0) return errno;
  const int result = S_ISDIR(st.st_mode) ? rmdir(name) : unlink(name);
  return result == 0 ? 0 : errno;
}

int MakeFolder(const char *name) { return mkdir(name, 0777) == 0 ? 0 : errno; }

int SetReadOnly(const char *name, bool readOnly) {
  struct stat st;
  if (stat(name, &st) != 0) return errno;
  // Write permission comes back only as far as the mask allows, and for the owner regardless: with
  // mask 022, mode 0444 becomes 0644; with mask 002 it becomes 0664.
  const mode_t writable = 0222 & ~DefaultPermissionMask();
  mode_t mode = st.st_mode & 07777;
  mode = readOnly ? (mode & ~0222) : (mode | writable | S_IWUSR);
  return chmod(name, mode) == 0 ? 0 : errno;
}

int SetModified(const char *name, int64_t modified) {
  struct timespec times[2];
  // Leaves the access time as it is.
  times[0].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = 0;
  times[1].tv_sec = time_t(modified);
  times[1].tv_nsec = 0;
  return utimensat(AT_FDCWD, name, times, 0) == 0 ? 0 : errno;
}

int VolumeSizes(const char *name, uint64_t *total, uint64_t *free) {
  struct statvfs vfs;
  if (statvfs(name, &vfs) != 0) return errno;
  *total = uint64_t(vfs.f_blocks) * vfs.f_frsize;
  *free = uint64_t(vfs.f_bavail) * vfs.f_frsize;
  return 0;
}

int CurrentFolder(std::string *name) {
  std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
  if (!cwd) return errno;
  *name = cwd.get();
  return 0;
}

int SetCurrentFolder(const char *name) { return chdir(name) == 0 ? 0 : errno; }

int AbsoluteName(const char *name, std::string *absolute) {
  std::error_code error;
  // In /home/a, the name "../b//c" first becomes "/home/a/../b//c" and is then normalised to
  // "/home/b/c". Nothing needs to exist under that name.
  const std::filesystem::path path = std::filesystem::absolute(name, error);
  if (error) return error.value();
  *absolute = path.lexically_normal().string();
  return 0;
}

// The kernel shows the process's mask in /proc/self/status; reading it
// there leaves the mask alone. Without that file the mask can only be read
// by setting it and setting it back, which is serialised here so that two
// readers never restore each other's temporary value.
unsigned DefaultPermissionMask() {
  if (FILE *status = fopen("/proc/self/status", "re")) {
    char line[128];
    unsigned mask = 0;
    bool found = false;
    while (!found && fgets(line, sizeof line, status)) found = sscanf(line, "Umask: %o", &mask) == 1;
    fclose(status);
    if (found) return mask & 0777;
  }
  static std::mutex maskLock;
  std::lock_guard<std::mutex> hold(maskLock);
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

int WriteNewFile(const char *folder, const char *prefix, const void *bytes, size_t size, std::string *name) {
  std::string made = std::string(folder) + "/" + prefix + "XXXXXX";
  const int fd = mkostemp(made.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  const char *from = static_cast<const char *>(bytes);
  int error = 0;
  // A write that takes nothing yet reports no error ends the loop as EIO, as repeating it might
  // never finish. Size 0 skips the loop and leaves an empty file.
  for (size_t done = 0; done < size && !error;) {
    const ssize_t n = write(fd, from + done, size - done);
    if (n > 0)
      done += size_t(n);
    else
      error = n < 0 ? errno : EIO;
  }
  if (!error && fsync(fd) != 0) error = errno;
  close(fd);
  if (error) {
    unlink(made.c_str());
    return error;
  }
  *name = made;
  return 0;
}
}  // namespace platform
