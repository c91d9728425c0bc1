// What the image port switches share: the context IClose lends to the
// next pixmap switch, and the window image last opened under a window
// port with that window's content origin (drawing a window image reads
// them).
#pragma once

#include "zr/events.h"
#include "zr/geometry.h"
#include "zr/types.h"

struct ImagePortState {
  uintptr_t lentDC;  // 0: a pixmap switch makes its own memory context
  WindHandle openedWindow;
  Point openedOrigin;
};
ImagePortState &IPortState(void);
