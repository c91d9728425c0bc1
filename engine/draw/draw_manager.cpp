// Start-up and shutdown of the drawing manager: the stock objects, the
// scratch region and the four pens every run has (the normal pen, a copy
// of it kept for the whole run, the gray-out pen and the 50% grey pattern
// pen); at shutdown every platform object the pens and the colour cache
// made is deleted, so that the platform holds what it held before.
#include <cstring>

#include "draw/draw_services.h"
#include "draw/pen_internal.h"
#include "draw/point_buffer.h"
#include "draw/screen_gray_out.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/regions.h"

uintptr_t gDefaultWinPalette;

namespace {
void NewStartupPen(int32 mask, const PenState &state) {
  if (DNewPen(-1, mask, &state) == 0) DAbort("%s", "");
}
}  // namespace

MgErr DInitDrawMgr(void) {
  DResetResolution();
  gPens = PenModule{};
  gPens.stockWhiteBrush = platform::GetStockObject(platform::WHITE_BRUSH);
  gPens.stockBlackPen = platform::GetStockObject(platform::BLACK_PEN);
  gPens.stockNullBrush = platform::GetStockObject(platform::NULL_BRUSH);
  if (!gPens.stockNullBrush) DAbort("Failed to get the stock null brush.");
  gPens.scratchRegion = uintptr_t(DRectRgn(nullptr));

  // The normal pen takes its objects from the colour cache.
  if (DNewPen(-1, 0, nullptr) != kNormalPen) DAbort("%s", "");
  PenEntry &normal = Pen(kNormalPen);
  if (!DeletePenObject(normal.gdiBrush)) DAbort("Failed to delete normal pen's brush.");
  if (!DeletePenObject(normal.gdiPen)) DAbort("Failed to delete normal pen.");
  normal.gdiBrush = normal.gdiPen = 0;
  if (DNewPen(kNormalPen, 0, nullptr) != kNormalPenCopy) DAbort("%s", "");
  PenState grayOut{};
  const uInt8 grayOutRows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  std::memcpy(grayOut.pattern, grayOutRows, 8);
  grayOut.mode = 1;
  NewStartupPen(kPenPattern | kPenMode, grayOut);
  PenState grayPattern{};
  const uInt8 grayPatternRows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  std::memcpy(grayPattern.pattern, grayPatternRows, 8);
  grayPattern.foreColor = 0;
  NewStartupPen(kPenPattern | kPenFore, grayPattern);
  gGrayPatPen = kGrayOutPen + 1;
  return kErrNone;
}

void DDisposeDrawMgr(void) {
  // Nothing of the engine may stay selected in the port's context.
  DSelectStockObjects();
  gPens.curPen = 0;
  for (PenCacheEntry &entry : gPens.cache) {
    if (entry.gdiBrush && !DeletePenObject(entry.gdiBrush)) DInternalWarn("Failed to delete normal pen's brush.");
    if (entry.gdiPen && !DeletePenObject(entry.gdiPen)) DInternalWarn("Failed to delete normal pen.");
    entry = PenCacheEntry{};
  }
  gPens.cacheFilled = 0;
  for (int32 i = kNormalPen; gPens.table && i < gPens.count; ++i) {
    PenEntry &pen = Pen(i);
    // The normal pen's objects belong to the cache unless they are its own.
    if (i == kNormalPen && !(pen.flags & kPenEntryPrivate)) continue;
    if (pen.gdiPen && !DeletePenObject(pen.gdiPen)) DInternalWarn("Failed to delete private pen.");
    if (pen.gdiBrush && !DeletePenObject(pen.gdiBrush)) DInternalWarn("Failed to delete private pen's brush.");
    pen.gdiPen = pen.gdiBrush = 0;
  }
  for (ExtraPenPair &pair : gPens.extra) {
    if (pair.gdiBrush && !DeletePenObject(pair.gdiBrush)) DInternalWarn("Failed to delete cached brush.");
    if (pair.gdiPen && !DeletePenObject(pair.gdiPen)) DInternalWarn("Failed to delete cached pen.");
    pair = ExtraPenPair{};
  }
  (void)DSizePointBuffer(0);
  if (gPens.scratchRegion) DDestroyRgn(Region(gPens.scratchRegion));
  if (gPens.table) AZDisposeHandle(gPens.table);
  gPens = PenModule{};
  gGrayPatPen = 0;
  DForgetGrayOutMethod();
}
