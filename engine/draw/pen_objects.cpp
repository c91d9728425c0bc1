// A pen's platform objects and their selection into the port's context.
// Realizing a pen changes only what differs from the pen realized before
// it (raster operation, fill mode, pen, brush, colours), so selecting the
// same pen again costs nothing. A patterned brush is aligned to the
// window's position on the screen modulo 8, so that a pattern keeps its
// place when the window moves.
#include "draw/draw_services.h"
#include "draw/pen_internal.h"
#include "platform/fonts.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/numeric.h"
#include "zr/window_ops.h"

namespace {
constexpr uInt32 kRefWhite = 0x02FFFFFF;
constexpr uInt32 kRefBlack = 0x02000000;
constexpr int32 kPenScreenDpi = 72;

// The raster operation of each transfer mode: copy, or, xor, bic and
// their "not" forms.
int RasterOperation(int32 mode) {
  static const int kRop[] = {platform::R2_COPYPEN,    platform::R2_MERGEPEN,   platform::R2_XORPEN,
                             platform::R2_MASKNOTPEN, platform::R2_NOTCOPYPEN, platform::R2_MERGENOTPEN,
                             platform::R2_NOTXORPEN,  platform::R2_MASKPEN};
  if (mode < 0 || mode > 7) {
    DAbort("Invalid Transfer Mode");
    return 0;
  }
  return kRop[mode];
}

uInt32 MakeBrush(PenEntry &pen, bool solid) {
  if (solid) {
    if (pen.foreColor == 0xFFFFFF) return gPens.stockWhiteBrush;
    // A colour the device can only dither needs its brush origin aligned.
    if (pen.foreColor != 0 && gPort.hdc &&
        (platform::GetNearestColor(platform::HDC(gPort.hdc), pen.foreRef) & 0xFFFFFF) != (pen.foreRef & 0xFFFFFF))
      pen.flags &= uInt16(~kPenEntrySolid);
    return platform::CreateSolidBrush(pen.foreRef);
  }
  // Rows of whole 16-bit words, 0 bits painting the text colour (the fore).
  uInt8 rows[16] = {};
  for (int i = 0; i < 8; ++i) rows[2 * i] = uInt8(~pen.pattern[i]);
  const platform::HBITMAP bitmap = platform::CreateBitmap(8, 8, 1, 1, rows);
  if (!bitmap) {
    DWarn("Failed to create bitmap.");
    return 0;
  }
  const platform::HBRUSH brush = platform::CreatePatternBrush(bitmap);
  if (!platform::DeleteObject(bitmap)) DWarn("Failed to delete bitmap.");
  pen.flags &= uInt16(~kPenEntrySolid);
  return brush;
}

uInt32 MakePen(const PenEntry &pen) {
  const int16 width = DScalePenSize(pen.size);
  if (width != 0 && width != 1 && (pen.style != 0 || pen.geometric != 0)) {
    const platform::LOGBRUSH brush{platform::BS_SOLID, pen.foreRef, 0};
    return platform::ExtCreatePen(
        platform::PS_GEOMETRIC | uInt32(pen.style) | platform::PS_ENDCAP_FLAT | platform::PS_JOIN_ROUND, uInt32(width),
        &brush, 0, nullptr);
  }
  return platform::CreatePen(uInt32(pen.style), width, pen.foreRef);
}

// The top-left of the current window's content on the screen, in device
// coordinates of the port, modulo 8.
void BrushOrigin(int32 *h, int32 *v) {
  const WindHandle window = IGetPortWindow();
  Rect content{0, 0, 0, 0};
  if (window) WGetRect(window, &content);
  Point corner{content.top, content.left};
  if (window) WLocalToGlobal(window, &corner);
  *h = ((corner.h - gPort.originH) % 8 + 8) % 8;
  *v = ((corner.v - gPort.originV) % 8 + 8) % 8;
}
}  // namespace

bool DeletePenObject(uInt32 object) {
  if (!object || object == gPens.stockWhiteBrush || object == gPens.stockBlackPen || object == gPens.stockNullBrush)
    return true;
  return platform::DeleteObject(object);
}

void DSelectStockObjects(void) {
  if (!gPort.hdc || !gPens.stockBlackPen) return;
  (void)platform::SelectObject(platform::HDC(gPort.hdc), gPens.stockBlackPen);
  (void)platform::SelectObject(platform::HDC(gPort.hdc), gPens.stockWhiteBrush);
  (void)platform::SelectObject(platform::HDC(gPort.hdc), platform::GetStockObject(platform::SYSTEM_FONT));
}

void DMakePenObjects(int32 index, bool solid) {
  PenEntry &pen = Pen(index);
  pen.foreRef = DColorToColorRef(pen.foreColor);
  pen.backRef = DColorToColorRef(pen.backColor);
  switch (pen.mode) {
    case 0: break;
    case 1: pen.backRef = kRefBlack; break;
    case 2:
    case 6:
      pen.foreRef = kRefWhite;
      pen.backRef = kRefBlack;
      break;
    default: DInternalWarn("Pen mode %d isn't supported yet.", int(pen.mode)); break;
  }
  pen.flags |= kPenEntrySolid;
  const uInt32 brush = MakeBrush(pen, solid);
  if (!brush) DWarn("Failed to make brush.");
  const uInt32 gdiPen = MakePen(pen);
  if (!gdiPen) DWarn("Failed to create pen.");
  if ((index == gPens.curPen || gPens.curPen == 0) && gPort.hdc) {
    const auto dc = platform::HDC(gPort.hdc);
    if (brush && !platform::SelectObject(dc, brush)) DWarn("Failed to select brush.");
    if (gdiPen && !platform::SelectObject(dc, gdiPen)) DWarn("Failed to select pen.");
  }
  if (pen.gdiBrush && !DeletePenObject(pen.gdiBrush)) DWarn("Failed to delete brush.");
  if (pen.gdiPen && !DeletePenObject(pen.gdiPen)) DWarn("Failed to delete pen.");
  pen.gdiBrush = brush;
  pen.gdiPen = gdiPen;
}

int16 DScalePenSize(int16 size) {
  if (!gPort.printing) return size;
  int32 h = kPenScreenDpi, v = kPenScreenDpi;
  DGetResolution(&h, &v, 3);
  const int32 fv = RndToNearest(double(v) / kPenScreenDpi), fh = RndToNearest(double(h) / kPenScreenDpi);
  return int16(RndToNearest(double(fv < fh ? fv : fh) * size));
}

MgErr DRealizePen(int32 index) {
  if (!PenInTable(index) || !(Pen(index).flags & kPenEntryInUse)) return 18;
  PenEntry &pen = Pen(index);
  pen.flags &= uInt16(~kPenEntryChanged);
  gPens.penTransparent = 0;
  const PenEntry *previous = PenInTable(gPens.curPen) ? &Pen(gPens.curPen) : nullptr;
  if (!gPort.hdc) {
    DAbort("no HDC");
    return 18;
  }
  const auto dc = platform::HDC(gPort.hdc);
  const bool normalAgain = index == kNormalPen && gPens.curPen == kNormalPen;
  if (!previous || previous->mode != pen.mode) (void)platform::SetROP2(dc, RasterOperation(pen.mode));
  if ((!previous || previous->fillRule != pen.fillRule) &&
      !platform::SetPolyFillMode(dc, pen.fillRule ? platform::WINDING : platform::ALTERNATE))
    DAbort("%s", "");
  const bool selectPen = !previous || previous->gdiPen != pen.gdiPen || normalAgain;
  const bool selectBrush = !previous || previous->gdiBrush != pen.gdiBrush || normalAgain;
  // Both at once when both change, as selecting a colour does; one by one
  // otherwise, or to find which one the context refuses.
  if (!selectPen || !selectBrush || !platform::SelectPenAndBrush(dc, pen.gdiPen, pen.gdiBrush)) {
    if (selectPen && !platform::SelectObject(dc, pen.gdiPen)) DAbort("11");
    if (selectBrush && !platform::SelectObject(dc, pen.gdiBrush)) DAbort("12");
  }
  if (index != kNormalPen) {
    if (!previous || gPens.curPen == kNormalPen || previous->foreRef != pen.foreRef)
      (void)platform::SetTextColor(dc, pen.foreRef);
    if (!previous || gPens.curPen == kNormalPen || previous->backRef != pen.backRef)
      (void)platform::SetBkColor(dc, pen.backRef);
  }
  if (pen.gdiBrush != gPens.stockWhiteBrush && !(pen.flags & kPenEntrySolid)) {
    int32 h = 0, v = 0;
    BrushOrigin(&h, &v);
    pen.brushOriginH = uInt8(h);
    pen.brushOriginV = uInt8(v);
    if (!platform::SelectObject(dc, gPens.stockNullBrush)) DAbort("bad pat sel 1");
    (void)platform::SetBrushOrgEx(dc, h, v, nullptr);
    if (!platform::UnrealizeObject(pen.gdiBrush)) DAbort("unrealize failed");
    if (!platform::SelectObject(dc, pen.gdiBrush)) DAbort("bad pat sel 2");
  }
  gPens.curPen = index;
  return kErrNone;
}
