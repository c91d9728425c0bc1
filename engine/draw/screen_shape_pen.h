// The pen the shape operations draw with: the one realized in the port's
// context.
#pragma once

#include "draw/pen_internal.h"

// The current pen's size; 1, the normal pen's, when no pen is realized.
inline int32 ScreenPenSize() { return PenInTable(gPens.curPen) ? Pen(gPens.curPen).size : 1; }

// Shapes draw nothing with the transparent normal pen, nor before the
// drawing manager has made its pens and fetched the stock objects.
inline bool ShapePenDrawsNothing() { return gPens.penTransparent || !gPens.table; }
