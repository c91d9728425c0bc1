// Lines and shapes: points are mapped to the device, the rasterisers give
// the pixels of the brush and of the pen, and each part is painted once:
// the brush's pixels first, then the pen's. A recording context records
// each call once its checks are made.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform {
using namespace gdi_detail;

namespace {
// The caller vouches for `count`: it is cast to size_t unchecked, so a negative one would ask for
// a huge vector. LineTo passes 2, and Polyline and DrawPolygons refuse smaller counts first.
std::vector<POINT> DevicePoints(const Dc &dc, const POINT *points, int count) {
  std::vector<POINT> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out[size_t(i)] = ToDevice(dc, points[i]);
  return out;
}

// False when a wider pen's stroke is past the shape limit.
bool StrokeOpen(Dc &dc, const POINT *points, int count, bool closed) {
  Stroke stroke;
  COLORREF colour;
  // With no stroke to make there is nothing to paint, which counts as success. `colour` has no
  // initial value because it is read only past this return.
  if (!PenStroke(dc, &stroke, &colour)) return true;
  const std::vector<POINT> device = DevicePoints(dc, points, count);
  if (stroke.width > 1 && !PointsFitShapeLimit(device.data(), count, stroke.width)) return false;
  DashWalker dash(stroke.style, stroke.width);
  StrokePixels pixels;
  StrokePath(device.data(), count, closed, stroke, dash, DrawableBox(dc), &pixels);
  PaintStroke(dc, pixels, colour);
  return true;
}

// The parts must not overlap: both are combined with the destination, so under a mixing mode such
// as XOR a pixel in both would be changed twice. `penColour` is ignored when `pen` is false.
void PaintParts(Dc &dc, ShapePixels &parts, bool pen, COLORREF penColour) {
  Source brush;
  if (BrushSource(dc, dc.state.brush, &brush)) PaintRegion(dc, parts.interior, brush, dc.state.rop2);
  if (pen) PaintStroke(dc, parts.pen, penColour);
}

// `record`: EMR_RECTANGLE, EMR_ROUNDRECT or EMR_ELLIPSE.
bool DrawShape(HDC handle, Shape shape, EnhRecordType record) {
  Dc *dc = FindDc(handle);
  if (!dc) return false;
  // The recorder is given the caller's logical box and corner sizes, while limits, bounds and
  // pixels use the device ones, so the copy has to be taken before the mapping below.
  const Shape logical = shape;
  shape.box = ToDeviceRect(*dc, shape.box);
  if (shape.kind == ShapeKind::kRoundRect) {
    // A size is mapped as the distance between two mapped points, which cancels the mapping's
    // origin. If x maps to 2x + 10, a width of 5 gives 20 - 10 = 10. The absolute value is for
    // axes that run backwards.
    shape.cornerWidth = std::abs(ToDevice(*dc, {shape.cornerWidth, 0}).x - ToDevice(*dc, {0, 0}).x);
    shape.cornerHeight = std::abs(ToDevice(*dc, {0, shape.cornerHeight}).y - ToDevice(*dc, {0, 0}).y);
  }
  Stroke stroke;
  COLORREF colour = 0;
  const bool pen = PenStroke(*dc, &stroke, &colour);
  // Checked ahead of the recorder branch, so a shape too large to draw is refused when recording
  // too. The stroke's width is looked at only when PenStroke returned true.
  if (!FitsShapeLimit(shape.box) || (pen && stroke.width > kMaxShapeSide)) return false;
  if (dc->recorder) {
    // The bounds grow by half the pen's width, rounded down: 2 pixels for a width of 5, none for a
    // width of 1.
    const RECT bounds = PixelBounds(shape.box, pen ? stroke.width / 2 : 0);
    if (record == EMR_ROUNDRECT)
      return RecordRoundRect(*dc, logical.box, SIZE{logical.cornerWidth, logical.cornerHeight}, bounds);
    return RecordBox(*dc, record, logical.box, bounds);
  }
  ShapePixels parts;
  RasteriseShape(shape, pen ? &stroke : nullptr, DrawableBox(*dc), &parts);
  PaintParts(*dc, parts, pen, colour);
  return true;
}

struct ArcGeometry {
  RECT box;
  POINT from, to;
};

ArcGeometry MapArc(const Dc &dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  // A box mirrored by the mapping mirrors the sweep: its rays swap.
  const POINT a = ToDevice(dc, {left, top}), b = ToDevice(dc, {right, bottom});
  POINT from = ToDevice(dc, {x1, y1}), to = ToDevice(dc, {x2, y2});
  // One mirrored axis reverses the sweep and two cancel out. A box from (0, 0) to (10, 10) mapped
  // to (0, 0) and (10, -10) compares false with true and swaps; mapped to (-10, -10) it compares
  // true with true and does not. The corners are compared as the caller ordered them, so right <
  // left counts as a mirror as well.
  if ((a.x > b.x) != (a.y > b.y)) std::swap(from, to);
  return {ToDeviceRect(dc, {left, top, right, bottom}), from, to};
}
}  // namespace

namespace gdi_detail {
// The polygons are filled together, so the fill mode decides their
// overlaps; each is outlined on its own, its style starting afresh.
bool DrawPolygons(Dc &dc, const POINT *points, const int *counts, int polygons) {
  if (!points || !counts || polygons < 1) return false;
  // Summed in 64 bits so that large counts are refused below instead of wrapping: two counts of
  // 1,073,741,824 make 2,147,483,648, one more than INT32_MAX.
  int64_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    // One polygon of fewer than two points fails the whole call, before anything is recorded or
    // painted.
    if (counts[i] < 2) return false;
    total += counts[i];
  }
  if (total > INT32_MAX) return false;
  const std::vector<POINT> device = DevicePoints(dc, points, int(total));
  Stroke stroke;
  COLORREF colour = 0;
  const bool pen = PenStroke(dc, &stroke, &colour);
  // Unlike an open line, the points must fit even without a pen, since the interior is still
  // filled; the width then counts as 0.
  if (!PointsFitShapeLimit(device.data(), int(total), pen ? stroke.width : 0)) return false;
  if (dc.recorder)
    return RecordPolygons(dc, points, counts, polygons,
                          PointBounds(device.data(), int(total), pen ? stroke.width / 2 : 0));
  const RECT within = DrawableBox(dc);
  ShapePixels parts;
  parts.interior = FillPolygons(device.data(), counts, polygons, dc.state.fillMode, within);
  if (pen) {
    // The polygons lie end to end in `device`, so this pointer moves on by each one's count.
    const POINT *polygon = device.data();
    for (int i = 0; i < polygons; ++i) {
      DashWalker dash(stroke.style, stroke.width);
      StrokePixels outline;
      StrokePath(polygon, counts[i], true, stroke, dash, within, &outline);
      parts.pen.on.Unite(outline.on);
      parts.pen.off.Unite(outline.off);
      polygon += counts[i];
    }
    parts.pen.off.Subtract(parts.pen.on);  // where outlines cross, as within one
    // Taking both pen sets out of the interior, after the line above has parted them from each
    // other, leaves three disjoint sets, as PaintParts needs.
    parts.interior.Subtract(parts.pen.on);
    parts.interior.Subtract(parts.pen.off);
  }
  PaintParts(dc, parts, pen, colour);
  return true;
}
}  // namespace gdi_detail

bool MoveToEx(HDC handle, int x, int y, POINT *previous) {
  Dc *dc = FindDc(handle);
  // A failed record leaves the position and `previous` untouched. After a successful one the code
  // below still runs, so a recording context keeps its position up to date.
  if (!dc || (dc->recorder && !RecordPair(*dc, EMR_MOVETOEX, x, y))) return false;
  if (previous) *previous = dc->state.position;
  // The position is kept in logical units and mapped when a line is drawn, so a change of mapping
  // before LineTo also moves the line's start.
  dc->state.position = {x, y};
  return true;
}

bool GetCurrentPositionEx(HDC handle, POINT *position) {
  const Dc *dc = FindDc(handle);
  if (!dc || !position) return false;
  *position = dc->state.position;
  return true;
}

bool LineTo(HDC handle, int x, int y) {
  Dc *dc = FindDc(handle);
  if (!dc) return false;
  if (dc->recorder) return RecordLineTo(*dc, POINT{x, y});
  // The old position is copied into the path before it is overwritten. It moves on even if
  // StrokeOpen then fails because the line is past the shape limit.
  const POINT path[2] = {dc->state.position, {x, y}};
  dc->state.position = {x, y};
  return StrokeOpen(*dc, path, 2, false);
}

bool Polyline(HDC handle, const POINT *points, int count) {
  Dc *dc = FindDc(handle);
  if (!dc || !points || count < 2) return false;
  if (dc->recorder) return RecordPolyline(*dc, points, count);
  return StrokeOpen(*dc, points, count, false);
}

bool Polygon(HDC handle, const POINT *points, int count) {
  Dc *dc = FindDc(handle);
  // `&count` serves as an array of one count; null points and counts below 2 are refused in
  // DrawPolygons.
  return dc && DrawPolygons(*dc, points, &count, 1);
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
  Shape shape;
  shape.box = {left, top, right, bottom};
  return DrawShape(dc, shape, EMR_ELLIPSE);
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
  Shape shape;
  // A rectangle is drawn as a round rectangle whose corner sizes are left at their defaults; the
  // record type is what sends it to RecordBox instead of RecordRoundRect.
  shape.kind = ShapeKind::kRoundRect;
  shape.box = {left, top, right, bottom};
  return DrawShape(dc, shape, EMR_RECTANGLE);
}

bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  Shape shape;
  shape.kind = ShapeKind::kRoundRect;
  shape.box = {left, top, right, bottom};
  shape.cornerWidth = width;
  shape.cornerHeight = height;
  return DrawShape(dc, shape, EMR_ROUNDRECT);
}

bool Arc(HDC handle, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  Dc *dc = FindDc(handle);
  if (!dc) return false;
  Stroke stroke;
  COLORREF colour;
  const bool pen = PenStroke(*dc, &stroke, &colour);
  const ArcGeometry g = MapArc(*dc, left, top, right, bottom, x1, y1, x2, y2);
  // A null pen draws nothing, whatever the size.
  if (pen && (!FitsShapeLimit(g.box) || stroke.width > kMaxShapeSide)) return false;
  // This comes before the return for a null pen, so that an arc that paints nothing is still
  // recorded, with kNoBounds in place of a box.
  if (dc->recorder)
    return RecordArc(*dc, EMR_ARC, {left, top, right, bottom}, {x1, y1}, {x2, y2},
                     pen ? PixelBounds(g.box, stroke.width / 2) : kNoBounds);
  if (!pen) return true;
  StrokePixels pixels;
  RasteriseArc(g.box, g.from, g.to, stroke, DrawableBox(*dc), &pixels);
  PaintStroke(*dc, pixels, colour);
  return true;
}

bool Pie(HDC handle, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  Dc *dc = FindDc(handle);
  if (!dc) return false;
  Stroke stroke;
  COLORREF colour = 0;
  const bool pen = PenStroke(*dc, &stroke, &colour);
  const ArcGeometry g = MapArc(*dc, left, top, right, bottom, x1, y1, x2, y2);
  // The box must fit even without a pen, unlike in Arc, because a pie also has an interior for the
  // brush.
  if (!FitsShapeLimit(g.box) || (pen && stroke.width > kMaxShapeSide)) return false;
  if (dc->recorder)
    return RecordArc(*dc, EMR_PIE, {left, top, right, bottom}, {x1, y1}, {x2, y2},
                     PixelBounds(g.box, pen ? stroke.width / 2 : 0));
  ShapePixels parts;
  RasterisePie(g.box, g.from, g.to, pen ? &stroke : nullptr, DrawableBox(*dc), &parts);
  PaintParts(*dc, parts, pen, colour);
  return true;
}
}  // namespace platform
