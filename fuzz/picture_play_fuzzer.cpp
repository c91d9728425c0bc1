// Fuzzes the playing of recorded pictures from outside (stored data, a
// handle given to ICreatePict): the input is a flags byte, then the
// picture's bytes (a machine-order length word and its records). The
// picture, of a 16 x 16 frame, is played into a 16 x 16 pixmap at its
// frame (bit 0 of the flags: at twice the frame; bit 1: at half of it;
// bit 2: the handle stays the caller's), its bounds are walked, then it is
// duplicated and released. The same bytes are then rewritten with their
// bitmaps compressed, and expanded again. Every input must play, walk and
// rewrite or be refused without a crash, a sanitizer report or a leak.
//
// The seeds in corpus/picture_play_fuzzer are pictures written with the
// fixture builder (fixtures/picture_builder): tools, lines, shapes, text
// boxes, resolution and origin records, images naming the picture itself
// and damaged framing; and bitmap records at 8 and 32 bits, masked, with
// alpha and as PNG data.
#include <cstdint>

#include "draw/pictures/picture_bitmap_compress.h"
#include "draw/pictures/picture_bounds.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/fonts.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/thread.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
constexpr int16 kSide = 16;

int32 IgnoreEvents(WEventRec *, intptr_t) { return 0; }

// The engine with a hidden window as the port: opening an image as the
// port takes the current window.
bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    if (WEventQueueInit(1) != kErrNone || WInitWindowSystem() != kErrNone || IInitImages(64) != kErrNone ||
        WReserveWindowImage() != kErrNone || DInitDrawMgr() != kErrNone || TXInitFonts() != kErrNone)
      return false;
    const Rect place{100, 100, 140, 140};
    const WindHandle window = WCreate(kWStyleDocument, nullptr, IgnoreEvents, &place, 0, 0, 0);
    if (!window) return false;
    WSetPort(window);
    return true;
  }();
  return started;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (size < 1 || size > (1 << 16)) return;
  const uint8_t flags = bytes[0];
  UHandle data = nullptr;
  if (AZNewHandleFromPtr(bytes + 1, &data, int32(size - 1)) != kErrNone) return;
  const bool borrowed = flags & 4;
  const Rect frame{0, 0, kSide, kSide};
  ImageID picture = 0;
  if (ICreatePict(0, &frame, 0, data, kImageAZPict | (borrowed ? kImageBorrowed : 0), &picture) != kErrNone) {
    AZDisposeHandle(data);
    return;
  }
  ImageID pixmap = 0;
  if (ICreatePixmap(0, &frame, 32, &pixmap, 0) == kErrNone) {
    const int16 side = flags & 1 ? 2 * kSide : flags & 2 ? kSide / 2 : kSide;
    const Rect to{0, 0, side, side};
    ImagePortSave save{};
    IOpen(pixmap, &save);
    (void)IDraw(picture, nullptr, &to, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
    (void)IClose(pixmap, &save);
    (void)IRelease(pixmap);
  }
  Rect bounds = frame;
  IGetPictBounds(picture, nullptr, nullptr, &bounds, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  ImageID copy = 0;
  if (IDuplicateImage(picture, &copy) == kErrNone) (void)IRelease(copy);
  if (IRelease(picture) != kErrNone) CheckFailed("the picture was not released", "");
  if (borrowed) AZDisposeHandle(data);
  // The rewrites, which never leave the length word past the handle.
  UHandle rewritten = nullptr;
  if (AZNewHandleFromPtr(bytes + 1, &rewritten, int32(size - 1)) != kErrNone) return;
  for (int32 compress : {1, 0}) {
    int32 length = 0;
    (void)CompressDecompressBitMapsInZRPict(rewritten, 0, compress, &length);
    if (AZGetHandleSize(rewritten) >= 4 && length > AZGetHandleSize(rewritten) - 4)
      CheckFailed("the rewritten length passes the picture", "");
  }
  AZDisposeHandle(rewritten);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the engine did not start", "");
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
