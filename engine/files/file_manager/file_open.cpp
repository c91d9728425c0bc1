// Opening, creating and closing files. Sharing between the engine's own
// opens is enforced by the platform layer; an open refused for sharing is
// tried three times, 50 ms apart, before it gives 8.
#include <chrono>
#include <thread>

#include "files/file_manager/native_name_buffer.h"
#include "platform/files/file.h"
#include "zr/files.h"

namespace {
// Turns an engine path plus access and deny codes into an open platform file. The four opening
// functions check the access code, choose how the file may come into being and hand over to one
// shared routine, which checks the rest, converts the name and retries refused opens. When a
// non-null file pointer is passed, a failed check leaves it null.
constexpr int32 kOpenAttempts = 3;
constexpr int32 kShareRetryMs = 50;

// The deny code says what others may not do, the share value what they still may: denying writes
// leaves kRead. An unknown code returns false and leaves share unset.
bool MapDeny(int32 deny, platform::FileShare *share) {
  switch (deny) {
    case kDenyAll: *share = platform::FileShare::kNone; return true;
    case kDenyWrite: *share = platform::FileShare::kRead; return true;
    case kDenyNone: *share = platform::FileShare::kReadWrite; return true;
    default: return false;
  }
}

platform::FileAccess MapAccess(int32 access) {
  switch (access) {
    case kAccessRead: return platform::FileAccess::kRead;
    // Both write codes ask for the same access; the truncation travels separately, in the creation
    // mode FMOpen picks.
    case kAccessWrite:
    case kAccessWriteTruncate: return platform::FileAccess::kWrite;
    default: return platform::FileAccess::kReadWrite;
  }
}

enum class FileKind { kAny, kRegular };

// For kRegular the creation argument is not used, since FileOpenRegular takes none.
MgErr Open(File *file, Path path, int32 access, int32 deny, platform::FileCreation creation,
           FileKind kind = FileKind::kAny) {
  if (!file) return kErrArg;
  *file = nullptr;
  platform::FileShare share;
  if (!MapDeny(deny, &share) || !FIsAbsPath(path)) return kErrArg;
  // A volume alone is no file.
  if (FDepth(path) < 2) return kErrArg;
  NativeName name;
  if (MgErr err = name.From(path)) return err;
  int error = 0;
  // Only a sharing refusal goes round again; success or another error leaves at once. Three
  // attempts have two pauses between them, so a file that stays refused costs about 100 ms of
  // sleep on the calling thread.
  for (int32 attempt = 1; attempt <= kOpenAttempts; ++attempt) {
    error = kind == FileKind::kRegular ? platform::FileOpenRegular(name.text, MapAccess(access), share, file)
                                       : platform::FileOpen(name.text, MapAccess(access), share, creation, file);
    if (error != platform::kFileShareViolation) break;
    if (attempt < kOpenAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(kShareRetryMs));
  }
  return FErrnoToMgErr(error, 0);
}
}  // namespace

MgErr FMOpen(File *file, Path path, int32 access, int32 deny) {
  // The range test relies on kAccessReadWrite being the lowest code and kAccessWriteTruncate the
  // highest. Open is not reached on a bad code, so the file is nulled here.
  if (access < kAccessReadWrite || access > kAccessWriteTruncate) {
    if (file) *file = nullptr;
    return kErrArg;
  }
  const auto creation =
      access == kAccessWriteTruncate ? platform::FileCreation::kExistingTruncate : platform::FileCreation::kExisting;
  return Open(file, path, access, deny, creation);
}

MgErr FMOpenRegular(File *file, Path path, int32 access, int32 deny) {
  // Stops at kAccessWrite: truncation is refused here, as in the two create functions.
  if (access < kAccessReadWrite || access > kAccessWrite) {
    if (file) *file = nullptr;
    return kErrArg;
  }
  return Open(file, path, access, deny, platform::FileCreation::kExisting, FileKind::kRegular);
}

// The unnamed int32 and pointer arguments are ignored.
MgErr FCreate(File *file, Path path, int32, int32 access, int32 deny, void *) {
  if (access < kAccessReadWrite || access > kAccessWrite) {
    if (file) *file = nullptr;
    return kErrArg;
  }
  return Open(file, path, access, deny, platform::FileCreation::kNew);
}

MgErr FCreateAlways(File *file, Path path, int32, int32 access, int32 deny, void *) {
  if (access < kAccessReadWrite || access > kAccessWrite) {
    if (file) *file = nullptr;
    return kErrArg;
  }
  return Open(file, path, access, deny, platform::FileCreation::kAlways);
}

MgErr FMClose(File file) {
  if (!file) return kErrArg;
  return FErrnoToMgErr(platform::FileClose(file), 0);
}
