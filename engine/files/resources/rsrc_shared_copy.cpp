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

const uInt8 *ResAcquireSharedCopy(File file, uInt32 from, int32 *length) {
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
  // file (its size is above 0) matches.
  try {
    gCopies.push_back({shared ? stamp : platform::FileStamp{}, from, data, size, 1});
  } catch (const std::bad_alloc &) {
    AZDisposePtr(data);
    return nullptr;
  }
  *length = size;
  return data;
}

void ResReleaseSharedCopy(const uInt8 *data) {
  std::lock_guard<std::mutex> hold(gCopiesLock);
  for (auto it = gCopies.begin(); it != gCopies.end(); ++it)
    if (it->data == data) {
      if (--it->holders == 0) {
        AZDisposePtr(it->data);
        gCopies.erase(it);
      }
      return;
    }
}

int32 ResSharedCopyCount() {
  std::lock_guard<std::mutex> hold(gCopiesLock);
  return int32(gCopies.size());
}
