// Fuzzes MNG and PNG images read from a data handle as the image table
// reads them: the input is the stream, read as it is and again with the
// CRC of every whole chunk made right (so that mutations reach past the
// CRC check). Streams whose images are small enough are read; one that
// reads is displayed frame after frame, as drawing an animation does,
// then written again and the copy read back.
// Every input must be refused or read without a crash, a sanitizer report,
// a hang or a leak.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draw/codecs/mng_image_object.h"
#include "fuzz/support/chunk_crcs.h"
#include "fuzz/support/leak_guard.h"
#include "zr/memory.h"

namespace {
// Streams of larger images are left out: their reading is the same code,
// and the fuzzer's allocation limit is small.
constexpr uint64_t kMostCanvasBytes = 4 << 20;
// Display calls made for one stream: each goes on to the next frame.
constexpr int kFramesShown = 8;

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

uint32_t Word(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// libmng reads the images of a finite loop once for each iteration,
// making and freeing their buffers each time. Under the sanitizer every
// buffer above 128 KiB is a mapping of its own, made and unmapped each
// time: a loop of 12 288 images 16 386 pixels wide took the fuzzer half
// a minute to read, the engine without the sanitizer a blink. Streams
// whose loops read more image bytes than this in all are left out.
constexpr uint64_t kMostLoopedImageBytes = 64 << 20;

// Whether every image or frame header the block holds declares at most
// kMostCanvasBytes of pixels (the decoder makes a buffer for each), and
// its images, each counted once per iteration of the loops around it,
// kMostLoopedImageBytes in all.
bool SmallImages(const std::vector<uint8_t> &block) {
  constexpr int kDeepest = 16;  // the chunk check refuses deeper loops
  uint64_t iterations[kDeepest + 1] = {1};
  int depth = 0;
  uint64_t looped = 0;
  for (size_t at = 8; block.size() >= at + 12;) {
    const uint32_t length = Word(block.data() + at);
    if (length > block.size() - at - 12) break;
    const uint8_t *type = block.data() + at + 4;
    const bool header = !std::memcmp(type, "IHDR", 4) || !std::memcmp(type, "MHDR", 4) ||
                        !std::memcmp(type, "JHDR", 4) || !std::memcmp(type, "BASI", 4);
    if (header && length >= 8) {
      const uint64_t bytes = uint64_t(Word(type + 4)) * Word(type + 8) * 8;
      if (bytes > kMostCanvasBytes) return false;
      looped += bytes * iterations[depth];
      if (looped > kMostLoopedImageBytes) return false;
    }
    if (!std::memcmp(type, "LOOP", 4) && length >= 5 && depth < kDeepest) {
      // A loop for ever (or of no count) is not walked as it reads.
      const uint32_t word = Word(type + 5);
      const uint64_t count = word == 0 || word == 0x7FFFFFFF ? 1 : word;
      // Held to the budget: past it, any image inside is left out anyway.
      iterations[depth + 1] = std::min<uint64_t>(iterations[depth] * count, kMostLoopedImageBytes);
      ++depth;
    }
    if (!std::memcmp(type, "ENDL", 4) && depth > 0) --depth;
    at += 12 + size_t(length);
  }
  return true;
}

// Reads the stream in data; a stream that reads is shown and, when
// writeBack, written and read again.
void ReadAndShow(UHandle data, bool writeBack) {
  MNGImageObj image;
  if (image.ReadHandle(data) != kErrNone) return;
  for (int frame = 0; frame < kFramesShown; ++frame)
    if (DrawMNG(image.handle) != kErrNone) break;
  if (!writeBack) return;
  UHandle saved = nullptr;
  if (image.SaveToHandle(&saved) != kErrNone) return;
  ReadAndShow(saved, false);
  (void)AZDisposeHandle(saved);
}

void ReadBlock(const std::vector<uint8_t> &block) {
  UHandle data = AZNewHandle(block.size());
  if (!data) return;
  if (!block.empty()) std::memcpy(*data, block.data(), block.size());
  ReadAndShow(data, true);
  (void)AZDisposeHandle(data);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size > (1 << 20)) return;
  std::vector<uint8_t> block(bytes, bytes + size);
  if (!SmallImages(block)) return;
  ReadBlock(block);
  MakeCrcsRight(block);
  ReadBlock(block);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
