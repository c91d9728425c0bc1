// Where a menu window goes, and how it appears. The tracking loop and the
// list menus place their windows with these routines.
#pragma once

#include "zr/geometry.h"
#include "zr/types.h"

// Keeps the menu 4 pixels inside the right of the work area: a menu that
// fits and whose left edge is less than 4 pixels inside moves right; one
// that does not fit moves left until it does, or with hotMenus flips to
// the other side of its anchor (by its width + 2). A shift left never puts
// the left edge outside the work area.
void PlaceMenuHorizontally(Rect *menu, const Rect *workArea, bool hotMenus);
// A menu that does not fit 4 pixels above the bottom of the work area
// opens upwards when there is room above, else moves up until it fits.
void PlaceMenuVertically(Rect *menu, const Rect *workArea);

// Flags of the next menu window's animation: 0 none, 2 slide, 16 fade.
enum : int32 { kMenuAnimateSlide = 2, kMenuAnimateFade = 16 };
// How long a fading menu window takes to appear.
constexpr int32 kMenuFadeMs = 150;
// The flags from the configuration's no-animation switch (token 279), the
// system's version and its menu animation and fade settings.
int32 MenuAnimationFlags(void);
// The same from given inputs.
int32 MenuAnimationFlagsFor(bool noAnimation, int32 major, int32 minor, bool animation, bool fade);
