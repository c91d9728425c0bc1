// Fuzzes the readers of the application file: the input is a launcher's
// file with a VI library and the 16-byte trailer appended. It is written
// to a file, whose trailer is read, and which is opened as the engine opens
// its application file, finding the library through the file's last four
// bytes; the library's types and directory are read. Every input must be
// refused or read without a crash, a sanitizer report or a leak; the
// trailer read is the big-endian words of the last 16 bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "zr/app_file.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/thread.h"
#include "zr/vi_library.h"

namespace {

bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    return RMgrInit() == kErrNone && !ScratchFolder().empty();
  }();
  return started;
}

uInt32 BigEndian(const uint8_t *p) { return uInt32(p[0]) << 24 | uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | p[3]; }

void CheckTrailer(const std::string &name, const uint8_t *bytes, size_t size) {
  AppFileTrailer trailer{};
  const MgErr err = ReadAppFileTrailerOf(name.c_str(), &trailer);
  if (size < 16) {
    if (err != kErrArg) CheckFailed("a file shorter than a trailer has one", std::to_string(err));
    return;
  }
  const uint8_t *last = bytes + size - 16;
  const bool valid = std::memcmp(last, "APPB", 4) == 0 && BigEndian(last + 4) == 4;
  if (err != (valid ? kErrNone : 101)) CheckFailed("the trailer is misjudged", std::to_string(err));
  if (std::memcmp(trailer.tag, last, 4) != 0 || trailer.version != BigEndian(last + 4) ||
      trailer.flags != BigEndian(last + 8) || trailer.offset != BigEndian(last + 12))
    CheckFailed("the trailer's words are not those of the file", "");
}

void ReadLibrary(const std::string &name) {
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(name.data()), int32(name.size()), &path) != kErrNone) return;
  ResRefnum r = 0;
  if (ROpenAppFile(path, 1, &r) == kErrNone) {
    int32 types = 0;
    if (RCountTypes(r, &types) == kErrNone)
      for (int32 k = 1; k <= types; ++k) {
        uInt32 type = 0;
        int32 count = 0;
        if (RGetIndType(r, &type, k) == kErrNone) (void)RCount(r, type, &count);
      }
    UHandle dir = nullptr;
    int32 count = 0;
    if (ADirGet(r, &dir, &count) == kErrNone) {
      int32 at = kADirHeaderSize;
      ADirEntry entry;
      for (int32 i = 0; i < count && ADirEntryAt(*dir, AZGetHandleSize(dir), at, &entry, &at) == kErrNone; ++i) {
      }
    }
    (void)RCloseFile(r);
  }
  FDestroyPath(&path);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the resource manager or a scratch folder did not start", "");
  if (size > 1 << 20) return;
  const std::string name = ScratchFolder() + "/app";
  FILE *file = std::fopen(name.c_str(), "wb");
  if (!file) return;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return;
  CheckTrailer(name, bytes, size);
  ReadLibrary(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
