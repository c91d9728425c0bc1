// Lines on the screen and the pen position they start at and leave at the
// caller's end point. The platform leaves out a line's last pixel; these
// lines include it: a vertical or horizontal line is drawn one pixel
// further, and a diagonal one gets its end pixel from one more step of one
// pixel to the right. While the image module exports a panel image (export
// mode 2) lines are drawn as the platform draws them. Right-angled lines
// with a patterned pen are painted as strips of the pen's width.
#include <algorithm>
#include <cstdlib>

#include "draw/draw_services.h"
#include "draw/pen_internal.h"
#include "draw/screen_pen.h"
#include "draw/screen_primitives.h"
#include "zr/draw.h"
#include "zr/pens.h"

namespace {
// The one step of the pixel's size in the direction from `from` to `to`
// (down or right when they are equal).
int32 Onward(int32 from, int32 to) { return to >= from ? 1 : -1; }

void MoveDeviceTo(Point p) {
  const platform::POINT d = DevicePoint(p);
  (void)platform::MoveToEx(PortDC(), d.x, d.y, nullptr);
}

// A line from `from` to `to` with both end pixels.
void StrokeLine(Point from, Point to) {
  const auto dc = PortDC();
  const platform::POINT s = DevicePoint(from);
  platform::POINT e = DevicePoint(to);
  bool diagonal = false;
  if (IGetExportMode() != kExportPanelImage) {
    if (e.x == s.x)
      e.y += Onward(s.y, e.y);
    else if (e.y == s.y)
      e.x += Onward(s.x, e.x);
    else
      diagonal = true;
  }
  (void)platform::MoveToEx(dc, s.x, s.y, nullptr);
  (void)platform::LineTo(dc, e.x, e.y);
  if (diagonal) (void)platform::LineTo(dc, e.x + 1, e.y);
}

void LineToPoint(Point to) {
  if (!gPens.penTransparent) StrokeLine(gScreenPenPos, to);
  gScreenPenPos = to;
}

// The right-angled line drawn with the pen's path: the second leg reaches
// one pixel past the end for thin pens, which the platform leaves out.
void StrokeRightAngle(platform::POINT s, platform::POINT e, bool verticalFirst, int32 size) {
  const auto dc = PortDC();
  const int32 k = size < 2 ? 1 : 0;
  (void)platform::MoveToEx(dc, s.x, s.y, nullptr);
  if (verticalFirst) {
    (void)platform::LineTo(dc, s.x, e.y);
    (void)platform::LineTo(dc, e.x + Onward(s.x, e.x) * k, e.y);
  } else {
    (void)platform::LineTo(dc, e.x, s.y);
    (void)platform::LineTo(dc, e.x, e.y + Onward(s.y, e.y) * k);
  }
}

// The pen part of the test below: solid, plain, one pixel, copying.
bool ThinSolidCopyPen(const ScreenPen &pen) { return pen.solid && pen.style == 0 && pen.size <= 1 && pen.mode == 0; }

// A thin solid pen that copies onto a pixel surface draws the same pixels
// as its brush (the normal pen's colour) paints over them; a right-angled
// line and a single pixel are then painted as rects, far cheaper than the
// stroke's path. Printing, export, other transfer modes (a leg's end
// pixel would be inverted twice) and recording contexts keep the stroke.
bool ThinSolidPaintsAsRects(const ScreenPen &pen) {
  if (!ThinSolidCopyPen(pen) || gPort.printing) return false;
  if (IGetExportMode() == kExportPanelImage) return false;
  const uint32_t type = platform::GetObjectType(PortDC());
  return type == platform::OBJ_DC || type == platform::OBJ_MEMDC;
}

// The right-angled line painted with a patterned pen: one strip of the
// pen's width a leg, each covering its end pixels; a leg of no length is
// left out.
void PaintRightAngle(platform::POINT s, platform::POINT e, bool verticalFirst, const ScreenPen &pen) {
  uInt32 rop = 0;
  if (!PatternRasterOp(pen.mode, &rop)) DInternalWarn("This copy mode isn't supported for HostMHLineTo");
  const auto dc = PortDC();
  const int32 w = std::max(pen.size, 1);
  // A thin solid line of no length still draws its one pixel.
  if (pen.solid && e.x == s.x && e.y == s.y) {
    (void)platform::PatBlt(dc, s.x, s.y, w, w, rop);
    return;
  }
  const int32 dh = e.x - s.x, dv = e.y - s.y;
  const int32 left = std::min(s.x, e.x), top = std::min(s.y, e.y);
  auto horizontal = [&](int32 v) {
    if (dh != 0) (void)platform::PatBlt(dc, left, v, std::abs(dh) + 1, w, rop);
  };
  auto vertical = [&](int32 h) {
    if (dv != 0) (void)platform::PatBlt(dc, h, top, w, std::abs(dv) + 1, rop);
  };
  if (verticalFirst) {
    vertical(s.x);
    horizontal(e.y);
  } else {
    horizontal(s.y);
    vertical(e.x);
  }
}
}  // namespace

void HostGetPenPos(int32 *packedPoint) {
  if (BadParameter(packedPoint)) return;
  *packedPoint = PackedPoint(gScreenPenPos);
}

void HostMove(int32 dh, int32 dv) {
  if (Recorded(kOpMove, dh, dv)) return;
  gScreenPenPos = Point{int16(gScreenPenPos.v + dv), int16(gScreenPenPos.h + dh)};
  MoveDeviceTo(gScreenPenPos);
}

void HostMoveTo(int32 h, int32 v) {
  if (Recorded(kOpMoveTo, h, v)) return;
  gScreenPenPos = Point{int16(v), int16(h)};
  MoveDeviceTo(gScreenPenPos);
}

void HostLine(int32 dh, int32 dv) {
  if (Recorded(kOpLine, dh, dv)) return;
  LineToPoint(Point{int16(gScreenPenPos.v + dv), int16(gScreenPenPos.h + dh)});
}

void HostLineTo(int32 h, int32 v) {
  if (Recorded(kOpLineTo, h, v)) return;
  LineToPoint(Point{int16(v), int16(h)});
}

void HostMHLine(int32 dh, int32 dv, int32 verticalFirst) {
  HostMHLineTo(gScreenPenPos.h + dh, gScreenPenPos.v + dv, verticalFirst);
}

void HostMHLineTo(int32 h, int32 v, int32 verticalFirst) {
  if (Recorded(kOpMHLineTo, h, v, verticalFirst)) return;
  const Point to{int16(v), int16(h)};
  if (!gPens.penTransparent) {
    const ScreenPen pen = CurrentScreenPen();
    const platform::POINT s = DevicePoint(gScreenPenPos), e = DevicePoint(to);
    if ((pen.solid || pen.style != 0) && !ThinSolidPaintsAsRects(pen))
      StrokeRightAngle(s, e, verticalFirst != 0, pen.size);
    else
      PaintRightAngle(s, e, verticalFirst != 0, pen);
  }
  gScreenPenPos = to;
}

namespace {
// The device rects of pieces, each with the brush that paints it (0: the
// brush selected when they are painted), painted in order by one call.
class DeviceRects {
 public:
  void Add(int32 left, int32 top, int32 right, int32 bottom) {
    if (count_ == kRoom) Paint();
    rects_[count_] = platform::RECT{left, top, right, bottom};
    brushes_[count_++] = brush_;
  }
  // The brush of the rects added next.
  void Brush(uInt32 brush) { brush_ = platform::HBRUSH(brush); }
  void Paint() {
    if (count_) (void)platform::PatBltRectsWith(PortDC(), rects_, brushes_, count_, platform::PATCOPY);
    count_ = 0;
  }

 private:
  static constexpr int kRoom = 48;
  platform::RECT rects_[kRoom];
  platform::HBRUSH brushes_[kRoom];
  platform::HBRUSH brush_ = 0;
  int count_ = 0;
};

// A piece as the rects a thin solid pen paints for it: false for a rect
// the brush would not paint as one box.
bool AddPieceRects(const ShapePiece &piece, DeviceRects *rects) {
  switch (piece.kind) {
    case ShapePiece::kRect: {
      const Rect &r = piece.rect;
      if (r.right <= r.left || r.bottom <= r.top) return false;
      const Rect d = DMapRectToOS(&r);
      rects->Add(d.left, d.top, d.right, d.bottom);
      return true;
    }
    case ShapePiece::kPixel: {
      const platform::POINT d = DevicePoint(Point{int16(piece.v0), int16(piece.h0)});
      rects->Add(d.x, d.y, d.x + 1, d.y + 1);
      return true;
    }
    case ShapePiece::kCornerLine: {
      const platform::POINT s = DevicePoint(Point{int16(piece.v0), int16(piece.h0)});
      const platform::POINT e = DevicePoint(Point{int16(piece.v1), int16(piece.h1)});
      // As PaintRightAngle paints it with a pen one pixel wide.
      if (e.x == s.x && e.y == s.y) {
        rects->Add(s.x, s.y, s.x + 1, s.y + 1);
        return true;
      }
      if (e.y != s.y) rects->Add(s.x, std::min(s.y, e.y), s.x + 1, std::max(s.y, e.y) + 1);
      if (e.x != s.x) rects->Add(std::min(s.x, e.x), e.y, std::max(s.x, e.x) + 1, e.y + 1);
      return true;
    }
  }
  return false;
}

// The end of the run of one colour that begins at piece `begin`: the
// next piece that selects a colour, or count.
int32 RunEnd(const ShapePiece *pieces, int32 count, int32 begin) {
  int32 end = begin + 1;
  while (end < count && !pieces[end].select) ++end;
  return end;
}

// A run of one colour is painted with the brush that selecting its colour
// would realize, taken straight from the normal pen's objects, while the
// pen realized in the port stays as it is: the run's rects join the ones
// waiting, with that brush. False, having added nothing, when a piece is
// not rects or the colour's brush is not made yet. The caller has checked
// that the realized pen paints as rects with cached brushes.
bool AddRunWithCachedBrush(const ShapePiece *pieces, int32 begin, int32 end, DeviceRects *rects,
                           const ShapePiece **last) {
  for (int32 i = begin; i < end; ++i) {
    const Rect &r = pieces[i].rect;
    if (pieces[i].kind == ShapePiece::kRect && (r.right <= r.left || r.bottom <= r.top)) return false;
  }
  const uInt32 brush = NormPenCachedBrushOf(pieces[begin].colour);
  if (!brush) return false;
  rects->Brush(brush);
  for (int32 i = begin; i < end; ++i) {
    (void)AddPieceRects(pieces[i], rects);
    if (pieces[i].kind != ShapePiece::kRect) *last = &pieces[i];
  }
  rects->Brush(0);
  return true;
}

}  // namespace

void DrawShapePiece(const ShapePiece &piece) {
  switch (piece.kind) {
    case ShapePiece::kRect: DPaintRect(&piece.rect); break;
    case ShapePiece::kPixel: DSetPixel(piece.h0, piece.v0); break;
    case ShapePiece::kCornerLine:
      DMoveTo(piece.h0, piece.v0);
      DMHLineTo(piece.h1, piece.v1, 1);
      break;
  }
}

bool HostPaintPieces(const ShapePiece *pieces, int32 count) {
  // What ThinSolidPaintsAsRects asks of the port, asked once: the pens'
  // own part is asked at each selection.
  if (gPort.recording || gPort.printing || IGetExportMode() == kExportPanelImage) return false;
  const uint32_t type = platform::GetObjectType(PortDC());
  if (type != platform::OBJ_DC && type != platform::OBJ_MEMDC) return false;
  DeviceRects rects;
  bool asRects = false;
  // Whether runs may take cached brushes: checked once for the pen realized
  // now, and again after each selection.
  int cached = -1;
  // The colour of the last run painted with a cached brush, selected at the
  // end as drawing the pieces one by one would leave it.
  bool selectLast = false;
  DColor lastColour = 0;
  const ShapePiece *last = nullptr;  // the last pixel or line painted as rects
  for (int32 i = 0; i < count; ++i) {
    const ShapePiece &piece = pieces[i];
    if (piece.select) {
      const int32 end = RunEnd(pieces, count, i);
      if (cached < 0) cached = ThinSolidCopyPen(CurrentScreenPen()) && NormPenBrushesCached() ? 1 : 0;
      if (cached && AddRunWithCachedBrush(pieces, i, end, &rects, &last)) {
        selectLast = true;
        lastColour = piece.colour;
        i = end - 1;
        continue;
      }
      // Selecting a colour changes the port's brush and may give back a
      // cached one: what waits is painted first.
      rects.Paint();
      HostSelectNormPen(piece.colour, piece.colour);
      selectLast = false;
      asRects = ThinSolidCopyPen(CurrentScreenPen());
      cached = -1;
    }
    const bool line = piece.kind != ShapePiece::kRect;
    if (gPens.penTransparent || (asRects && AddPieceRects(piece, &rects))) {
      if (line) last = &piece;
      continue;
    }
    rects.Paint();
    DrawShapePiece(piece);
    if (line) last = nullptr;
  }
  rects.Paint();
  if (selectLast) HostSelectNormPen(lastColour, lastColour);
  // The pen position and the device's current point are left where the
  // last pixel or line would have left them.
  if (last) {
    gScreenPenPos = last->kind == ShapePiece::kPixel ? Point{int16(last->v0), int16(last->h0)}
                                                     : Point{int16(last->v1), int16(last->h1)};
    MoveDeviceTo(Point{int16(last->v0), int16(last->h0)});
  }
  return true;
}

void HostSetPixel(int32 h, int32 v) {
  if (Recorded(kOpSetPixel, h, v)) return;
  gScreenPenPos = Point{int16(v), int16(h)};
  if (gPens.penTransparent) return;
  const auto dc = PortDC();
  const platform::POINT d = DevicePoint(gScreenPenPos);
  (void)platform::MoveToEx(dc, d.x, d.y, nullptr);
  if (ThinSolidPaintsAsRects(CurrentScreenPen())) {
    (void)platform::PatBlt(dc, d.x, d.y, 1, 1, platform::PATCOPY);
    return;
  }
  (void)platform::LineTo(dc, d.x + 1, d.y);
  (void)platform::MoveToEx(dc, d.x, d.y, nullptr);
}
