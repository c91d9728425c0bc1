// The drawing records of a recording: lines, polygons, shapes, painted
// rects, pixels and regions, each with the device pixels it may touch.
#include <climits>

#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
namespace record_draw {
namespace {
// Each drawing call is turned into a record that keeps the caller's logical coordinates, while the
// pixels it may touch are worked out or passed in as device bounds. Those bounds are merged into
// the recording's own through Touch, and some record types also store them. The recorder stays
// held from the reservation of space until the bounds are merged, since another record added in
// between could move the buffer being filled. A false result means the drawing was not recorded,
// though RecordLineTo may still have recorded a move and RecordRegionPaint may have made its
// brush.
int32_t DrawClamped(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A single coordinate outside -32768 to 32767 puts the whole record in the wide form.
bool Fits16(const POINT *points, int count) {
  for (int i = 0; i < count; ++i)
    if (points[i].x < INT16_MIN || points[i].x > INT16_MAX || points[i].y < INT16_MIN || points[i].y > INT16_MAX)
      return false;
  return true;
}

// EMR_POLYLINE, EMR_POLYGON or EMR_POLYPOLYGON, or their 16-bit forms when
// every coordinate fits: bounds, (the count of polygons,) the count of
// points, (the points of each polygon,) the points.
bool RecordPoints(Dc &dc, bool closed, const POINT *points, const int *counts, int polygons, const RECT &bounds) {
  int64_t total = 0;
  for (int i = 0; i < polygons; ++i) total += counts[i];
  const bool narrow = Fits16(points, int(total)), several = polygons > 1;
  EnhRecordType type = closed ? (narrow ? EMR_POLYGON16 : EMR_POLYGON) : (narrow ? EMR_POLYLINE16 : EMR_POLYLINE);
  // One polygon uses the plain form without a list of counts. `closed` no longer matters here, as
  // only RecordPolygons passes several.
  if (several) type = narrow ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON;
  // The fixed 28 bytes are type, size, bounds and point count. Polygons of 3 and 4 points take 28
  // + 12 + 28 = 68 bytes when narrow and 96 when wide.
  const uint64_t size = 28 + (several ? 4 + 4 * uint64_t(polygons) : 0) + uint64_t(total) * (narrow ? 4 : 8);
  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  // Asking first means the Add below cannot return null, as long as the lock is kept between the
  // two.
  if (!r.Fits(size)) return false;
  FieldWriter out(r.Add(type, size_t(size)) + 8);
  out.Rect(bounds);
  if (several) out.U32(uint32_t(polygons));
  out.U32(uint32_t(total));
  if (several)
    for (int i = 0; i < polygons; ++i) out.U32(uint32_t(counts[i]));
  for (int64_t i = 0; i < total; ++i) {
    if (narrow)
      out.U16(uint16_t(points[i].x)).U16(uint16_t(points[i].y));
    else
      out.Point(points[i]);
  }
  r.Touch(bounds);
  return true;
}

// A record of fixed fields after its type and size.
template <typename Fill>
bool RecordFixed(Dc &dc, EnhRecordType type, size_t size, const RECT &bounds, Fill fill) {
  // `fill` must write exactly `size` less 8 bytes, as nothing here checks it. The bounds grow only
  // once the record is in.
  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  uint8_t *record = r.Add(type, size);
  if (!record) return false;
  FieldWriter out(record + 8);
  fill(out);
  r.Touch(bounds);
  return true;
}

}  // namespace
}  // namespace record_draw

using namespace record_draw;

// Turns a rect whose right and bottom lie outside it into bounds that include their last pixel: 10
// to 20 with a reach of 2 becomes 8 to 21. An empty rect touches nothing, whatever the reach.
RECT PixelBounds(const RECT &device, int reach) {
  if (device.right <= device.left || device.bottom <= device.top) return kNoBounds;
  return {DrawClamped(int64_t(device.left) - reach), DrawClamped(int64_t(device.top) - reach),
          DrawClamped(int64_t(device.right) - 1 + reach), DrawClamped(int64_t(device.bottom) - 1 + reach)};
}

// Points are pixels themselves, so no edge is taken off: (5,5) and (9,2) with a reach of 1 give 4,
// 1, 10, 6.
RECT PointBounds(const POINT *device, int count, int reach) {
  if (count <= 0) return kNoBounds;
  RECT box{device[0].x, device[0].y, device[0].x, device[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, device[i].x);
    box.top = std::min(box.top, device[i].y);
    box.right = std::max(box.right, device[i].x);
    box.bottom = std::max(box.bottom, device[i].y);
  }
  return {DrawClamped(int64_t(box.left) - reach), DrawClamped(int64_t(box.top) - reach),
          DrawClamped(int64_t(box.right) + reach), DrawClamped(int64_t(box.bottom) + reach)};
}

bool RecordLineTo(Dc &dc, POINT to) {
  const POINT device[2] = {ToDevice(dc, dc.state.position), ToDevice(dc, to)};
  Stroke stroke;
  COLORREF colour;
  const bool pen = PenStroke(dc, &stroke, &colour);
  // A wide line beyond the shape limit is recorded as a move instead, so playback still has the
  // right position for the next line. The call then returns false although a record was added.
  const bool strokes = !pen || stroke.width <= 1 || PointsFitShapeLimit(device, 2, stroke.width);
  const RECT bounds = pen && strokes ? PointBounds(device, 2, stroke.width / 2) : kNoBounds;
  if (!RecordFixed(dc, strokes ? EMR_LINETO : EMR_MOVETOEX, 16, bounds, [&](FieldWriter &out) { out.Point(to); }))
    return false;
  // The position moves only once the record is in, so the context and the recording stay in step.
  dc.state.position = to;
  return strokes;
}

bool RecordPolyline(Dc &dc, const POINT *points, int count) {
  std::vector<POINT> device(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) device[size_t(i)] = ToDevice(dc, points[i]);
  Stroke stroke;
  COLORREF colour;
  const bool pen = PenStroke(dc, &stroke, &colour);
  // Unlike a single line, a polyline over the limit leaves no record at all. The device points
  // serve only this test and the bounds; the record takes the logical ones.
  if (pen && stroke.width > 1 && !PointsFitShapeLimit(device.data(), count, stroke.width)) return false;
  return RecordPoints(dc, false, points, &count, 1,
                      pen ? PointBounds(device.data(), count, stroke.width / 2) : kNoBounds);
}

bool RecordPolygons(Dc &dc, const POINT *points, const int *counts, int polygons, const RECT &bounds) {
  return RecordPoints(dc, true, points, counts, polygons, bounds);
}

bool RecordBox(Dc &dc, EnhRecordType type, const RECT &box, const RECT &bounds) {
  return RecordFixed(dc, type, 24, bounds, [&](FieldWriter &out) { out.Rect(box); });
}

bool RecordRoundRect(Dc &dc, const RECT &box, SIZE corner, const RECT &bounds) {
  return RecordFixed(dc, EMR_ROUNDRECT, 32, bounds,
                     [&](FieldWriter &out) { out.Rect(box).S32(corner.cx).S32(corner.cy); });
}

bool RecordArc(Dc &dc, EnhRecordType type, const RECT &box, POINT start, POINT end, const RECT &bounds) {
  return RecordFixed(dc, type, 40, bounds, [&](FieldWriter &out) { out.Rect(box).Point(start).Point(end); });
}

// EMR_BITBLT without a source: bounds, the destination rect, the raster
// operation, and a source of nothing (origin, identity transform,
// background colour, colour use, no bitmap).
bool RecordPatBlt(Dc &dc, int x, int y, int width, int height, uint32_t rop) {
  // Only this rect, used for the bounds, is clamped; the record keeps the width and height as
  // given.
  const RECT logical{x, y, DrawClamped(int64_t(x) + width), DrawClamped(int64_t(y) + height)};
  const RECT bounds = PixelBounds(ToDeviceRect(dc, logical), 0);
  return RecordFixed(dc, EMR_BITBLT, 100, bounds, [&](FieldWriter &out) {
    out.Rect(bounds).S32(x).S32(y).S32(width).S32(height).U32(rop).S32(0).S32(0);
    PutIdentityTransform(out);
    out.U32(0).U32(DIB_RGB_COLORS).U32(0).U32(0).U32(0).U32(0);
  });
}

bool RecordInvertRect(Dc &dc, const RECT &rect) {
  // The differences are taken in 64 bits: a rect from -2000000000 to 2000000000 is 4000000000
  // wide, which no 32-bit field holds, so it is refused.
  const int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
  if (width < INT32_MIN || width > INT32_MAX || height < INT32_MIN || height > INT32_MAX) return false;
  return RecordPatBlt(dc, rect.left, rect.top, int(width), int(height), DSTINVERT);
}

bool RecordSetPixel(Dc &dc, int x, int y, COLORREF colour) {
  const POINT device = ToDevice(dc, POINT{x, y});
  return RecordFixed(dc, EMR_SETPIXELV, 20, PointBounds(&device, 1, 0),
                     [&](FieldWriter &out) { out.S32(x).S32(y).U32(colour); });
}

// Bounds, the region data's size, the brush (FILLRGN, FRAMERGN), the
// frame's width and height (FRAMERGN), the region data.
bool RecordRegionPaint(Dc &dc, EnhRecordType type, const Region &region, HBRUSH brush, SIZE stroke,
                       const RECT &bounds) {
  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  const bool brushed = type == EMR_FILLRGN || type == EMR_FRAMERGN;
  // Type, size, bounds and data size make 28 bytes; a brush index adds 4, and the frame's width
  // and height 8 more.
  const size_t fixed = type == EMR_FRAMERGN ? 40 : brushed ? 32 : 28;
  const size_t data = RgnDataSize(region);
  uint32_t index = 0;
  if (brushed) {
    // The brush may need a creation record of its own, which must precede the paint and would
    // invalidate a pointer already got from Add. Passing the paint's size keeps a brush from being
    // created when the paint would not fit after it.
    index = IndexForUse(r, brush, fixed + data, 0);
    if (!index) return false;
  }
  uint8_t *record = r.Add(type, fixed + data);
  if (!record) return false;
  FieldWriter out(record + 8);
  out.Rect(bounds).U32(uint32_t(data));
  if (brushed) out.U32(index);
  if (type == EMR_FRAMERGN) out.S32(stroke.cx).S32(stroke.cy);
  PutRgnData(out, region);
  r.Touch(bounds);
  return true;
}
}  // namespace platform::gdi_detail
