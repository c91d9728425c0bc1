// Metafiles in files: written into by recordings and copies, read back,
// and held while a recording context or metafile keeps one, so that no
// other recording or copy writes over it and deleting its handle removes
// the file it wrote, never another. A held file is kept open: its inode
// cannot be given to another file then, so its device and inode name it.
#include "platform/gdi/metafile/metafile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>

#include "platform/files/file.h"
#include "platform/files/file_identity.h"
#include "platform/gdi/metafile/metafile_internal.h"

namespace platform::gdi_detail {
namespace metafile_files {
namespace {
struct HeldFile {
  FileIdentity identity;
  int fd;
};

struct HeldFiles {
  std::mutex lock;
  std::multimap<std::string, HeldFile> byName;

  bool Holds(const FileIdentity &identity) const {
    for (const auto &held : byName)
      if (held.second.identity == identity) return true;
    return false;
  }
};

HeldFiles &TheHeldFiles() {
  static HeldFiles *files = new HeldFiles;
  return *files;
}

// A relative name is taken from the working folder, so that the file is
// removed where it was written whatever folder is current then.
std::string FullNameOf(const char *name) {
  if (name[0] == '/') return name;
  char folder[PATH_MAX];
  if (!getcwd(folder, sizeof folder)) return std::string();
  return std::string(folder) + "/" + name;
}

bool IdentityOfFile(int fd, FileIdentity *identity) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  *identity = {uint64_t(info.st_dev), uint64_t(info.st_ino)};
  return true;
}
}  // namespace
}  // namespace metafile_files

using namespace metafile_files;

FILE *OpenMetaFileForWriting(const char *name, bool hold, std::string *fullName) {
  if (!name || !*name) return nullptr;
  const std::string full = FullNameOf(name);
  if (full.empty()) return nullptr;
  // Opened for appending, so that a held file's bytes are left as they are
  // until it is known not to be held; appending to the file cut to
  // nothing then writes from its start. A new file gets the permissions
  // the user's mask leaves, as any document the user saves.
  const int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE *file = fdopen(fd, "a");
  if (!file) {
    close(fd);
    return nullptr;
  }
  HeldFiles &held = TheHeldFiles();
  std::lock_guard<std::mutex> lock(held.lock);
  FileIdentity identity;
  const int kept = hold ? fcntl(fileno(file), F_DUPFD_CLOEXEC, 0) : -1;
  if ((hold && kept < 0) || !IdentityOfFile(fileno(file), &identity) || held.Holds(identity) ||
      ftruncate(fileno(file), 0) != 0) {
    if (kept >= 0) close(kept);
    fclose(file);
    return nullptr;
  }
  if (hold) held.byName.emplace(full, HeldFile{identity, kept});
  *fullName = full;
  return file;
}

bool WriteMetaFile(FILE *file, const std::vector<uint8_t> &bytes) {
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && fflush(file) == 0;
  return fclose(file) == 0 && written;
}

void LetHeldFile(const std::string &fullName, bool remove) {
  HeldFiles &held = TheHeldFiles();
  std::lock_guard<std::mutex> lock(held.lock);
  const auto [first, last] = held.byName.equal_range(fullName);
  if (first == last) return;
  struct stat info;
  const bool present = lstat(fullName.c_str(), &info) == 0;
  const FileIdentity now{uint64_t(info.st_dev), uint64_t(info.st_ino)};
  auto gone = first;
  for (auto it = first; it != last; ++it) {
    if (!present || it->second.identity != now) continue;
    // Still the file that was held: another put in its place stays.
    if (remove) unlink(fullName.c_str());
    gone = it;
    break;
  }
  close(gone->second.fd);
  held.byName.erase(gone);
}
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE handle, const char *file) {
  const EnhMetaFile *metafile = Find<EnhMetaFile>(handle);
  if (!metafile) return 0;
  std::vector<uint8_t> bytes = metafile->bytes;
  if (!file) return AddEnhMetaFile(std::move(bytes), std::string());
  std::string fullName;
  FILE *stream = OpenMetaFileForWriting(file, false, &fullName);
  if (!stream) return 0;
  const HENHMETAFILE copy = WriteMetaFile(stream, bytes) ? AddEnhMetaFile(std::move(bytes), std::string()) : 0;
  // A copy that failed leaves no file of part of it.
  if (!copy) unlink(fullName.c_str());
  return copy;
}

HENHMETAFILE GetEnhMetaFileA(const char *file) {
  std::string bytes;
  if (!file || ReadRegularFile(file, kMaxEnhMetaFileBytes, &bytes) != 0) return 0;
  return AddEnhMetaFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::string());
}
}  // namespace platform
