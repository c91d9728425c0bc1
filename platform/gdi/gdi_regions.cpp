// The region calls: region objects, their algebra and queries, and the
// painting of regions on a device context.
//
// A region object holds its pixels in region coordinates. Painting maps
// the region through the context's logical-to-device mapping and hands it
// to PaintRegion, which paints every pixel once through the clip.
//
// FrameRgn paints the pixels of a region that lie within w pixels
// horizontally or h pixels vertically of its border: the region less its
// erosion, where the erosion keeps a pixel only when the w pixels on each
// side of it and the h pixels above and below it are all in the region.
// Intersecting the region with its copies moved by only w and h would miss
// holes and notches narrower than that; eroding by a reach r is done as
// the erosion by r/2 intersected with that moved by the rest both ways, so
// any reach takes a few region operations.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform {
namespace gdi_detail {
namespace {
HRGN AddRegion(Region region) {
  auto object = std::make_unique<RegionObject>();
  object->region = std::move(region);
  return AddObject(std::move(object));
}

RECT NormalisedBox(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return RECT{left, top, right, bottom};
}

// The region in device coordinates: moved for the text mapping, else each
// box mapped on its own (boxes that share an edge in logical coordinates
// share it in device coordinates too, so none leaves a gap).
Region DeviceRegionOf(const Dc &dc, const Region &logical) {
  if (dc.state.mapMode == MM_TEXT) {
    const POINT origin = ToDevice(dc, POINT{0, 0});
    Region out = logical;
    out.Offset(origin.x, origin.y);
    return out;
  }
  int count = 0;
  const pixman_box32_t *boxes = logical.Boxes(&count);
  SpanSet mapped;
  for (int i = 0; i < count; ++i) {
    const RECT d = ToDeviceRect(dc, RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    mapped.AddRect(d.left, d.top, d.right, d.bottom);
  }
  return mapped.Take();
}

// The box of DeviceRegionOf(dc, logical), for a recording, which needs no
// more: under a scaling mapping the boxes are mapped as there, and those
// left with pixels are bounded, without building their region.
RECT DeviceBoxOf(const Dc &dc, const Region &logical) {
  if (dc.state.mapMode == MM_TEXT) return DeviceRegionOf(dc, logical).Box();
  int count = 0;
  const pixman_box32_t *boxes = logical.Boxes(&count);
  std::optional<RECT> box;
  for (int i = 0; i < count; ++i) {
    const RECT d = ToDeviceRect(dc, RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    if (d.left >= d.right || d.top >= d.bottom) continue;
    box = box ? RECT{std::min(box->left, d.left), std::min(box->top, d.top), std::max(box->right, d.right),
                     std::max(box->bottom, d.bottom)}
              : d;
  }
  return box.value_or(RECT{0, 0, 0, 0});
}

// The pixels p of the shape for which p + i * (dx, dy) is in the shape for
// every i from -reach to reach; (dx, dy) is one step across or down.
Region ErodedAlong(const Region &shape, int reach, int dx, int dy) {
  if (reach == 0 || shape.Empty()) return shape;
  // The core keeps the pixels with [-half, half] inside; the core moved by
  // the rest each way adds [rest - half, rest + half] and its mirror, and
  // rest <= half + 1 leaves no gap between them.
  const int half = reach / 2;
  const int rest = reach - half;
  const Region core = ErodedAlong(shape, half, dx, dy);
  if (core.Empty()) return core;
  Region out = core;
  Region moved = core;
  moved.Offset(rest * dx, rest * dy);
  out.Intersect(moved);
  moved.Offset(-2 * rest * dx, -2 * rest * dy);
  out.Intersect(moved);
  return out;
}

// A frame's width or height, a logical length, in device pixels: scaled as
// the mapping scales that axis.
int DeviceLength(const Dc &dc, int length, bool across) {
  if (dc.state.mapMode == MM_TEXT) return length;
  const RECT r = ToDeviceRect(dc, across ? RECT{0, 0, length, 0} : RECT{0, 0, 0, length});
  const int64_t scaled = across ? int64_t(r.right) - r.left : int64_t(r.bottom) - r.top;
  return int(std::min<int64_t>(scaled, INT32_MAX));
}

Region FrameOf(const Region &shape, int width, int height) {
  Region inner = ErodedAlong(shape, width, 1, 0);
  inner.Intersect(ErodedAlong(shape, height, 0, 1));
  Region frame = shape;
  frame.Subtract(inner);
  return frame;
}

// Paints pixels in device coordinates with a brush; false for a bad brush.
bool PaintWithBrush(Dc &dc, const Region &pixels, HBRUSH brush, int rop2) {
  if (!Find<Brush>(brush)) return false;
  Source source;
  if (BrushSource(dc, brush, &source)) PaintRegion(dc, pixels, source, rop2);
  return true;  // a null brush paints nothing
}
}  // namespace
}  // namespace gdi_detail

using namespace gdi_detail;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return AddRegion(Region(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT *rect) { return rect ? AddRegion(Region(*rect)) : 0; }

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  const RECT box = NormalisedBox(left, top, right, bottom);
  if (!FitsShapeLimit(box)) return 0;
  return AddRegion(FillRoundRect(box, std::abs(width), std::abs(height)));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  const RECT box = NormalisedBox(left, top, right, bottom);
  return FitsShapeLimit(box) ? AddRegion(FillEllipse(box)) : 0;
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
  RegionObject *out = Find<RegionObject>(destination);
  const RegionObject *first = Find<RegionObject>(a);
  if (!out || !first) return ERROR;
  if (mode == RGN_COPY) {
    out->region = first->region;
    return out->region.Kind();
  }
  const RegionObject *second = Find<RegionObject>(b);
  if (!second) return ERROR;
  // Built aside, since the destination may be one of the operands.
  Region result = first->region;
  switch (mode) {
    case RGN_AND: result.Intersect(second->region); break;
    case RGN_OR: result.Unite(second->region); break;
    case RGN_XOR: result.Xor(second->region); break;
    case RGN_DIFF: result.Subtract(second->region); break;
    default: return ERROR;
  }
  out->region = std::move(result);
  return out->region.Kind();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  RegionObject *object = Find<RegionObject>(region);
  if (!object) return ERROR;
  object->region.Offset(dx, dy);
  return object->region.Kind();
}

bool SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  RegionObject *object = Find<RegionObject>(region);
  if (!object) return false;
  object->region.SetRect(RECT{left, top, right, bottom});
  return true;
}

bool PtInRegion(HRGN region, int x, int y) {
  const RegionObject *object = Find<RegionObject>(region);
  return object && object->region.Contains(x, y);
}

bool RectInRegion(HRGN region, const RECT *rect) {
  const RegionObject *object = Find<RegionObject>(region);
  if (!object || !rect) return false;
  const RECT r = NormalisedBox(rect->left, rect->top, rect->right, rect->bottom);
  if (r.left == r.right || r.top == r.bottom) return false;
  const pixman_box32_t box{r.left, r.top, r.right, r.bottom};
  return pixman_region32_contains_rectangle(object->region.get(), &box) != PIXMAN_REGION_OUT;
}

int GetRgnBox(HRGN region, RECT *box) {
  const RegionObject *object = Find<RegionObject>(region);
  if (!object || !box) return ERROR;
  *box = object->region.Box();
  return object->region.Kind();
}

bool FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  Dc *device = FindDc(dc);
  const RegionObject *object = Find<RegionObject>(region);
  if (!device || !object) return false;
  if (device->recorder)
    return Find<Brush>(brush) && RecordRegionPaint(*device, EMR_FILLRGN, object->region, brush, SIZE{},
                                                   PixelBounds(DeviceBoxOf(*device, object->region), 0));
  return PaintWithBrush(*device, DeviceRegionOf(*device, object->region), brush, R2_COPYPEN);
}

bool PaintRgn(HDC dc, HRGN region) {
  Dc *device = FindDc(dc);
  const RegionObject *object = Find<RegionObject>(region);
  if (!device || !object) return false;
  if (device->recorder)
    return RecordRegionPaint(*device, EMR_PAINTRGN, object->region, 0, SIZE{},
                             PixelBounds(DeviceBoxOf(*device, object->region), 0));
  return PaintWithBrush(*device, DeviceRegionOf(*device, object->region), device->state.brush, device->state.rop2);
}

bool InvertRgn(HDC dc, HRGN region) {
  Dc *device = FindDc(dc);
  const RegionObject *object = Find<RegionObject>(region);
  if (!device || !object) return false;
  if (device->recorder)
    return RecordRegionPaint(*device, EMR_INVERTRGN, object->region, 0, SIZE{},
                             PixelBounds(DeviceBoxOf(*device, object->region), 0));
  // R2_NOT reads only the destination: the source is never used.
  PaintRegion(*device, DeviceRegionOf(*device, object->region), SolidSource(*device, 0), R2_NOT);
  return true;
}

bool FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
  Dc *device = FindDc(dc);
  const RegionObject *object = Find<RegionObject>(region);
  if (!device || !object || width < 0 || height < 0) return false;
  if (device->recorder)
    return Find<Brush>(brush) && RecordRegionPaint(*device, EMR_FRAMERGN, object->region, brush, SIZE{width, height},
                                                   PixelBounds(DeviceBoxOf(*device, object->region), 0));
  const Region frame = FrameOf(DeviceRegionOf(*device, object->region), DeviceLength(*device, width, true),
                               DeviceLength(*device, height, false));
  return PaintWithBrush(*device, frame, brush, R2_COPYPEN);
}
}  // namespace platform
