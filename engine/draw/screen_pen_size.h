// The size of the pen realized in the port's context: the shape
// operations fit their boxes to it.
#pragma once

#include "draw/pen_internal.h"

// The current pen's size; 1, the normal pen's, when no pen is realized.
inline int32 ScreenPenSize() { return PenInTable(gPens.curPen) ? Pen(gPens.curPen).size : 1; }
