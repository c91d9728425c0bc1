// Fuzzes the playing of enhanced metafiles from outside (picture files,
// resources, the clipboard): the input is a flags byte, then the
// metafile's bytes. A metafile that SetEnhMetaFileBits takes is played
// onto a 32 x 32 memory context (bit 0 of the flags: one holding a one-bit
// bitmap; bit 1: into twice the frame's rectangle; bit 2: through a clip
// of the context's own), and its palette is read. Every input must be
// refused or played without a crash, a sanitizer report, a leak or an
// object left behind.
//
// The seeds in corpus/emf_play_fuzzer are metafiles written by the tests'
// metafile writer (tests/support/emf_writer.h), one for each family of
// records the player draws, on each kind of target. A seed named
// regress-* is an input that once failed.
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/memory_canvas.h"
#include "platform/metafile.h"

namespace {
using namespace platform;

constexpr int kSide = 32;
constexpr uint32_t kObjectTypes[] = {OBJ_PEN,    OBJ_BRUSH,  OBJ_DC,   OBJ_PAL,
                                     OBJ_BITMAP, OBJ_REGION, OBJ_FONT, OBJ_ENHMETAFILE};

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (size < 1) return;
  const uint8_t flags = bytes[0];
  // A copy of exactly the bytes given, so the sanitizer sees any read past them.
  const std::vector<uint8_t> metafileBytes(bytes + 1, bytes + size);
  int live[std::size(kObjectTypes)];
  for (size_t i = 0; i < std::size(kObjectTypes); ++i) live[i] = GdiLiveObjects(kObjectTypes[i]);
  {
    const MemoryCanvas target(kSide, flags & 1 ? 1 : 32);
    const HENHMETAFILE metafile = SetEnhMetaFileBits(uint32_t(metafileBytes.size()), metafileBytes.data());
    if (metafile) {
      if (flags & 4) {
        const HRGN clip = CreateRectRgn(2, 3, 29, 27);
        SelectClipRgn(target.dc, clip);
        DeleteObject(clip);
      }
      const int side = flags & 2 ? 2 * kSide : kSide;
      const RECT rect{0, 0, side, side};
      (void)PlayEnhMetaFile(target.dc, metafile, &rect);
      PALETTEENTRY entries[16];
      (void)GetEnhMetaFilePaletteEntries(metafile, 16, entries);
      DeleteEnhMetaFile(metafile);
    }
  }
  for (size_t i = 0; i < std::size(kObjectTypes); ++i)
    if (GdiLiveObjects(kObjectTypes[i]) != live[i])
      CheckFailed("objects left behind", "type " + std::to_string(kObjectTypes[i]) + ": " + std::to_string(live[i]) +
                                             " before, " + std::to_string(GdiLiveObjects(kObjectTypes[i])) + " after");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
