// The Draw of slides and knobs. The parts are drawn last to first with the
// data each needs: the pressed arrows, the range state, the fill state of
// the housing and each thumb's digital display of its own value. A slide
// keeps an off-screen pixmap of its thumb's bounds: made when first
// needed, made again when the port's depth changed, and whenever it is new
// or stale the thumb and the parts around it (housing 17, track 44) met
// from the thumb on are drawn into it as well as on screen, so that the
// thumb can later be moved over the saved picture. Drawing with or without
// the pixmap puts the same pixels on screen. Given a value, the Draw first
// has the slide updater move the thumbs to the value's places; the
// updater's own redraw, whose thumbs stand there already, does not.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "panel/draw/panel_draw_internal.h"
#include "zr/control_looks.h"
#include "zr/draw.h"
#include "zr/images.h"
#include "zr/numeric.h"
#include "zr/panel_blink.h"
#include "zr/panel_methods.h"
#include "zr/panel_value_draw.h"
#include "zr/scale_map.h"
#include "zr/slide_thumbs.h"
#include "zr/window_port.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

constexpr uInt32 kSlideThumbPixmapStale = 0x400000;
constexpr uInt32 kThumbNoPixmap = 0x4;
constexpr int16 kSlideTrackPart = 44;

bool SlidePartPressed(ObjHeap heap, int32 part) {
  ObjHeap pressedHeap = nullptr;
  int32 pressed = 0;
  SwapDrawObj(nullptr, 0, &pressedHeap, &pressed, 0);
  return pressedHeap == heap && pressed == part;
}

bool RectInside(const Rect &inner, const Rect &outer) {
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

// The thumb pixmap of the slide, made or made again at the port's depth;
// 0 when the slide keeps none. *fresh when it is new or stale.
ImageID SlideThumbPixmap(ObjHeap heap, int32 slide, int32 thumb, bool *fresh) {
  *fresh = false;
  if (!thumb || (Rec(heap, thumb)->flags & kThumbNoPixmap) || !DIsPixelPort()) return 0;
  if (IsDialogSlideA(heap, slide) || IsDialogSlideB(heap, slide)) return 0;
  PanelSlide *s = PanelRecord<PanelSlide>(heap, slide);
  ImageID image = ImageID(s->imageLink);
  const int32 depth = DGetDepth();
  if (image && IGetDepth(image) != depth) {
    ReleaseSlideThumbPixmap(heap, slide);
    image = 0;
  }
  if (!image) {
    const Rect bounds = Rec(heap, thumb)->bounds;
    if (ICreatePixmap(WCurrentPortWindow(), &bounds, depth, &image, 0) != kErrNone) return 0;
    PanelRecord<PanelSlide>(heap, slide)->imageLink = int32(image);
    *fresh = true;
  }
  if (Rec(heap, slide)->flags & kSlideThumbPixmapStale) *fresh = true;
  return image;
}

}  // namespace

int32 SlideDrawParts(ObjHeap heap, int32 slide, const void *data, int32 state, int16 onlyPartId) {
  const TypeDesc *type = FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, slide)->typeId, 0);
  const int32 list = PanelRecord<PanelGrouper>(heap, slide)->parts;
  const int32 count = DrawListCount(heap, list, slide);
  const int32 thumb = FindPart(heap, slide, kPartSlideThumb, PanelRecord<PanelSlide>(heap, slide)->activeThumb);
  bool fresh = false;
  const ImageID pixmap = SlideThumbPixmap(heap, slide, thumb, &fresh);
  // Where the thumb and the housing stand in the list: the housing is
  // clipped to the thumb when the thumb comes at or after it and the
  // housing's track lies inside the thumb.
  int32 thumbAt = -1, housingAt = -1;
  for (int32 i = 0; i < count; ++i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part) continue;
    if (part == thumb) thumbAt = i;
    if (Rec(heap, part)->partId == kPartSlideScale && housingAt < 0) housingAt = i;
  }
  const bool clipToThumb = thumb && housingAt >= 0 && thumbAt >= housingAt &&
                           RectInside(SlideHousingTrack(heap, slide), Rec(heap, thumb)->bounds);
  bool skipping = onlyPartId != 0;
  bool pastThumb = false;
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    const PanelPart *p = Rec(heap, part);
    const int16 id = p->partId;
    if (skipping) {
      const bool match = id == onlyPartId || ((id == 23 || id == 31) && (onlyPartId == 23 || onlyPartId == 31));
      if (!match) continue;
      skipping = false;
    }
    if (part == thumb) pastThumb = true;
    int32 pressed = 0, range = 0;
    double fill = 0;
    const void *partData = nullptr;
    if (id == 6 || id == 7) {
      pressed = SlidePartPressed(heap, part) ? 1 : 0;
      partData = &pressed;
    } else if (id == kPartRangeState) {
      range = CheckObjRange(heap, slide);
      partData = &range;
    } else if (id == kPartSlideHousing) {
      (void)SlideFillValue(type, data, &fill);
      partData = data ? &fill : nullptr;
    } else if (id == kPartSlideNumericText) {
      const TypeDesc *elementType = type;
      partData = data && type && TDCode(TDPSkipNames(type)) == TypeCode::Cluster
                     ? ElemDataPtr(&elementType, const_cast<UPtr>(static_cast<const uInt8 *>(data)), p->partIndex)
                     : data;
    }
    const bool intoPixmap =
        pixmap && fresh && pastThumb && (id == kPartSlideThumb || id == kPartSlideScale || id == kSlideTrackPart);
    if (intoPixmap) {
      ImagePortSave saved;
      IOpen(pixmap, &saved);
      DrawPartWithState(heap, slide, partData, part, id, state, 0);
      (void)IClose(pixmap, &saved);
    }
    const bool clip = clipToThumb && (id == kPartSlideScale || id == kPartSlideHousing);
    WClipState savedClip;
    if (clip) WLimitClip(&Rec(heap, thumb)->bounds, &savedClip);
    DrawPartWithState(heap, slide, partData, part, id, state, 0);
    if (clip) WRestoreClip(&savedClip);
  }
  Rec(heap, slide)->flags &= ~kSlideThumbPixmapStale;
  return 0;
}

namespace {

// The Draw, with the thumbs first moved to the value's places when place
// is set.
int32 DrawSlide(ObjHeap heap, int32 slide, const void *data, ObjArg stateArg, bool place) {
  ControlDrawScope scope(heap, slide, sizeof(PanelSlide), stateArg, true);
  if (!scope.Begun()) return 0;
  if (place && data) (void)MoveSlideThumbs(heap, slide, nullptr, data, 0);
  const int32 state = scope.state;
  (void)SlideDrawParts(heap, slide, data, state, 0);
  DDOCloseDraw(heap, slide, state, false);
  return 0;
}

}  // namespace

void ReleaseSlideThumbPixmap(ObjHeap heap, int32 slide) {
  PanelSlide *s = PanelRecord<PanelSlide>(heap, slide);
  if (s->imageLink) (void)IRelease(ImageID(s->imageLink));
  s->imageLink = 0;
  Rec(heap, slide)->flags |= kSlideThumbPixmapStale;
}

int32 DrawPlacedSlide(ObjHeap heap, int32 slide, const void *data) {
  return DrawSlide(heap, slide, data, kDrawNormal, false);
}

int32 SlideMethDraw(ObjHeap heap, int32 slide, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  // The thumbs stand where the value puts them before anything is drawn:
  // a slide invalidated with a new value is drawn so by the window update.
  return DrawSlide(heap, slide, DataArg(data), stateArg, true);
}
