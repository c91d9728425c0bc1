// The colour behind a panel object: found by walking from the object up
// its owners until a level gives a colour that is not transparent. At a
// level, the container itself may give a colour (the panel's background,
// the inside of a cluster, array or refnum, a tab page's background), and
// for a control a filled decoration or Boolean that lies behind it in its
// container's member list and covers it takes precedence.
#include "panel/draw/panel_draw_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/images.h"
#include "zr/look.h"
#include "zr/panel_methods.h"
#include "zr/subpanel_heaps.h"
#include "zr/window_ops.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

bool BgTransparent(DColor colour) { return colour == kTransparentColour; }

// The second colour of a decoration, transparent for anything else.
DColor BgSecondColour(ObjHeap heap, int32 decoration) {
  if (!ObjIsKindOf(heap, decoration, kClassCosmetic) || !HoldsRecord(heap, decoration, sizeof(PanelCosmetic)))
    return kTransparentColour;
  return PanelRecord<PanelCosmetic>(heap, decoration)->colors[1];
}

Rect BgMasterBounds(ObjHeap heap, int32 object) {
  Rect rect = Rec(heap, object)->bounds;
  (void)oGetBounds(heap, object, Arg(&rect), 2);
  return rect;
}

bool BgContains(const Rect &outer, const Rect &inner) {
  return outer.top <= inner.top && outer.left <= inner.left && outer.bottom >= inner.bottom &&
         outer.right >= inner.right;
}

// The Boolean a member stands for: itself, the display object of a data
// controller, or part 8010 of a Type Definition shown by a data
// controller; 0 when none.
int32 BgBooleanOf(ObjHeap heap, int32 member) {
  if (ObjIsKindOf(heap, member, kClassBoolean)) return member;
  if (!ObjIsKindOf(heap, member, kClassFrontPanelDataController) || !HoldsRecord(heap, member, sizeof(PanelFPDCO)))
    return 0;
  const int32 shown = PanelRecord<PanelFPDCO>(heap, member)->display;
  if (!HoldsRecord(heap, shown, sizeof(PanelPart))) return 0;
  if (ObjIsKindOf(heap, shown, kClassBoolean)) return shown;
  if (ObjIsKindOf(heap, shown, kClassTypeDefinition)) {
    const int32 defined = FindPart(heap, shown, kPartTypeDefControl, 0);
    if (ObjIsKindOf(heap, defined, kClassBoolean)) return defined;
  }
  return 0;
}

// The member list of a container that is a Cluster (the Front Panel is
// one) or a Page; 0 for other owners.
int32 BgMemberList(ObjHeap heap, int32 owner) {
  if (ObjIsKindOf(heap, owner, kClassCluster) && HoldsRecord(heap, owner, sizeof(PanelCluster)))
    return PanelRecord<PanelCluster>(heap, owner)->members;
  if (ObjIsKindOf(heap, owner, kClassPage) && HoldsRecord(heap, owner, sizeof(PanelPage)))
    return PanelRecord<PanelPage>(heap, owner)->objects;
  return 0;
}

// A decoration or Boolean behind p in its owner's member list that covers
// the bounds: its colour, else transparent.
DColor BgColourBehind(ObjHeap heap, int32 p, const Rect &bounds) {
  const int32 owner = OwnerHolding(heap, p, kOwnedRecord);
  const int32 list = owner ? BgMemberList(heap, owner) : 0;
  const int32 count = list ? DrawListCount(heap, list, owner) : 0;
  bool behind = false;
  for (int32 i = 0; i < count; ++i) {
    const int32 member = ListEntry(heap, list, i);
    if (member == p) {
      behind = true;
      continue;
    }
    if (!behind || !HoldsRecord(heap, member, sizeof(PanelPart))) continue;
    if (ObjIsKindOf(heap, member, kClassCosmetic)) {
      const DColor colour = BgSecondColour(heap, member);
      if (!BgTransparent(colour) && BgContains(BgMasterBounds(heap, member), bounds)) return colour;
      continue;
    }
    if (const int32 boolean = BgBooleanOf(heap, member)) {
      const DColor colour = BgSecondColour(heap, FindPart(heap, boolean, kPartBooleanButton, 0));
      if (!BgTransparent(colour) && BgContains(BgMasterBounds(heap, boolean), bounds)) return colour;
    }
  }
  return kTransparentColour;
}

// The colour of the tab background of a page's tab control: part 9 of its
// part 8018. A procedural picture there is asked for the colour under the
// bounds (message 20, the rect's address as its argument); a picture that
// gives none leaves the part's second colour.
DColor BgPageColour(ObjHeap heap, int32 page, const Rect &bounds) {
  const int32 tab = OwnerHolding(heap, page, sizeof(PanelPart));
  const int32 selector = tab ? FindPart(heap, tab, kPartTabPageSelector, 0) : 0;
  const int32 frame = selector ? FindPart(heap, selector, kPartFrame, 0) : 0;
  if (!frame) return kTransparentColour;
  if (ObjIsKindOf(heap, frame, kClassCosmetic) && HoldsRecord(heap, frame, sizeof(PanelCosmetic))) {
    const ImageID picture = ImageOfTag(PanelRecord<PanelCosmetic>(heap, frame)->imageTag);
    if (picture && IGetType(picture) == kProcImage) {
      Rect under = bounds;
      const int32 answer = IProcImageMsg20(picture, int32(reinterpret_cast<intptr_t>(&under)), 0);
      if (answer != 0) return DColor(answer);
    }
  }
  return BgSecondColour(heap, frame);
}

// What level p gives by its class; bounds are those of the object asked
// about.
DColor BgLevelColour(ObjHeap heap, int32 p, int32 object, const Rect &bounds) {
  if (ObjIsKindOf(heap, p, kClassFrontPanel))
    return HoldsRecord(heap, p, sizeof(PanelFrontPanel)) ? PanelRecord<PanelFrontPanel>(heap, p)->background
                                                         : kTransparentColour;
  if (ObjIsKindOf(heap, p, kClassPage)) return BgPageColour(heap, p, bounds);
  if (p != object && (ObjIsKindOf(heap, p, kClassArray) || ObjIsKindOf(heap, p, kClassCluster) ||
                      ObjIsKindOf(heap, p, kClassRefNum))) {
    const int32 content = FindPart(heap, p, kPartContent, 0);
    return content ? BgSecondColour(heap, content) : kTransparentColour;
  }
  return kTransparentColour;
}

}  // namespace

DColor GetBackgroundColor(ObjHeap heap, int32 object, DColor defaultColour, int32 *found) {
  if (found) *found = 0;
  if (!heap) return defaultColour;
  int32 p = object;
  if (p == 0) p = PanelFrontPanelOf(heap);
  if (!HoldsRecord(heap, p, kOwnedRecord)) return defaultColour;
  const bool control =
      object != 0 && ObjIsKindOf(heap, object, kClassDataDisplayObject) && HoldsRecord(heap, object, sizeof(PanelPart));
  Rect bounds{0, 0, 0, 0};
  if (control)
    bounds = BgMasterBounds(heap, object);
  else if (object != 0 && ObjIsKindOf(heap, object, kClassPart) && HoldsRecord(heap, object, sizeof(PanelPart)))
    bounds = Rec(heap, object)->bounds;
  const int32 bound = ChainBound(heap);
  for (int32 steps = 0; p != 0 && steps <= bound; ++steps) {
    DColor colour = BgLevelColour(heap, p, object, bounds);
    if (control) {
      const DColor behind = BgColourBehind(heap, p, bounds);
      if (!BgTransparent(behind)) colour = behind;
    }
    if (!BgTransparent(colour)) {
      if (found) *found = p;
      return colour;
    }
    const int32 owner = PanelRecord<PanelPart>(heap, p)->owner;
    if (owner != 0 && !HoldsRecord(heap, owner, kOwnedRecord)) {
      ReportBadOwner("GetBackgroundColor", p, owner);
      break;
    }
    p = owner;
  }
  if (p != 0) ReportChainLoop("GetBackgroundColor", object);
  return defaultColour;
}

int32 FindTabBackground(ObjHeap heap, int32 object, Rect *rect, int32 *found) {
  const DColor colour = GetBackgroundColor(heap, object, kDefaultDimColour, found);
  if (colour != 0x01000033 && colour != 0x01000034) return 0;
  const int32 tab = PanelOwnerOfKind(heap, object, kClassTabControl);
  if (!tab || !IsDialogTabControl(heap, tab)) return 0;
  const int32 selector = FindPart(heap, tab, kPartTabPageSelector, 0);
  const int32 frame = selector ? FindPart(heap, selector, kPartFrame, 0) : 0;
  *rect = frame ? Rec(heap, frame)->bounds : Rec(heap, tab)->bounds;
  return 1;
}

int32 FindTabBackgroundInHosts(ObjHeap heap, int32 object, Rect *rect) {
  int32 found = 0;
  if (FindTabBackground(heap, object, rect, &found)) return 1;
  // The panel's own background is what lies behind the object; a
  // transparent subpanel shows its host's there, so the search goes on in
  // the host panel for the subpanel control, up through the nesting.
  const WindHandle first = WindHandle(RootWord(heap, kHdrExtWindow));
  ObjHeap at = heap;
  for (int32 level = 0; level < kMaxDrawDepth; ++level) {
    if (!found || !ObjIsKindOf(at, found, kClassFrontPanel)) return 0;
    int32 subpanel = 0;
    const ObjHeap host = SubPanelHostOf(at, &subpanel);
    if (!host || host == at || !ObjIsKindOf(host, subpanel, kClassSubPanelControl) ||
        !HoldsRecord(host, subpanel, sizeof(PanelSubPanel)) ||
        !(PanelRecord<PanelSubPanel>(host, subpanel)->subPanelFlags & kSubPanelTransparent))
      return 0;
    at = host;
    found = 0;
    if (!FindTabBackground(at, subpanel, rect, &found)) continue;
    // The rect lies in the host window's coordinates: into the first
    // window's.
    const WindHandle hostWindow = WindHandle(RootWord(at, kHdrExtWindow));
    if (first && hostWindow && first != hostWindow) {
      const Point topLeft = WAncestorToChildPoint(first, Point{rect->top, rect->left}, hostWindow);
      DOffsetRect(rect, int16(topLeft.h - rect->left), int16(topLeft.v - rect->top));
    }
    return 1;
  }
  return 0;
}

ImageID paneldraw::CaptureTabBackground(const Rect &tab, const Rect &area) {
  // The pane is drawn into a pixmap of the tab's rect, whose device
  // origin is the tab's corner; only the part under the area is asked for.
  const Rect clip{int16(area.top - tab.top), int16(area.left - tab.left), int16(area.bottom - tab.top),
                  int16(area.right - tab.left)};
  return ThemeTabPaneImage(&tab, &clip);
}

int32 DrawTabBackgroundBehind(ObjHeap heap, int32 decoration, const Rect *rect, DColor *colour) {
  *colour = GetBackgroundColor(heap, decoration, kPanelSystemColour11, nullptr);
  Rect tab;
  if (!rect || !FindTabBackgroundInHosts(heap, decoration, &tab)) return 0;
  const ImageID capture = CaptureTabBackground(tab, *rect);
  if (!capture) return 0;
  // The pane is drawn where it lies on the tab control, seen only through
  // the decoration's rect.
  WClipState saved{};
  WLimitClip(rect, &saved);
  (void)IDraw(capture, nullptr, &tab, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  WRestoreClip(&saved);
  (void)IRelease(capture);
  return 1;
}
