// The application file's trailer: the last 16 bytes of the launcher's own
// file, {"APPB", u32 version, u32 flags, u32 library offset}, big-endian.
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/big_endian.h"
#include "zr/app_file.h"
#include "zr/debug.h"
#include "zr/manager.h"

namespace {
// Reads the trailer from the end of the running module's own file and accepts it by tag and
// version. IsBuiltApp reduces the answer to one flag bit, kept for the life of the process.
constexpr uInt32 kTrailerVersion = 4;
}  // namespace

MgErr ReadAppFileTrailer(AppFileTrailer *out) {
  char name[PATH_MAX];
  if (GetLongModuleFileName(nullptr, name, sizeof name) <= 0) return kErrArg;
  DPrintf("%s is my appfiles name", name);
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kErrArg;
  struct stat st {};
  uInt8 bytes[16];
  // The size test keeps the offset from going negative; a file of exactly 16 bytes is read at
  // offset 0.
  const bool read16 = fstat(fd, &st) == 0 && st.st_size >= 16 &&
                      pread(fd, bytes, sizeof bytes, st.st_size - off_t(sizeof bytes)) == ssize_t(sizeof bytes);
  close(fd);
  if (!read16) return kErrArg;
  memcpy(out->tag, bytes, 4);
  out->version = platform::LoadBig32(bytes + 4);
  out->flags = platform::LoadBig32(bytes + 8);
  out->offset = platform::LoadBig32(bytes + 12);
  if (memcmp(out->tag, "APPB", 4) != 0 || out->version != kTrailerVersion) return kErrNotAppFile;
  return kErrNone;
}

bool IsBuiltApp(void) {
  // Initialised on the first call only, so a failed read is remembered as false too.
  static const bool built = [] {
    AppFileTrailer trailer{};
    return ReadAppFileTrailer(&trailer) == kErrNone && (trailer.flags & 1) != 0;
  }();
  return built;
}
