// Fuzzes the PNG reader over memory blocks: the input is the block, read
// as it is and again with the CRC of every whole chunk made right (so that
// mutations reach past the CRC check). The preflight runs first; when the
// image it reports is small enough, the block is read into pixels and a
// colour table sized as callers size them.
// Every input must be refused or read without a crash, a sanitizer report
// or a leak, and no read may reach past the block.
#include <cstdint>
#include <vector>

#include "draw/codecs/png_codec.h"
#include "fuzz/support/chunk_crcs.h"
#include "fuzz/support/leak_guard.h"
#include "zr/memory.h"

namespace {
// Larger images are only preflighted: their reading is the same code.
constexpr int64_t kMostPixelBytes = 4 << 20;

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

void ReadBlock(const std::vector<uint8_t> &block) {
  int32 width = 0, height = 0, rowBytes = 0, colourCount = 0;
  int16 depth = 0;
  if (PNGMemToZRImageDataPreflight(block.data(), int32(block.size()), &width, &height, &depth, &rowBytes, &colourCount,
                                   true) != kErrNone)
    return;
  if (width <= 0 || height <= 0 || rowBytes <= 0 || int64_t(rowBytes) * height > kMostPixelBytes) return;
  std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(height));
  std::vector<DColor> colours(depth <= 8 ? size_t(1) << depth : 0);
  (void)PNGMemToZRImageData(block.data(), int32(block.size()), &width, &height, &depth, &rowBytes, pixels.data(),
                            colours.empty() ? nullptr : colours.data(), &colourCount, true);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size > (1 << 20)) return;
  // A copy of exactly the bytes given, so the sanitizer sees any read past them.
  std::vector<uint8_t> block(bytes, bytes + size);
  ReadBlock(block);
  MakeCrcsRight(block);
  ReadBlock(block);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
