// In-memory copies of resource files opened read-only, one per file (and
// per offset the copy starts at) while any open of it holds it: the
// application file and the libraries that every VI load opens again are
// read from the disk once, however often they are opened. A copy holds the
// resource image only, from its start to the end of the file, so that the
// launcher in front of an appended image is never read. A file whose stamp
// (size, times) changed since the copy was made gets a new copy; opens
// already holding the old one keep it until they close. A file changed a
// moment ago (its stamp is not settled) could change again without a new
// stamp, so its copy is not shared.
//
// A copy read through a file the resource layer opened by path keeps that
// file, and the path, while the copy is held, so that a later read-only
// open of the same path whose stamp (taken by its name) still matches
// takes the copy and the file as they are: no open, no header read, no
// close of its own. Only a path a copy was opened under is looked at by
// its name for this; any other is opened as it always is.
#include <climits>
#include <mutex>
#include <new>
#include <vector>

#include "files/resources/rsrc_internal.h"
#include "platform/files/file.h"
#include "zr/memory.h"

namespace {
struct SharedCopy {
  platform::FileStamp stamp;
  uInt32 from;  // the file offset of the copy's first byte
  UPtr data;
  int32 length;
  int32 holders;
  File file;  // kept for opens by path, closed with the copy; null when its opener keeps its file
  Path path;  // the path file was opened under, with file
};

std::mutex gCopiesLock;
std::vector<SharedCopy> gCopies;  // under gCopiesLock

// Reads size bytes of the file from offset from into a new block; null
// when it cannot.
UPtr ReadPart(File file, uInt32 from, int32 size) {
  UPtr copy = AZNewPtr(size_t(size));
  if (!copy) return nullptr;
  int32 got = 0;
  if (FMSeek(file, int32(from), kSeekFromStart) != kErrNone || FMRead(file, size, &got, copy) != kErrNone ||
      got != size) {
    AZDisposePtr(copy);
    return nullptr;
  }
  return copy;
}
}  // namespace

const uInt8 *ResAcquireSharedCopy(File file, uInt32 from, int32 *length, Path openedAs, bool *fileKept) {
  if (fileKept) *fileKept = false;
  platform::FileStamp stamp;
  if (platform::FileGetStamp(file, &stamp) != 0 || stamp.size > INT32_MAX || stamp.size <= int64_t(from))
    return nullptr;
  const int32 size = int32(stamp.size - from);
  std::lock_guard<std::mutex> hold(gCopiesLock);
  for (SharedCopy &copy : gCopies)
    if (copy.stamp == stamp && copy.from == from) {
      ++copy.holders;
      *length = copy.length;
      return copy.data;
    }
  // The copy is read under the lock so that two opens of one file at the
  // same moment still read it once.
  UPtr data = ReadPart(file, from, size);
  if (!data) return nullptr;
  // The stamp is taken again: bytes written while the file was read must
  // not be given to a later open under the stamp of the older contents.
  platform::FileStamp after;
  const bool shared = platform::FileGetStamp(file, &after) == 0 && after == stamp && platform::IsSettled(stamp);
  // A copy that is not shared is kept under an empty stamp, which no open
  // file (its size is above 0) matches; its file stays its opener's, as it
  // does when the path cannot be kept.
  Path path = shared && fileKept && openedAs ? openedAs : nullptr;
  if (path && FPathToPath(&path) != kErrNone) path = nullptr;
  try {
    gCopies.push_back({shared ? stamp : platform::FileStamp{}, from, data, size, 1, path ? file : nullptr, path});
  } catch (const std::bad_alloc &) {
    FDestroyPath(&path);
    AZDisposePtr(data);
    return nullptr;
  }
  if (path) *fileKept = true;
  *length = size;
  return data;
}

bool ResKeepsFileOpenedAs(Path path) {
  std::lock_guard<std::mutex> hold(gCopiesLock);
  for (const SharedCopy &copy : gCopies)
    if (copy.path && FPathEqual(copy.path, path)) return true;
  return false;
}

const uInt8 *ResAcquireSharedOpen(const platform::FileStamp &stamp, File *file, uInt32 *from, int32 *length) {
  std::lock_guard<std::mutex> hold(gCopiesLock);
  for (SharedCopy &copy : gCopies)
    if (copy.file && copy.stamp == stamp) {
      ++copy.holders;
      *file = copy.file;
      *from = copy.from;
      *length = copy.length;
      return copy.data;
    }
  return nullptr;
}

MgErr ResReleaseSharedCopy(const uInt8 *data) {
  File file = nullptr;
  Path path = nullptr;
  {
    std::lock_guard<std::mutex> hold(gCopiesLock);
    for (auto it = gCopies.begin(); it != gCopies.end(); ++it)
      if (it->data == data) {
        if (--it->holders == 0) {
          AZDisposePtr(it->data);
          file = it->file;
          path = it->path;
          gCopies.erase(it);
        }
        break;
      }
  }
  FDestroyPath(&path);
  return file ? FMClose(file) : kErrNone;
}

int32 ResSharedCopyCount() {
  std::lock_guard<std::mutex> hold(gCopiesLock);
  return int32(gCopies.size());
}
