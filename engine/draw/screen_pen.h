// What the screen operations need of the pen realized in the port's
// context, the context itself, and the mapping of engine points to device
// points. Main thread only.
#pragma once

#include "draw/pen_internal.h"
#include "platform/gdi/gdi.h"
#include "zr/draw_port.h"

// The realized pen's size, transfer mode, line style and solid flag; with
// no pen realized, those of the default pen.
struct ScreenPen {
  int32 size = 1;
  int32 mode = 0;
  int32 style = 0;
  bool solid = true;
};
inline ScreenPen CurrentScreenPen() {
  if (!PenInTable(gPens.curPen)) return ScreenPen{};
  const PenEntry &pen = Pen(gPens.curPen);
  return ScreenPen{pen.size, pen.mode, pen.style, (pen.flags & kPenEntrySolid) != 0};
}

inline platform::HDC PortDC() { return platform::HDC(gPort.hdc); }

inline platform::POINT DevicePoint(Point p) { return platform::POINT{p.h - gPort.originH, p.v - gPort.originV}; }

// The pattern raster operation of a transfer mode: copy, or, xor. False
// for any other mode, with *rop the copy, which such modes paint as.
inline bool PatternRasterOp(int32 mode, uInt32 *rop) {
  switch (mode) {
    case 0: *rop = platform::PATCOPY; return true;
    case 1: *rop = platform::DPo; return true;
    case 2: *rop = platform::PATINVERT; return true;
    default: *rop = platform::PATCOPY; return false;
  }
}
