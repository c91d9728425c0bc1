// Menu-window placement inside a work area, and the animation of the
// window as it opens.
#include "ui/menus/menu_placement.h"

#include "platform/system/system_look.h"
#include "zr/app.h"
#include "zr/config.h"

namespace {
constexpr int32 kMenuNoAnimationToken = 279;
constexpr int32 kEdgeGap = 4;

void OffsetMenuRect(Rect *r, int32 dh, int32 dv) {
  r->left = int16(r->left + dh);
  r->right = int16(r->right + dh);
  r->top = int16(r->top + dv);
  r->bottom = int16(r->bottom + dv);
}
}  // namespace

void PlaceMenuHorizontally(Rect *menu, const Rect *workArea, bool hotMenus) {
  const int32 d = workArea->right - menu->right - kEdgeGap;
  if (d > 0) {
    const int32 inset = menu->left - workArea->left;
    if (inset < kEdgeGap) OffsetMenuRect(menu, kEdgeGap - inset, 0);
    return;
  }
  int32 shift = hotMenus ? -(menu->right - menu->left + 2) : d;
  // The shift never puts the left edge outside the work area.
  if (menu->left + shift < workArea->left) shift = workArea->left - menu->left;
  if (shift < 0) OffsetMenuRect(menu, shift, 0);
}

void PlaceMenuVertically(Rect *menu, const Rect *workArea) {
  const int32 d = workArea->bottom - menu->bottom - kEdgeGap;
  if (d > 0) return;
  const int32 height = menu->bottom - menu->top;
  if (menu->top - height - kEdgeGap > 0) {
    OffsetMenuRect(menu, 0, -height);
  } else {
    OffsetMenuRect(menu, 0, d);
  }
}

int32 MenuAnimationFlagsFor(bool noAnimation, int32 major, int32 minor, bool animation, bool fade) {
  if (noAnimation) return 0;
  if (major <= 3 || (major == 4 && minor == 0)) return 0;
  if (!animation) return 0;
  if (major < 5) return kMenuAnimateSlide;
  return fade ? kMenuAnimateFade : kMenuAnimateSlide;
}

int32 MenuAnimationFlags(void) {
  const platform::SystemLook &look = platform::SystemLookGet();
  // The switch is on by default only for systems before version 5.
  Bool32 noAnimation = look.versionMajor < 5;
  (void)CfgGetDefault(kCfgBool, GetConfigTokenName(kMenuNoAnimationToken), &noAnimation);
  return MenuAnimationFlagsFor(noAnimation != 0, look.versionMajor, look.versionMinor, look.menuAnimation,
                               look.menuFade);
}
