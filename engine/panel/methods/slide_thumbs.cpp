// The slide updater in its least form: the thumbs are moved to the places
// their values name, and a slide that is to be drawn is drawn again whole
// with the new value (its housing covers the places its thumbs left).
//
// A value is one number, or a cluster of numbers with one thumb (part 8,
// indexed by element) per element. A slide maps a number to a pixel of
// its scale's axis: linearly, or through log10 on a logarithmic scale,
// rounded half away from zero, 15005 for NaN, kept within +-15000 and then
// within the scale's pixel span (so a number beyond the scale stops at
// the nearer end). The thumb's middle pixel (its top-left plus half its
// size) goes to that pixel along the slide's axis: x for a slide with flag
// 0x200000, else y. A knob maps a number, limited to its scale's range, to
// the fraction of the sweep from the start angle and that angle to the
// point at the thumb's distance from the scale's centre; the thumb's
// middle pixel goes to the point.
//
// Not yet here: thumb state images, fills and the caps of the housing, the
// coercion of a value to the control's range, text-labelled scales, the
// needles of knobs, and the drawing of only what changed through the
// off-screen copy; the whole redraw stands in for them.
#include "zr/slide_thumbs.h"

#include <cmath>
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "panel/draw/panel_draw_internal.h"
#include "zr/app.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/images.h"
#include "zr/numeric.h"
#include "zr/panel_display.h"
#include "zr/panel_editor.h"
#include "zr/panel_methods.h"
#include "zr/scale_map.h"
#include "zr/window_port.h"

using namespace panelobj;

namespace {

constexpr int32 kKnownFlags = kSlideThumbsDraw | kSlideThumbsDisplays | kSlideThumbsPanelPort;
constexpr uInt32 kSlideHorizontal = 0x200000;
constexpr uInt32 kSlideThumbPixmapStale = 0x400000;
// Pixel numbers of a scale: NaN has its own, the rest stay within the
// limits.
constexpr int32 kNaNPixel = 15005;
constexpr double kPixelLimit = 15000;
// A cluster value has one thumb per element; more than this many is not
// a slide.
constexpr int32 kMaxThumbs = 256;
constexpr int32 kThumbCoordinateLimit = 32767;

// A pixel number within +-15000, NaN 15005; the caller rounded it.
int32 Limited(double p) {
  if (std::isnan(p)) return kNaNPixel;
  if (p > kPixelLimit) return int32(kPixelLimit);
  if (p < -kPixelLimit) return -int32(kPixelLimit);
  return int32(p);
}
// A scale's pixel number: rounded half away from zero (toward zero after
// adding or taking a half).
int32 PixelNumber(double p) { return Limited(p > 0 ? p + 0.5 : p - 0.5); }

// The pixel of a value on a straight scale, within the scale's span.
int32 MapInRange(const ScaleMap &map, double value) {
  const double span = double(map.pixelEnd) - double(map.pixelStart);
  double pixel;
  if (map.kind == kScaleMapLogarithmic) {
    const double lo = std::log10(map.min), hi = std::log10(map.max);
    const double at = value > 0 ? std::log10(value) : -INFINITY;
    pixel = (at - lo) * (span / (hi - lo)) + map.pixelStart;
  } else {
    pixel = (value - map.min) * (span / (map.max - map.min)) + map.pixelStart;
  }
  const int32 p = PixelNumber(pixel);
  const int32 low = map.pixelStart < map.pixelEnd ? map.pixelStart : map.pixelEnd;
  const int32 high = map.pixelStart < map.pixelEnd ? map.pixelEnd : map.pixelStart;
  return p < low ? low : p > high ? high : p;
}

// The point of a value on a rotary scale at the radius: the value limited
// to the range (NaN counts as the minimum), its fraction of the range
// turned into the angle start - fraction x sweep.
Point RotaryPoint(const ScaleMap &map, int32 radius, double value) {
  if (radius == 0) return map.centre;
  const double lo = map.min < map.max ? map.min : map.max, hi = map.min < map.max ? map.max : map.min;
  if (std::isnan(value)) value = map.min;
  value = value < lo ? lo : value > hi ? hi : value;
  double fraction = 0;
  if (map.kind == kScaleMapLogarithmic)
    fraction = std::log10(value / map.min) / std::log10(map.max / map.min);
  else if (map.max != map.min)
    fraction = (value - map.min) / (map.max - map.min);
  double angle = map.startAngle - fraction * map.sweep;
  if (!std::isfinite(angle)) angle = map.startAngle;
  if (!std::isfinite(angle)) return map.centre;
  const double h = map.centre.h + radius * std::cos(angle) + 0.5;
  const double v = map.centre.v - radius * std::sin(angle) + 0.5;
  return Point{int16(Limited(std::trunc(v))), int16(Limited(std::trunc(h)))};
}

// The pixel in the middle of a rect (its top-left plus half its size).
Point MiddlePixel(const Rect &r) {
  return Point{int16(r.top + (r.bottom - r.top) / 2), int16(r.left + (r.right - r.left) / 2)};
}

int32 ThumbDistance(int32 dv, int32 dh) { return int32((uInt32(uInt16(dh)) << 16) | uInt16(dv)); }

// A number of the type as a double; 0 without a value or a number.
double NumberOf(const TypeDesc *type, const void *data) {
  double value;
  (void)SlideFillValue(type, data, &value);
  return value;
}

// Moves thumb i to the place of the value: true when it moved.
bool MoveThumb(ObjHeap heap, int32 control, int32 i, const ScaleMap &map, const TypeDesc *type, const void *data) {
  const int32 thumb = FindPart(heap, control, kPartSlideThumb, i);
  if (!thumb) return false;
  const double value = NumberOf(type, data);
  const Rect bounds = PanelPartOf(heap, thumb)->bounds;
  const Point middle = MiddlePixel(bounds);
  Point target = middle;
  if (ObjIsKindOf(heap, control, kClassKnob)) {
    const double dh = double(middle.h) - map.centre.h, dv = double(middle.v) - map.centre.v;
    target = RotaryPoint(map, int32(std::lround(std::sqrt(dh * dh + dv * dv))), value);
  } else if (PanelPartOf(heap, control)->flags & kSlideHorizontal) {
    target.h = int16(MapInRange(map, value));
  } else {
    target.v = int16(MapInRange(map, value));
  }
  const int32 dv = target.v - middle.v, dh = target.h - middle.h;
  if (dv == 0 && dh == 0) return false;
  // A stored thumb far from its scale is not moved past panel coordinates.
  if (int32(bounds.top) + dv < -kThumbCoordinateLimit || int32(bounds.bottom) + dv > kThumbCoordinateLimit ||
      int32(bounds.left) + dh < -kThumbCoordinateLimit || int32(bounds.right) + dh > kThumbCoordinateLimit)
    return false;
  (void)ObjSetSizeNoUndo(heap, thumb, ThumbDistance(dv, dh));
  return true;
}

// The thumb pixmap the slide keeps is of the thumb's old place: let go,
// the next Draw makes it again where the thumb now is.
void ForgetThumbPixmap(ObjHeap heap, int32 control) {
  PanelSlide *s = PanelRecord<PanelSlide>(heap, control);
  if (s->imageLink) (void)IRelease(ImageID(s->imageLink));
  s->imageLink = 0;
  PanelPartOf(heap, control)->flags |= kSlideThumbPixmapStale;
}

// The value of digital display i shown with its old one.
int32 ShowInDisplay(ObjHeap heap, int32 control, int32 i, const void *oldData, const void *newData) {
  const int32 display = FindPart(heap, control, kPartSlideNumericText, i);
  return display ? ObjDisplayValNoUndo(heap, display, oldData, newData) : 0;
}

}  // namespace

int32 MoveSlideThumbs(ObjHeap heap, int32 control, const void *oldData, const void *newData, int32 flags) {
  if (flags & ~kKnownFlags) {
    DWarn("Moving thumbs when we shouldn't");
    flags &= kKnownFlags;
  }
  if (!heap || !HoldsRecord(heap, control, sizeof(PanelSlide)) || !ObjIsKindOf(heap, control, kClassSlide)) return 0;
  WSetupRec setup{};
  bool portSet = false;
  if (flags & kSlideThumbsPanelPort) {
    WindHandle window = WindHandle(paneldraw::RootWord(heap, kHdrExtWindow));
    if (!window) window = ZRUtilityWindow();
    if (window && window != WCurrentPortWindow()) {
      WSetup(window, &setup);
      portSet = true;
    }
  }
  const TypeDesc *type = FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, control)->typeId, 0);
  const int32 scale = FindPart(heap, control, kPartSlideScale, 0);
  ScaleMap map{};
  const bool mapped = scale && ReadScaleMap(heap, scale, &map);
  const bool cluster = type && TDCode(TDPSkipNames(const_cast<TypeDesc *>(type))) == TypeCode::Cluster;
  const bool displays = (flags & kSlideThumbsDisplays) && !(flags & kSlideThumbsDraw);
  int32 result = 0;
  bool moved = false;
  if (cluster) {
    const int32 count = TDCount(TDPSkipNames(const_cast<TypeDesc *>(type)));
    for (int32 i = 0; i < count && i < kMaxThumbs; ++i) {
      // Without data the element's type is still found.
      const TypeDesc *elementType = type;
      const void *n = ElemDataPtr(&elementType, UPtr(newData), i);
      const TypeDesc *oldType = type;
      const void *o = oldData ? ElemDataPtr(&oldType, UPtr(oldData), i) : nullptr;
      const int32 size = DataSize(elementType);
      if (o && n && size > 0 && !gInArrayElement && std::memcmp(o, n, size_t(size)) == 0) continue;
      if (n && displays) result |= ShowInDisplay(heap, control, i, o, n);
      if (mapped && MoveThumb(heap, control, i, map, elementType, n)) moved = true;
    }
  } else {
    if (newData && displays) result |= ShowInDisplay(heap, control, 0, oldData, newData);
    if (mapped && MoveThumb(heap, control, 0, map, type, newData)) moved = true;
  }
  if (moved) ForgetThumbPixmap(heap, control);
  // The whole slide shows the value, its digital displays too.
  if ((flags & kSlideThumbsDraw) && IsObjVisibleOnPanel(heap, control)) {
    if (gDeferDisplayDraw || (PanelPartOf(heap, control)->flags & kPartInvalidateOnly)) {
      (void)oInval(heap, control, 1);
      result |= kDisplayInvalidated;
    } else {
      (void)oDraw(heap, control, ObjArg(newData), 0, kDrawNormal);
    }
  }
  if (portSet) WRestore(&setup);
  return result;
}

bool SlideFillValue(const TypeDesc *type, const void *value, double *fill) {
  *fill = 0;
  const int32 code = type ? TDCode(TDPSkipNames(type)) : 0;
  if (!value || code < 1 || code > 0x1E || NumTypeClass(code) == kNumClassNone) return false;
  ConvertNum(code, value, TypeCode::DBL, fill);
  return true;
}
