// Fuzzes images made from stored resource data: the input is a kind byte
// (its value modulo 19 is the image kind), then the stored bytes. The
// image is made with CreateImage from a copy of exactly those bytes, its
// rect and host bitmap are asked for, it is drawn into a small pixmap and
// released. Every input must make an image or be refused without a crash,
// a sanitizer report or a leak.
//
// The seeds in corpus/image_resource_fuzzer are stored forms of each kind
// written by hand: icons, icon masks, bitmap records, both picture
// layouts, cursors, device-independent bitmaps and metafile bytes.
#include <cstdint>

#include "draw/images/image_drawing.h"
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
constexpr int16 kSide = 8;
constexpr int32 kKinds = 19;

int32 IgnoreEvents(WEventRec *, intptr_t) { return 0; }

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
  const int32 kind = bytes[0] % kKinds;
  UHandle data = nullptr;
  if (AZNewHandleFromPtr(bytes + 1, &data, int32(size - 1)) != kErrNone) return;
  ImageID image = 0;
  if (CreateImage(kind, data, &image, 0) != kErrNone || image == 0) return;
  Rect bounds{};
  (void)IGetRect(image, &bounds);
  const int32 type = IGetType(image);
  if (type >= kIconImage && type <= kIconMaskImage) {
    Rect whole{0, 0, 32, 32};
    int32 depth = 0;
    (void)ILockHost(image, &whole, &depth);
  } else if (type == kPixmapImage) {
    Rect whole = bounds;
    int32 depth = 0;
    (void)ILockHost(image, &whole, &depth);
  }
  ImageID pixmap = 0;
  const Rect frame{0, 0, kSide, kSide};
  if (ICreatePixmap(0, &frame, 32, &pixmap, 0) == kErrNone) {
    ImagePortSave save{};
    IOpen(pixmap, &save);
    (void)IDraw(image, nullptr, &frame, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
    (void)IClose(pixmap, &save);
    (void)IRelease(pixmap);
  }
  if (IRelease(image) != kErrNone) CheckFailed("the image was not released", "");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the engine did not start", "");
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
