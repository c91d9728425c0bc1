// Double-buffered drawing through one shared off-screen pixmap.
//
// IDrawOffscreen and ICopyOffscreen come in pairs that may nest; only the
// outermost pair touches the pixmap. The outermost IDrawOffscreen makes
// the pixmap (or resizes the one kept from before to the rect) and opens
// it, so that everything drawn until the matching ICopyOffscreen lands in
// it; that ICopyOffscreen closes it and draws it onto the window in one
// go. Every pair, inner ones too, limits the clip to its rect and puts the
// caller's clip back. When no pixmap can be had, drawing simply goes to
// the window. The pixmap is kept between uses and released when the image
// manager shuts down.
#include "draw/images/image_entries.h"
#include "draw/images/image_manager_steps.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/window_port.h"

namespace {
ImageID gOffscreenPixmap;          // 0 when none
int16 gOffscreenNesting;           // open IDrawOffscreen calls
ImagePortSave gOffscreenPortSave;  // the port the outermost IDrawOffscreen opened the pixmap over

// Makes the shared pixmap fit the rect for the port's window: a new one,
// or the one kept resized without its pixels. On an error the pixmap is
// released and forgotten.
MgErr FitOffscreenPixmap(const Rect *rect) {
  const WindHandle window = IGetPortWindow();
  const MgErr err = gOffscreenPixmap ? IResizePixmap(gOffscreenPixmap, window, rect, 0, 0)
                                     : ICreatePixmap(window, rect, 0, &gOffscreenPixmap, 0);
  if (err == kErrNone) return kErrNone;
  if (gOffscreenPixmap) (void)IRelease(gOffscreenPixmap);
  gOffscreenPixmap = 0;
  // The failure is answered here by drawing on the window instead.
  if (err == kErrNoImageRecord || err == kErrMemFull) MemFullClear();
  return err;
}
}  // namespace

MgErr IDrawOffscreen(const Rect *rect, WClipState *clipSave) {
  MgErr err = kErrNone;
  if (gOffscreenNesting == 0) {
    if (!rect)
      err = kErrArg;
    else if (!gOffscreenPixmap || !DEmptyRect(rect))
      err = FitOffscreenPixmap(rect);
    if (rect && gOffscreenPixmap) IOpen(gOffscreenPixmap, &gOffscreenPortSave);
  }
  WLimitClip(rect, clipSave);
  ++gOffscreenNesting;
  return err;
}

void ICopyOffscreen(WClipState *clipSave, int32 copy) {
  // Lowering the count below 0 would keep the pixmap from ever being used
  // again, so an unmatched call changes nothing.
  if (gOffscreenNesting <= 0) {
    DWarn("ICopyOffscreen without IDrawOffscreen");
    return;
  }
  WRestoreClip(clipSave);
  if (--gOffscreenNesting != 0 || !gOffscreenPixmap) return;
  (void)IClose(gOffscreenPixmap, &gOffscreenPortSave);
  if (!copy) return;
  const Rect bounds = IPixmapOf(IValidEntry(gOffscreenPixmap))->bounds;
  (void)IDraw(gOffscreenPixmap, &bounds, &bounds, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
}

void IReleaseOffscreenPixmap(void) {
  if (gOffscreenPixmap) (void)IRelease(gOffscreenPixmap);
  gOffscreenPixmap = 0;
}
