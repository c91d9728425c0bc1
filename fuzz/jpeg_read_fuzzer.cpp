// Fuzzes the JPEG reader: the input is written as a file, its size read by
// the preflight, and a file that the preflight accepts and that is small
// enough is read into buffers of exactly the size the preflight implies:
// as 24-bit rows, and as quantised 8-bit rows with padded rows. Every input
// must be refused or read without a crash, a sanitizer report or a leak;
// the answers are 0 or 1, and a read reports the preflight's size.
//
// The seeds in corpus/jpeg_read_fuzzer are small files written with
// libjpeg: baseline, progressive, arithmetic-coded and grey images, and
// one cut inside its scan.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/codecs/jpeg_codec.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/thread.h"

namespace {

// Pixels a file may have to be read: the reader's buffers stay far below
// libFuzzer's allocation limit.
constexpr int64 kMaxReadPixels = 256 * 256;

struct Scratch {
  std::string name;
  Path path = nullptr;
};

const Scratch *Started() {
  static const Scratch *scratch = []() -> const Scratch * {
    if (MemInit() != kErrNone) return nullptr;
    ThInit();
    if (FMgrInit() != kErrNone || ScratchFolder().empty()) return nullptr;
    static Scratch made;
    made.name = ScratchFolder() + "/in.jpg";
    if (FTextToPath(reinterpret_cast<const uInt8 *>(made.name.data()), int32(made.name.size()), &made.path) != kErrNone)
      return nullptr;
    return &made;
  }();
  return scratch;
}

void CheckAnswer(const char *what, int32 answer) {
  if (answer != 0 && answer != 1) CheckFailed(what, std::to_string(answer));
}

void ReadAs(Path path, int32 width, int32 height, bool eightBit) {
  const size_t stride = eightBit ? size_t(width) + (width & 1) : size_t(width) * 3;
  std::vector<uInt8> pixels(stride * size_t(height));
  std::vector<DColor> colours(256);
  int32 readWidth = -1, readHeight = -1;
  const int32 read = JPEGToZRImageData(path, &readWidth, &readHeight, pixels.data(), colours.data(), 1, eightBit);
  CheckAnswer("read", read);
  if (readWidth != width || readHeight != height)
    CheckFailed("the read's size differs from the preflight's",
                std::to_string(readWidth) + " x " + std::to_string(readHeight));
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  const Scratch *scratch = Started();
  if (!scratch) CheckFailed("the file manager or a scratch folder did not start", "");
  if (size > 1 << 20) return;
  FILE *out = std::fopen(scratch->name.c_str(), "wb");
  if (!out) return;
  const bool written = std::fwrite(bytes, 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) return;
  int32 width = -1, height = -1;
  const int32 sized = JPEGToZRImageDataPreflight(scratch->path, &width, &height);
  CheckAnswer("preflight", sized);
  if (!sized) return;
  if (width <= 0 || height <= 0)
    CheckFailed("the preflight accepts an empty image", std::to_string(width) + " x " + std::to_string(height));
  if (int64(width) * height > kMaxReadPixels) return;
  ReadAs(scratch->path, width, height, false);
  ReadAs(scratch->path, width, height, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
