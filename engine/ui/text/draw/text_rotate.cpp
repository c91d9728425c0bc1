// Rotated text. The text is drawn unrotated into a pixmap shaped like the
// text (the work rect), whose pixels are then turned a quarter into a
// pixmap shaped like the box on the port (the real rect), and that one is
// drawn on the port. Transparent text must show what lies under it: the
// port's pixels under the box are first copied into the screen-shaped
// pixmap and turned back into the text-shaped one, and the text is drawn
// over them. While a panel image with transparency is produced, a second
// pass draws transparent text into 1-bit masks of the same two shapes, so
// that the turned pixmap is drawn through the turned mask.
//
// Only the part of the box that the port's clip shows is turned: the
// pixmaps are that part and the part of the work rect that turns onto
// it, so a long rotated label in a small port costs what shows of it.
// The pixmaps are the text manager's: made again for every rotated
// drawing and kept until the next one.
#include "draw/draw_services.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/text_draw.h"

namespace {

struct RotationState {
  ImageID textPixmap = 0;    // the work rect: the text is drawn here
  ImageID screenPixmap = 0;  // the real rect: the turned pixels
  ImageID textMask = 0;      // 1-bit masks, only under the panel-image export mode
  ImageID screenMask = 0;
  Rect shown{};           // the part of the real rect the pixmaps hold
  ImagePortSave saved{};  // the caller's port while a pixmap is open
};
RotationState gRotation;

constexpr DColor kBlack = 0x000000, kWhite = 0xFFFFFF;

void ReleaseImage(ImageID *image) {
  if (*image) (void)IRelease(*image);
  *image = 0;
}

bool MaskPass(int32 pass) { return pass == 2 && IGetExportMode() == kExportPanelImage; }

// The part of the work rect whose pixels turn onto the shown part of the
// real rect. A work pixel (x, y) of a w x h work rect lands on (h-1-y, x)
// of the real rect turning clockwise, on (y, w-1-x) counter-clockwise.
Rect WorkPartOf(const Rect &work, const Rect &real, const Rect &shown, bool clockwise) {
  const int32 w = RectWidth(&work), h = RectHeight(&work);
  const int32 x0 = shown.left - real.left, x1 = shown.right - real.left;
  const int32 y0 = shown.top - real.top, y1 = shown.bottom - real.top;
  if (clockwise)
    return Rect{int16(work.top + h - x1), int16(work.left + y0), int16(work.top + h - x0), int16(work.left + y1)};
  return Rect{int16(work.top + x0), int16(work.left + w - y1), int16(work.top + x1), int16(work.left + w - y0)};
}

// Puts the port's pixels under the shown part of the real rect into the
// text-shaped pixmap, turned into the text's orientation.
bool CopyUnderText(Bool32 clockwise) {
  const ImageID port = gPort.image;
  const Rect &shown = gRotation.shown;
  ImagePortSave saved{};
  IOpen(gRotation.screenPixmap, &saved);
  (void)IDraw(port, &shown, &shown, kBlack, kWhite, kBlack, kWhite);
  (void)IClose(gRotation.screenPixmap, &saved);
  return TXRotateBits(gRotation.screenPixmap, gRotation.textPixmap, !clockwise) == kErrNone;
}

}  // namespace

MgErr TXRotatePrepare(const Rect *work, const Rect *real, int32 pass, Bool32 transparent, Bool32 clockwise) {
  if (RectWidth(work) != RectHeight(real) || RectHeight(work) != RectWidth(real)) {
    DInternalWarn("rotate given incompatible rectangles");
    return 1;
  }
  const WindHandle window = IGetPortWindow();
  const bool exporting = IGetExportMode() == kExportPanelImage;
  if (pass == 1) {
    ReleaseImage(&gRotation.textPixmap);
    ReleaseImage(&gRotation.screenPixmap);
    Rect &shown = gRotation.shown;
    if (!DSectRect(real, &gPort.clipRect, &shown)) return 2;  // nothing of it shows
    const Rect workPart = WorkPartOf(*work, *real, shown, clockwise);
    if (ICreatePixmap(window, &workPart, 0, &gRotation.textPixmap, 0) != kErrNone ||
        ICreatePixmap(window, &shown, 0, &gRotation.screenPixmap, 0) != kErrNone) {
      ReleaseImage(&gRotation.textPixmap);
      return 2;
    }
    if (exporting) {
      ReleaseImage(&gRotation.textMask);
      ReleaseImage(&gRotation.screenMask);
      if (transparent && (ICreatePixmap(window, &workPart, 1, &gRotation.textMask, 0) != kErrNone ||
                          ICreatePixmap(window, &shown, 1, &gRotation.screenMask, 0) != kErrNone)) {
        ReleaseImage(&gRotation.textMask);
        return 2;
      }
    }
  }
  if (!gRotation.textPixmap || !gRotation.screenPixmap) return 2;
  if (MaskPass(pass)) {
    if (!gRotation.textMask || !gRotation.screenMask) return 2;
    IOpen(gRotation.textMask, &gRotation.saved);
    if (transparent) IEraseImage(gRotation.textMask);
    return kErrNone;
  }
  if (transparent && !CopyUnderText(clockwise)) return 2;
  IOpen(gRotation.textPixmap, &gRotation.saved);
  return kErrNone;
}

void TXRotateFinish(const Rect *, Bool32 clockwise, int32 pass) {
  const Rect &shown = gRotation.shown;
  if (MaskPass(pass)) {
    (void)IClose(gRotation.textMask, &gRotation.saved);
    if (TXRotateBits(gRotation.textMask, gRotation.screenMask, clockwise) == kErrNone)
      (void)IDrawMasked(gRotation.screenPixmap, nullptr, &shown, kBlack, kWhite, kBlack, kWhite, gRotation.screenMask);
    return;
  }
  (void)IClose(gRotation.textPixmap, &gRotation.saved);
  if (TXRotateBits(gRotation.textPixmap, gRotation.screenPixmap, clockwise) == kErrNone)
    (void)IDraw(gRotation.screenPixmap, nullptr, &shown, kBlack, kWhite, kBlack, kWhite);
}
