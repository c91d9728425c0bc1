// The slide updater in its least form: the thumbs are moved to the places
// their values name, and a slide that is to be drawn is drawn again whole
// with the new value (its housing covers the places its thumbs left).
//
// A value is one number, or a cluster of numbers with one thumb (part 8,
// indexed by element) per element. A slide maps a number to a pixel of
// its scale's axis, kept within the scale's pixel span (so a number beyond
// the scale stops at the nearer end). The thumb's middle pixel (the centre
// of its rect) goes to that pixel along the slide's axis: x for a slide
// with flag 0x200000, else y. A knob maps a number, limited to its scale's
// range, to the point at the thumb's distance from the scale's centre; the
// thumb's middle pixel goes to the point.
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
#include "zr/geometry.h"
#include "zr/numeric.h"
#include "zr/panel_display.h"
#include "zr/panel_editor.h"
#include "zr/panel_methods.h"
#include "zr/panel_value_draw.h"
#include "zr/scale_map.h"
#include "zr/window_port.h"

using namespace panelobj;

namespace {

constexpr int32 kKnownFlags = kSlideThumbsDraw | kSlideThumbsDisplays | kSlideThumbsPanelPort;
constexpr uInt32 kSlideHorizontal = 0x200000;
// A cluster value has one thumb per element; more than this many is not
// a slide.
constexpr int32 kMaxThumbs = 256;
constexpr int32 kThumbCoordinateLimit = 32767;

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
  Point middle;
  RectCentroid(&bounds, &middle);
  Point target = middle;
  if (ObjIsKindOf(heap, control, kClassKnob)) {
    const double dh = double(middle.h) - map.centre.h, dv = double(middle.v) - map.centre.v;
    target = ScaleValueToPoint(map, int32(std::lround(std::sqrt(dh * dh + dv * dv))), value);
  } else if (PanelPartOf(heap, control)->flags & kSlideHorizontal) {
    target.h = int16(ScaleValueToPixelInSpan(map, value));
  } else {
    target.v = int16(ScaleValueToPixelInSpan(map, value));
  }
  const int32 dv = target.v - middle.v, dh = target.h - middle.h;
  if (dv == 0 && dh == 0) return false;
  // A stored thumb far from its scale is not moved past panel coordinates.
  if (int32(bounds.top) + dv < -kThumbCoordinateLimit || int32(bounds.bottom) + dv > kThumbCoordinateLimit ||
      int32(bounds.left) + dh < -kThumbCoordinateLimit || int32(bounds.right) + dh > kThumbCoordinateLimit)
    return false;
  (void)ObjSetSizeNoUndo(heap, thumb, PackedPoint(Point{int16(dv), int16(dh)}));
  return true;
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
  // The thumb pixmap the slide keeps is of the thumb's old place: the next
  // Draw makes it again where the thumb now is.
  if (moved) ReleaseSlideThumbPixmap(heap, control);
  // The whole slide shows the value, its digital displays too.
  if ((flags & kSlideThumbsDraw) && IsObjVisibleOnPanel(heap, control)) {
    if (gDeferDisplayDraw || (PanelPartOf(heap, control)->flags & kPartInvalidateOnly)) {
      (void)oInval(heap, control, 1);
      result |= kDisplayInvalidated;
    } else {
      (void)DrawPlacedSlide(heap, control, newData);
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
