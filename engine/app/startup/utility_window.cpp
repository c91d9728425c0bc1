// The utility window: a hidden engine window that the image manager and
// the picture player make the drawing port while they render off screen.
// Made by the main initialiser, cleared at shutdown.
#include "app/startup/init_main.h"
#include "zr/app.h"
#include "zr/window_ops.h"

namespace {
WindHandle gUtilityWindow;
}  // namespace

MgErr CreateUtilityWindow(void) {
  if (gUtilityWindow) return kErrNone;
  static const uInt8 kTitle[] = "\006Closed";
  const Rect place{0, 0, 5, 5};
  gUtilityWindow = WCreate(0x2C, kTitle, nullptr, &place, 0, 0, 0);
  return gUtilityWindow ? kErrNone : kErrMemFull;
}

void ClearUtilityWindow(void) {
  if (gUtilityWindow) WDestroy(gUtilityWindow);
  gUtilityWindow = 0;
}

WindHandle ZRUtilityWindow(void) { return gUtilityWindow; }
