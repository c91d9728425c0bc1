// A recorded picture turned into pixel rows: drawn into a pixmap over a
// background colour, in black on white, while the utility window is the
// port, and read back as host bits.
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_bounds.h"
#include "zr/app.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/window_port.h"

MgErr IDrawPictureIntoPixmap(ImageID picture, const Rect &rect, DColor background, ImageID *pixmap) {
  if (const MgErr err = ICreatePixmap(IGetPortWindow(), &rect, 0, pixmap, 0)) return err;
  ImagePortSave save{};
  IOpen(*pixmap, &save);
  DSelectNormPen(background, background);
  DPaintRect(&rect);
  (void)IDraw(picture, &rect, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  (void)IClose(*pixmap, &save);
  return kErrNone;
}

namespace {

// The pixmap's host bits at the depth into the handle as {count, bits}.
MgErr ReadBits(ImageID pixmap, int32 *depth, Rect *rect, UHandle bits) {
  int32 rowBytes = 0, size = 0;
  if (const MgErr err = IGetHostBits(pixmap, 0, depth, rect, &rowBytes, &size, nullptr, nullptr)) return err;
  if (DSSetHandleSize(bits, size + 4) != kErrNone) return kErrMemFull;
  std::memcpy(*bits, &size, 4);
  return IGetHostBits(pixmap, 0, depth, rect, &rowBytes, &size, *bits + 4, nullptr);
}
}  // namespace

MgErr PictToPix(UHandle picture, int32 *depth, Rect *rect, UHandle bits, int32, DColor background) {
  if (!rect || !bits || !depth || !DSIsHandle(bits)) return kErrArg;
  WSetupRec setup{};
  WSetup(ZRUtilityWindow(), &setup);
  ImageID pict = 0;
  if (const MgErr err = ICreatePict(IGetPortWindow(), rect, 0, picture, kImageBorrowed, &pict)) {
    WRestore(&setup);
    return err;
  }
  Rect bounds = *rect;
  IGetPictBounds(pict, nullptr, nullptr, &bounds, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  if (DEmptyRect(&bounds)) {
    (void)IRelease(pict);
    WRestore(&setup);
    return kErrArg;
  }
  if (DEmptyRect(rect)) *rect = bounds;
  ImageID pixmap = 0;
  MgErr err = IDrawPictureIntoPixmap(pict, *rect, background, &pixmap);
  WRestore(&setup);
  if (err == kErrNone) err = ReadBits(pixmap, depth, rect, bits);
  (void)IRelease(pict);
  if (pixmap) (void)IRelease(pixmap);
  return err;
}
