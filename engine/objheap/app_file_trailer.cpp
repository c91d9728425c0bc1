// The application file's trailer: the last 16 bytes of the launcher's own
// file, {"APPB", u32 version, u32 flags, u32 library offset}, big-endian.
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/file.h"
#include "zr/app_file.h"
#include "zr/debug.h"
#include "zr/manager.h"

namespace {
constexpr MgErr kErrNotAppFile = 101;
constexpr uInt32 kTrailerVersion = 4;
constexpr int64_t kTrailerSize = 16;

uInt32 BigEndianWord(const uInt8 *p) { return uInt32(p[0]) << 24 | uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | p[3]; }
}  // namespace

MgErr ReadAppFileTrailer(AppFileTrailer *out) {
  char name[PATH_MAX];
  if (GetLongModuleFileName(nullptr, name, sizeof name) <= 0) return kErrArg;
  DPrintf("%s is my appfiles name", name);
  return ReadAppFileTrailerOf(name, out);
}

MgErr ReadAppFileTrailerOf(const char *name, AppFileTrailer *out) {
  // Only a regular file is read, and the open never waits (a FIFO in the
  // file's place is refused at once).
  PlatformFile *file = nullptr;
  if (platform::FileOpenRegular(name, platform::FileAccess::kRead, platform::FileShare::kReadWrite, &file) != 0)
    return kErrArg;
  int64_t size = 0;
  uInt8 bytes[kTrailerSize];
  size_t done = 0;
  const bool read16 = platform::FileSize(file, &size) == 0 && size >= kTrailerSize &&
                      platform::FileSetPosition(file, size - kTrailerSize) == 0 &&
                      platform::FileRead(file, bytes, sizeof bytes, &done) == 0 && done == sizeof bytes;
  platform::FileClose(file);
  if (!read16) return kErrArg;
  memcpy(out->tag, bytes, 4);
  out->version = BigEndianWord(bytes + 4);
  out->flags = BigEndianWord(bytes + 8);
  out->offset = BigEndianWord(bytes + 12);
  if (memcmp(out->tag, "APPB", 4) != 0 || out->version != kTrailerVersion) return kErrNotAppFile;
  return kErrNone;
}

bool IsBuiltApp(void) {
  static const bool built = [] {
    AppFileTrailer trailer{};
    return ReadAppFileTrailer(&trailer) == kErrNone && (trailer.flags & 1) != 0;
  }();
  return built;
}
