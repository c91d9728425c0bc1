// Large reads whose destination the system copies into slowly go through
// a block in step with the file's position (see staged_read.h).
#include "files/file_manager/staged_read.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/files/file.h"

namespace {
// Shorter reads go straight to the destination: below this the block and
// the position query cost about what the slow copy loses.
constexpr size_t kStagedFrom = 16 * 1024;
// The block a staged read takes the file through, piece by piece; small
// enough to stay in the processor's cache between the read and the copy.
constexpr size_t kStageBytes = 128 * 1024;
constexpr uintptr_t kPage = 4096;
// How far past the source, within a page, a destination is slow.
constexpr uintptr_t kSlowLead = 32;

bool CopyIsSlow(const void *destination, int64_t position) {
  const uintptr_t lead = (uintptr_t(destination) - uintptr_t(position)) % kPage;
  return lead != 0 && lead < kSlowLead;
}
}  // namespace

int FileReadStaged(File file, void *buffer, size_t count, size_t *done) {
  int64_t position = 0;
  // A file without a position (a pipe) is read straight.
  if (count < kStagedFrom || platform::FileTell(file, &position) != 0 || !CopyIsSlow(buffer, position))
    return platform::FileRead(file, buffer, count, done);
  const size_t stageBytes = std::min(count, kStageBytes);
  const std::unique_ptr<uInt8[]> block(new (std::nothrow) uInt8[stageBytes + kPage]);
  if (!block) return platform::FileRead(file, buffer, count, done);
  // The block starts at the file position's place within a page; each
  // piece but the last is whole pages, so the next starts there again.
  uInt8 *stage = block.get() + (uintptr_t(position) - uintptr_t(block.get())) % kPage;
  *done = 0;
  while (*done < count) {
    const size_t piece = std::min(stageBytes, count - *done);
    size_t got = 0;
    const int error = platform::FileRead(file, stage, piece, &got);
    std::memcpy(static_cast<uInt8 *>(buffer) + *done, stage, got);
    *done += got;
    if (error || got < piece) return error;
  }
  return 0;
}
