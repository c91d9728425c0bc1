// The application file's trailer: the last 16 bytes of the launcher's own
// file, {"APPB", u32 version, u32 flags, u32 library offset}, big-endian.
#include <climits>
#include <cstring>

#include "platform/big_endian.h"
#include "platform/files/file.h"
#include "zr/app_file.h"
#include "zr/debug.h"
#include "zr/manager.h"

namespace {
constexpr uInt32 kTrailerVersion = 4;
constexpr int64_t kTrailerSize = 16;

// The last 16 bytes of the named file; false when it is shorter or cannot
// be read. Only a regular file is read, and the open never waits (a FIFO in
// the file's place is refused at once).
bool ReadTrailerBytes(const char *name, uInt8 (&bytes)[kTrailerSize]) {
  PlatformFile *file = nullptr;
  if (platform::FileOpenRegular(name, platform::FileAccess::kRead, platform::FileShare::kReadWrite, &file) != 0)
    return false;
  int64_t size = 0;
  size_t done = 0;
  const bool read = platform::FileSize(file, &size) == 0 && size >= kTrailerSize &&
                    platform::FileSetPosition(file, size - kTrailerSize) == 0 &&
                    platform::FileRead(file, bytes, sizeof bytes, &done) == 0 && done == sizeof bytes;
  platform::FileClose(file);
  return read;
}

// The application file's trailer is read once per run, at its first use:
// the launcher's file holds the program that runs, and every reader of the
// trailer during the run must see the same application. An unreadable
// file leaves *out as it was, as ReadAppFileTrailerOf does.
MgErr TrailerOfRun(const char *name, AppFileTrailer *out) {
  struct Read {
    MgErr err;
    AppFileTrailer trailer;
  };
  static const Read run = [name] {
    Read read{kErrArg, {}};
    read.err = ReadAppFileTrailerOf(name, &read.trailer);
    return read;
  }();
  if (run.err != kErrArg) *out = run.trailer;
  return run.err;
}
}  // namespace

MgErr ReadAppFileTrailer(AppFileTrailer *out) {
  char name[PATH_MAX];
  if (GetLongModuleFileName(nullptr, name, sizeof name) <= 0) return kErrArg;
  DPrintf("%s is my appfiles name", name);
  return TrailerOfRun(name, out);
}

MgErr ApplicationFileTrailer(AppFileTrailer *out) {
  char name[PATH_MAX];
  if (GetLongModuleFileName(nullptr, name, sizeof name) <= 0) return kErrArg;
  return TrailerOfRun(name, out);
}

MgErr ReadAppFileTrailerOf(const char *name, AppFileTrailer *out) {
  uInt8 bytes[kTrailerSize];
  if (!ReadTrailerBytes(name, bytes)) return kErrArg;
  memcpy(out->tag, bytes, 4);
  out->version = platform::LoadBig32(bytes + 4);
  out->flags = platform::LoadBig32(bytes + 8);
  out->offset = platform::LoadBig32(bytes + 12);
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
