// The themed tab pane drawn into a pixmap of its own, for callers that
// keep the pane as an image. A port without a device context borrows the
// utility window's while the pixmap is made and drawn into.
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/images.h"
#include "zr/look.h"
#include "zr/window_port.h"

namespace {
constexpr int32 kThemePanePixmapFlags = 256;
}  // namespace

ImageID ThemeTabPaneImage(const Rect *rect, const Rect *clip) {
  if (!rect || !DUsingVisualStyles() || !ThemeBound()) return 0;
  const bool borrowPort = gPort.hdc == 0;
  WSetupRec setup{};
  if (borrowPort) WSetup(ZRUtilityWindow(), &setup);
  ImageID pixmap = 0;
  int32 drawn = 0;
  if (ICreatePixmap(IGetPortWindow(), rect, 0, &pixmap, kThemePanePixmapFlags) == kErrNone) {
    ImagePortSave save{};
    IOpen(pixmap, &save);
    drawn = ThemeTabPane(rect, 0, clip);
    (void)IClose(pixmap, &save);
  }
  if (borrowPort) WRestore(&setup);
  if (drawn) return pixmap;
  if (pixmap) (void)IRelease(pixmap);
  return 0;
}
