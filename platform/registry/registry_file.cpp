#include "platform/registry/registry_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/files/file_cache.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_folders.h"
#include "platform/registry/registry_format.h"
#include "platform/registry/registry_seed.h"

namespace platform {

void (*gRegBeforeRenameHook)() = nullptr;

namespace {
constexpr char kStoreFile[] = "/registry";
constexpr char kLockFile[] = "/registry.lock";
constexpr char kTempFile[] = "/registry.tmp";
constexpr char kUserFolderName[] = "/zr";
constexpr char kDefaultMachineFolder[] = "/var/lib/zr";
// A store file larger than this is not one the store wrote.
constexpr size_t kMaxStoreBytes = size_t(64) << 20;

// The user's store is private; the machine's is readable by every user.
mode_t FolderMode(RegStore store) { return store == RegStore::kUser ? 0700 : 0755; }
mode_t FileMode(RegStore store) { return store == RegStore::kUser ? 0600 : 0644; }

int32_t ErrnoResult(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kRegNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kRegDenied;
    default:
      return kRegIoFailed;
  }
}

// The whole store file: kRegNotFound when there is none.
int32_t ReadStoreText(const std::string &path, std::string *text) {
  // O_NONBLOCK: a FIFO in the store's place must not stop the open; the
  // check below refuses it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ErrnoResult(errno);
  struct stat st;
  int32_t result = kRegOk;
  if (fstat(fd, &st) != 0) {
    result = kRegIoFailed;
  } else if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxStoreBytes) {
    result = kRegCorrupt;
  }
  text->clear();
  char chunk[16384];
  while (result == kRegOk) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) result = kRegIoFailed;
      continue;
    }
    text->append(chunk, size_t(n));
    if (text->size() > kMaxStoreBytes) result = kRegCorrupt;
  }
  close(fd);
  return result;
}

// Makes the folder and its missing parents.
int32_t MakeFolders(const std::string &folder, mode_t mode) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return ErrnoResult(errno);
    if (slash == std::string::npos) break;
  }
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return ErrnoResult(errno);
  return S_ISDIR(st.st_mode) ? kRegOk : kRegIoFailed;
}

bool WriteAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

int32_t WriteStoreFile(const std::string &folder, mode_t mode, const std::string &text) {
  const std::string temp = folder + kTempFile;
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return ErrnoResult(errno);
  const bool written = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  const int error = errno;
  if (close(fd) != 0 || !written) return written ? kRegIoFailed : ErrnoResult(error);
  if (gRegBeforeRenameHook) gRegBeforeRenameHook();
  if (rename(temp.c_str(), (folder + kStoreFile).c_str()) != 0) return ErrnoResult(errno);
  // The rename itself lasts once the folder is synced.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return kRegOk;
}

// The store's folder; false when no folder can be named (no home folder).
bool RegStoreFolder(RegStore store, std::string *folder) {
  if (store == RegStore::kMachine) {
    const char *configured = getenv(kMachineRegistryDirEnv);
    *folder = configured && *configured ? configured : kDefaultMachineFolder;
    return true;
  }
  const std::string config = UserConfigFolder();
  if (config.empty()) return false;
  *folder = config + kUserFolderName;
  return true;
}

// What was last read of each store's file.
FileCache<RegNode> &Kept(RegStore store) {
  static FileCache<RegNode> user, machine;
  return store == RegStore::kUser ? user : machine;
}

// The store as its file holds it: kRegNotFound when there is none, and
// kRegCorrupt when the file is not a store.
int32_t ReadStore(RegStore store, const std::string &folder, std::shared_ptr<const RegNode> *root) {
  const std::string path = folder + kStoreFile;
  return Kept(store).Load(
      path,
      [&path](std::shared_ptr<const RegNode> *read) {
        std::string text;
        int32_t result = ReadStoreText(path, &text);
        if (result != kRegOk) return result;
        auto parsed = std::make_shared<RegNode>();
        if (!RegParseStore(text, parsed.get())) return int32_t(kRegCorrupt);
        *read = std::move(parsed);
        return int32_t(kRegOk);
      },
      root);
}

class StoreLock {
 public:
  ~StoreLock() {
    if (fd_ >= 0) close(fd_);  // closing the last descriptor drops the lock
  }
  int32_t Take(const std::string &folder, mode_t mode) {
    fd_ = open((folder + kLockFile).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ < 0) return ErrnoResult(errno);
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) return kRegIoFailed;
    }
    return kRegOk;
  }

 private:
  int fd_ = -1;
};
}  // namespace

int32_t RegUpdateStore(RegStore store, const RegChange &change) {
  std::string folder;
  if (!RegStoreFolder(store, &folder)) return kRegIoFailed;
  int32_t result = MakeFolders(folder, FolderMode(store));
  if (result != kRegOk) return result;
  StoreLock lock;
  result = lock.Take(folder, FileMode(store));
  if (result != kRegOk) return result;

  RegNode root;
  bool seeded = false;
  std::shared_ptr<const RegNode> stored;
  result = ReadStore(store, folder, &stored);
  if (result == kRegNotFound) {
    root = RegSeedStore(store);
    seeded = true;
  } else if (result != kRegOk) {
    return result;
  } else {
    root = *stored;  // the change works on a copy: readers may hold the stored tree
    stored.reset();
  }
  bool changed = false;
  result = change(root, changed);
  if (result != kRegOk || !(changed || seeded)) return result;
  return WriteStoreFile(folder, FileMode(store), RegFormatStore(root));
}

int32_t RegLoadStore(RegStore store, std::shared_ptr<const RegNode> *root) {
  std::string folder;
  if (!RegStoreFolder(store, &folder)) {
    *root = std::make_shared<const RegNode>(RegSeedStore(store));
    return kRegOk;
  }
  int32_t result = ReadStore(store, folder, root);
  if (result != kRegNotFound) return result;
  result = RegUpdateStore(store, [root](RegNode &stored, bool &) {
    *root = std::make_shared<const RegNode>(stored);
    return int32_t(kRegOk);
  });
  // A store that cannot be written (the machine's, for most users) is
  // still read as seeded.
  if (result == kRegDenied || result == kRegIoFailed || result == kRegNotFound) {
    *root = std::make_shared<const RegNode>(RegSeedStore(store));
    return kRegOk;
  }
  return result;
}

}  // namespace platform
