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
  ImagePortSave saved{};  // the caller's port while a pixmap is open
};
RotationState gRotation;

constexpr DColor kBlack = 0x000000, kWhite = 0xFFFFFF;

void ReleaseImage(ImageID *image) {
  if (*image) (void)IRelease(*image);
  *image = 0;
}

bool MaskPass(int32 pass) { return pass == 2 && IGetExportMode() == kExportPanelImage; }

// Puts the port's pixels under the real rect into the text-shaped pixmap,
// turned into the text's orientation.
bool CopyUnderText(const Rect &real, Bool32 clockwise) {
  const ImageID port = gPort.image;
  ImagePortSave saved{};
  IOpen(gRotation.screenPixmap, &saved);
  (void)IDraw(port, &real, &real, kBlack, kWhite, kBlack, kWhite);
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
    if (ICreatePixmap(window, work, 0, &gRotation.textPixmap, 0) != kErrNone ||
        ICreatePixmap(window, real, 0, &gRotation.screenPixmap, 0) != kErrNone) {
      ReleaseImage(&gRotation.textPixmap);
      return 2;
    }
    if (exporting) {
      ReleaseImage(&gRotation.textMask);
      ReleaseImage(&gRotation.screenMask);
      if (transparent && (ICreatePixmap(window, work, 1, &gRotation.textMask, 0) != kErrNone ||
                          ICreatePixmap(window, real, 1, &gRotation.screenMask, 0) != kErrNone)) {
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
  if (transparent && !CopyUnderText(*real, clockwise)) return 2;
  IOpen(gRotation.textPixmap, &gRotation.saved);
  return kErrNone;
}

void TXRotateFinish(const Rect *real, Bool32 clockwise, int32 pass) {
  if (MaskPass(pass)) {
    (void)IClose(gRotation.textMask, &gRotation.saved);
    if (TXRotateBits(gRotation.textMask, gRotation.screenMask, clockwise) == kErrNone)
      (void)IDrawMasked(gRotation.screenPixmap, nullptr, real, kBlack, kWhite, kBlack, kWhite, gRotation.screenMask);
    return;
  }
  (void)IClose(gRotation.textPixmap, &gRotation.saved);
  if (TXRotateBits(gRotation.textPixmap, gRotation.screenPixmap, clockwise) == kErrNone)
    (void)IDraw(gRotation.screenPixmap, nullptr, real, kBlack, kWhite, kBlack, kWhite);
}
