// Fuzzes the conversion of Windows metafiles from outside: the input is a
// picture's mapping mode less one (one byte, taken mod 8), its two
// extents (i16, little-endian), then the metafile's bytes, converted with
// SetWinMetaFileBits. A metafile that is made is played onto a small
// memory context and deleted. Every input must be converted or refused
// without a crash, a sanitizer report or a leak.
//
// The seeds in corpus/wmf_convert_fuzzer are metafiles written by
// tests/support/wmf_writer behind that prefix: shapes under an anisotropic
// window, objects and their slots, clip rectangles and saved states,
// regions, polygons of several parts, the bitmap records and a pattern
// brush, text, palettes and the metric modes.
#include <cstdint>
#include <vector>

#include "fuzz/support/leak_guard.h"
#include "fuzz/support/memory_canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/metafile.h"

namespace {
using namespace platform;

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (size < 5) return;
  const METAFILEPICT picture{1 + bytes[0] % 8, int16_t(bytes[1] | bytes[2] << 8), int16_t(bytes[3] | bytes[4] << 8), 0};
  // A copy of exactly the bytes given, so the sanitizer sees any read past them.
  const std::vector<uint8_t> metafileBytes(bytes + 5, bytes + size);
  const HENHMETAFILE metafile = SetWinMetaFileBits(uint32_t(metafileBytes.size()), metafileBytes.data(), 0, &picture);
  if (!metafile) return;
  {
    const MemoryCanvas target(16, 32);
    const RECT rect{0, 0, 16, 16};
    (void)PlayEnhMetaFile(target.dc, metafile, &rect);
  }
  DeleteEnhMetaFile(metafile);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
