// Where a tip strip goes beside its anchor.
#pragma once

#include "zr/geometry.h"

// The global rect for a strip of the size beside the anchor, inside the
// work area, kept clear of the keep-clear rect when one is given.
Rect TipStripPlacement(int32 height, int32 width, const Rect &anchor, const Rect *keepClear, const Rect &workArea);
