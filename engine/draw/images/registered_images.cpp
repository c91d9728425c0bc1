// Registered images: a table of {number, image} pairs that pictures name
// by number (the picture player draws the image of a record 48 from it).
// Numbers are positions: a new registration takes the count as its number;
// registering under a number already used replaces that image.
//
// Images come from picture files (of any format IGetFile reads) or from
// pictures drawn into pixmaps.
#include <cstring>
#include <vector>

#include "draw/codecs/picture_files.h"
#include "draw/images/image_entries.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/window_port.h"

namespace {
struct RegisteredPair {
  int32 number;
  ImageID image;
};
UHandle gRegistered;  // DS handle of pairs
int32 gRegisteredCount;

RegisteredPair *Pairs() { return reinterpret_cast<RegisteredPair *>(*gRegistered); }

bool NumberUsable(const int32 *number) {
  return number && (*number == -1 || (*number >= 0 && *number < gRegisteredCount));
}

// Step 2 of a registration: a new number at the end, or the image of an
// existing number released. 2 when the table cannot grow.
MgErr TakeNumber(int32 *number) {
  if (*number != -1) {
    DPrintf("duplicate image registry, reuse");
    RegisteredPair &pair = Pairs()[*number];
    const ImageID old = pair.image;
    pair.image = 0;
    if (old) (void)IRelease(old);
    return kErrNone;
  }
  const int32 size = int32((gRegisteredCount + 1) * sizeof(RegisteredPair));
  if (DSSetHandleSizeOrNew(&gRegistered, size) != kErrNone) return kErrMemFull;
  *number = gRegisteredCount++;
  Pairs()[*number] = RegisteredPair{*number, 0};
  return kErrNone;
}

}  // namespace

MgErr IRegisterImage(int32 *number, Path path, int32 *size) {
  if (!NumberUsable(number) || !path || !FIsAPath(path) || FIsEmptyPath(path)) return kErrArg;
  const bool added = *number == -1;
  if (const MgErr err = TakeNumber(number)) return err;
  ImageID image = 0;
  const MgErr err = IGetFile(path, &image, 0);
  if (err != kErrNone) {
    DPrintf("problem registering image %ld", long(*number));
    if (added) --gRegisteredCount;
    if (size) size[0] = 0;
    return err;
  }
  Pairs()[*number].image = image;
  if (size) {
    Rect r{};
    (void)IGetRect(image, &r);
    const int16 pair[2] = {int16(r.right - r.left), int16(r.bottom - r.top)};
    std::memcpy(size, pair, sizeof pair);
  }
  return kErrNone;
}

MgErr IPictToRegisteredImage(int32 *number, UHandle picture, int32, const Rect *rect, DColor background) {
  if (!NumberUsable(number) || !picture || !rect) return kErrArg;
  WSetupRec setup{};
  WSetup(ZRUtilityWindow(), &setup);
  ImageID pict = 0;
  if (const MgErr err = ICreatePict(IGetPortWindow(), rect, 0, picture, kImageBorrowed, &pict)) {
    WRestore(&setup);
    *number = -1;
    return err;
  }
  if (DEmptyRect(rect)) {
    (void)IRelease(pict);
    WRestore(&setup);
    *number = -1;
    return kErrArg;
  }
  ImageID pixmap = 0;
  MgErr err = IDrawPictureIntoPixmap(pict, *rect, background, &pixmap);
  (void)IRelease(pict);
  WRestore(&setup);
  if (err != kErrNone) return err;
  if ((err = TakeNumber(number)) != kErrNone) {
    (void)IRelease(pixmap);
    return err;
  }
  Pairs()[*number].image = pixmap;
  return kErrNone;
}

MgErr IClearRegisteredImageTable(void) {
  if (gRegistered) {
    for (int32 i = 0; i < gRegisteredCount; ++i)
      if (Pairs()[i].image) (void)IRelease(Pairs()[i].image);
    (void)DSDisposeHandle(gRegistered);
  }
  gRegistered = nullptr;
  gRegisteredCount = 0;
  return kErrNone;
}

ImageID IRegisteredImage(int32 number) {
  for (int32 i = 0; i < gRegisteredCount; ++i)
    if (Pairs()[i].number == number) return Pairs()[i].image;
  return 0;
}
