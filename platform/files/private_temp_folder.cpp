// The process's private temporary folder (see file_system.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/files/file_system.h"

namespace platform {
namespace {
constexpr char kRunFolderPrefix[] = "zr-run-";
constexpr size_t kRunFolderPrefixLength = sizeof kRunFolderPrefix - 1;
std::mutex gTempLock;
std::string gTempFolder;   // under gTempLock
std::string gRunsFolder;   // the user's folder that holds it, under gTempLock
int gTempFolderLock = -1;  // under gTempLock
pid_t gTempFolderMaker = 0;  // the process that made it, under gTempLock

// The folders of ended runs: this user's "zr-run-" folders in the given
// folder whose lock nobody holds. The lock, taken here, keeps two starts
// from removing the same folder at once; links are never followed.
void RemoveEndedRunFolders(const std::string &runs) {
  DIR *folder = opendir(runs.c_str());
  if (!folder) return;
  while (const dirent *entry = readdir(folder)) {
    if (strncmp(entry->d_name, kRunFolderPrefix, kRunFolderPrefixLength) != 0) continue;
    const std::string path = runs + "/" + entry->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    close(fd);
  }
  closedir(folder);
}

// Makes the folder under a name no sweep looks at, locks it, and only
// then gives it its "zr-run-" name, so that no start ever sees it unlocked.
int MakeRunFolder(const std::string &runs, std::string *made, int *lock) {
  std::string fresh = runs + "/zr-new-XXXXXX";
  if (!mkdtemp(fresh.data())) return errno;
  const int fd = open(fresh.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  if (!error && flock(fd, LOCK_EX | LOCK_NB) != 0) error = errno;
  const std::string named = runs + "/" + kRunFolderPrefix + fresh.substr(fresh.size() - 6);
  if (!error && renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) != 0) error = errno;
  if (error) {
    if (fd >= 0) close(fd);
    rmdir(fresh.c_str());
    return error;
  }
  *made = named;
  *lock = fd;
  return 0;
}

// The user's own folder of run folders in the base: "zr-" and the
// effective user id, made with mode 0700 when missing and removed by the
// last run that leaves it empty. Listing it, a start finds the ended runs
// without reading the whole of a shared temporary folder. Only a folder
// (never a link) that this user owns and that nobody else may enter is
// taken; empty otherwise, and the run folders then go in the base itself.
std::string UserRunsFolder(const std::string &base) {
  const std::string name = base + "/zr-" + std::to_string(geteuid());
  if (mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) return "";
  const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "";
  struct stat st {};
  const bool own = fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
  close(fd);
  return own ? name : "";
}
}  // namespace

std::string TempFolderBase() {
  const char *base = getenv("TMPDIR");
  return base && base[0] == '/' ? base : "/tmp";
}

int PrivateTempFolder(std::string *name) {
  std::lock_guard<std::mutex> hold(gTempLock);
  if (gTempFolder.empty()) {
    const std::string base = TempFolderBase();
    // Another run that ends may remove the user's folder between its
    // check and the making of this run's folder in it: it is then made
    // again.
    int error = ENOENT;
    for (int tries = 0; tries < 3 && error == ENOENT; ++tries) {
      gRunsFolder = UserRunsFolder(base);
      const std::string runs = gRunsFolder.empty() ? base : gRunsFolder;
      RemoveEndedRunFolders(runs);
      error = MakeRunFolder(runs, &gTempFolder, &gTempFolderLock);
    }
    if (error) return error;
    gTempFolderMaker = getpid();
  }
  *name = gTempFolder;
  return 0;
}

void ReleasePrivateTempFolder() {
  std::lock_guard<std::mutex> hold(gTempLock);
  if (gTempFolder.empty()) return;
  // A forked child shares its parent's folder: it lets its copy of the
  // lock go and forgets the folder, which stays its parent's.
  if (gTempFolderMaker == getpid()) {
    if (rmdir(gTempFolder.c_str()) != 0) return;
    // Another run's folder keeps the user's folder.
    if (!gRunsFolder.empty()) rmdir(gRunsFolder.c_str());
  }
  gTempFolder.clear();
  close(gTempFolderLock);
  gTempFolderLock = -1;
}
}  // namespace platform
