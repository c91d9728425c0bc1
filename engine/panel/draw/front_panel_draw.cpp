// The Draw of the panel itself and of the containers that hold other
// objects: the Front Panel paints its background and draws its members,
// a data controller draws its control with the control's value, a grouper
// its parts, a cluster its parts and, inside its content part, its
// members.
#include "panel/draw/panel_draw_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/panel_blink.h"
#include "zr/panel_core.h"
#include "zr/panel_editor.h"
#include "zr/panel_methods.h"
#include "zr/panel_radio.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

bool FPShowsHidden(ObjHeap heap, int32 container) {
  const VI *vi = ObjHeapOwnerVI(heap);
  if (!vi || !(vi->viFlags4 & kVI4ShowHidden)) return false;
  const int32 edited = RootWord(heap, kHdrExtEditedObject);
  return edited != 0 && HoldsRecord(heap, edited, kOwnedRecord) && PanelOwner(heap, edited) == container;
}

// The object whose hidden bit a member stands for: the control of a data
// controller, else itself.
int32 FPHiddenHolder(ObjHeap heap, int32 member) {
  if (!ObjIsKindOf(heap, member, kClassFrontPanelDataController)) return member;
  if (!HoldsRecord(heap, member, sizeof(PanelFPDCO))) return 0;
  const int32 shown = PanelRecord<PanelFPDCO>(heap, member)->display;
  return HoldsRecord(heap, shown, sizeof(PanelPart)) ? shown : 0;
}

// Draws the members of a container last to first with the data each
// gets; with showHidden, hidden members are drawn with their hidden bit
// cleared for the call.
template <typename DataOf>
void FPDrawMembers(ObjHeap heap, int32 container, int32 list, int32 state, bool showHidden, DataOf dataOf) {
  const int32 count = DrawListCount(heap, list, container);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 member = DrawListEntry(heap, list, i);
    if (!member) continue;
    const int32 holder = FPHiddenHolder(heap, member);
    const bool hidden = holder && Hidden(heap, holder);
    if (hidden && !showHidden) continue;
    if (hidden) Rec(heap, holder)->flags &= ~kPartHidden;
    DrawObject(heap, member, dataOf(member), list, state);
    if (hidden && HoldsRecord(heap, holder, sizeof(PanelPart))) Rec(heap, holder)->flags |= kPartHidden;
  }
}

// The background rectangle of the panel in the port.
bool FPBackgroundRect(ObjHeap heap, Rect *rect) {
  if (gPanelDrawMode == 2) {
    GetPanelBounds(heap, rect);
    return true;
  }
  // A subpanel child set up for drawing is drawn through its host's port.
  const WindHandle child = WCurrentSubpanelWindow();
  const WindHandle window = child ? child : WCurrentPortWindow();
  if (window && WIsSubpanelWindow(window)) {
    // A subpanel draws its background in what is being drawn of it. The
    // window's owner words name the heap and the subpanel control that
    // host it: a control that shows its host's background paints none,
    // and a window without a host paints an empty rect.
    WGetClipRect(rect);
    int32 hostWord = 0, control = 0;
    WGetOwner(window, &hostWord, &control);
    const ObjHeap host = reinterpret_cast<ObjHeap>(intptr_t(hostWord));
    if (!host || !control) {
      *rect = Rect{0, 0, 0, 0};
      return true;
    }
    return !(HoldsRecord(host, control, sizeof(PanelSubPanel)) && ObjIsKindOf(host, control, kClassSubPanelControl) &&
             (PanelRecord<PanelSubPanel>(host, control)->subPanelFlags & kSubPanelTransparent));
  }
  *rect = RootContentRect(heap);
  return true;
}

void FPPaintBackground(ObjHeap heap, int32 panel) {
  Rect rect;
  if (!FPBackgroundRect(heap, &rect)) return;
  DColor colour = PanelRecord<PanelFrontPanel>(heap, panel)->background;
  if (colour == kTransparentColour) colour = 0xFFFFFF;
  DSelectNormPen(colour, 0xFFFFFF);
  if (colour == kPanelSystemColour11 || colour == kPanelSystemColour22) {
    // The system-colour fill picture; the plain fill stands in only while
    // the panel images are not made.
    const ImageID image = ImageID(uInt32(GetCtrlImage(kPanelBackgroundImage)) & 0xFFFF);
    if (image) {
      (void)IDraw(image, nullptr, &rect, 0, colour, 0, 0xFFFFFF);
      return;
    }
  }
  DPaintRect(&rect);
}

}  // namespace

int32 SupCMethDraw(ObjHeap heap, int32 panel, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, panel, sizeof(PanelFrontPanel))) return 0;
  if (Rec(heap, panel)->flags & kFrontPanelRegionStale) (void)oMsg91(heap, panel);
  FPPaintBackground(heap, panel);
  Rect sizeBox;
  if (SizeBoxRect(heap, &sizeBox) && WNeedsDraw(&sizeBox)) {
    WClipState saved{};
    WLimitClip(&sizeBox, &saved);
    WDrawGrowIcon(&sizeBox, 0);
    WRestoreClip(&saved);
  }
  const UHandle ds = PanelRecord<PanelFrontPanel>(heap, panel)->dataSpace;
  if (!ds) {
    DWarn(" supc draw: no ds!");
    return 0;
  }
  const int32 members = PanelRecord<PanelFrontPanel>(heap, panel)->cluster.members;
  const void *base = *ds;
  FPDrawMembers(heap, panel, members, kDrawNormal, FPShowsHidden(heap, panel), [&](int32) { return base; });
  FPDrawStatusBanner(heap, nullptr);
  Rect overlay;
  ImageID image = 0;
  if (PanelOverlay(heap, &overlay, &image) && image && WNeedsDraw(&overlay))
    (void)IDraw(image, nullptr, &overlay, 0, 0xFFFFFF, 0, 0xFFFFFF);
  return 0;
}

int32 FPDCOMethDraw(ObjHeap heap, int32 controller, ObjArg, ObjArg list, ObjArg, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, controller, sizeof(PanelFPDCO))) return 0;
  const int32 shown = PanelRecord<PanelFPDCO>(heap, controller)->display;
  if (!HoldsRecord(heap, shown, sizeof(PanelPart)) || !ObjIsKindOf(heap, shown, kClassPart)) {
    ReportNoControl(controller);
    return 0;
  }
  if (Hidden(heap, shown)) return 0;
  const void *data = reinterpret_cast<const void *>(oDataPtr(heap, controller, 0, 0, 0));
  DrawObject(heap, shown, data, int32(list), kDrawNormal);
  return 0;
}

int32 GrouperMethDraw(ObjHeap heap, int32 grouper, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, grouper, sizeof(PanelGrouper)) || Hidden(heap, grouper)) return 0;
  int32 state = int32(stateArg);
  const int32 list = PanelRecord<PanelGrouper>(heap, grouper)->parts;
  const int32 count = DrawListCount(heap, list, grouper);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part) continue;
    const void *partData = nullptr;
    if (ObjIsKindOf(heap, part, kClassDataController) || IsDecorationFamily(heap, part) || IsPlainGrouper(heap, part)) {
      partData = DataArg(data);
    } else if (IsControlFamily(heap, part)) {
      const int32 owner = OwnerHolding(heap, grouper, kOwnedRecord);
      partData = owner ? reinterpret_cast<const void *>(oDataPtr(heap, owner, part, 3, 0)) : nullptr;
    } else {
      DInternalWarn("GrouperMeth::Draw: bad ptr");
    }
    DrawObject(heap, part, partData, 0, state);
  }
  return 0;
}

namespace {

// The buttons' booleans follow the radio's value; each button is drawn
// with its own.
void SetRadioButtonsFromValue(ObjHeap heap, int32 radio, const void *value) {
  RadioSetButtons(heap, radio, kRadioValueList, RadioValueAt(heap, radio, value));
}
UPtr RadioButtonData(ObjHeap heap, int32 button) { return reinterpret_cast<UPtr>(oDataPtr(heap, button, 0, 2, 0)); }

}  // namespace

UPtr GetElemDrawData(ObjHeap heap, int32 container, int32 element, UPtr containerData, const TypeDesc **elementType) {
  if (elementType) *elementType = nullptr;
  if (!containerData || !HoldsRecord(heap, container, sizeof(PanelCluster))) return nullptr;
  if (ObjIsKindOf(heap, container, kClassRadioButtons)) {
    SetRadioButtonsFromValue(heap, container, containerData);
    return RadioButtonData(heap, element);
  }
  const int32 list = PanelRecord<PanelCluster>(heap, container)->elements;
  const int32 count = DrawListCount(heap, list, container);
  for (int32 i = 0; i < count; ++i)
    if (ListEntry(heap, list, i) == element) return ElemDataPtr(heap, container, containerData, i, elementType);
  return nullptr;
}

int32 SupCMethGetElemDrawData(ObjHeap heap, int32 container, ObjArg element, ObjArg data, ObjArg type, ObjArg, ObjArg) {
  return int32(reinterpret_cast<intptr_t>(GetElemDrawData(heap, container, int32(element), reinterpret_cast<UPtr>(data),
                                                          reinterpret_cast<const TypeDesc **>(type))));
}

int32 ClusterMethDraw(ObjHeap heap, int32 cluster, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, cluster, sizeof(PanelCluster))) return 0;
  const bool showHidden = FPShowsHidden(heap, cluster);
  if (!WNeedsDraw(&Rec(heap, cluster)->bounds) && !showHidden) return 0;
  int32 state = int32(stateArg);
  CheckDrawState(heap, &state);
  state = GetBlinkDrawState(heap, cluster, state);
  const int32 list = PanelRecord<PanelCluster>(heap, cluster)->ddo.grouper.parts;
  const int32 count = DrawListCount(heap, list, cluster);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || !HoldsRecord(heap, part, sizeof(PanelPart))) continue;
    const int16 partId = Rec(heap, part)->partId;
    if (partId >= 8001) {
      DrawObject(heap, part, DataArg(data), 0, state);
    } else if (partId == 20) {
      int32 range = CheckObjRange(heap, cluster);
      DrawObject(heap, part, &range, 0, kDrawNormal);
    } else {
      DrawObject(heap, part, nullptr, 0, kDrawNormal);
    }
    if (partId != kPartContent) continue;
    const int32 members = PanelRecord<PanelCluster>(heap, cluster)->members;
    // A radio's buttons are set from its value once for all of them.
    const bool radioButtons = data && ObjIsKindOf(heap, cluster, kClassRadioButtons);
    if (radioButtons) SetRadioButtonsFromValue(heap, cluster, DataArg(data));
    WClipState saved{};
    if (!showHidden) WLimitClip(&Rec(heap, part)->bounds, &saved);
    FPDrawMembers(heap, cluster, members, state, showHidden, [&](int32 member) {
      return radioButtons ? RadioButtonData(heap, member)
                          : GetElemDrawData(heap, cluster, member, reinterpret_cast<UPtr>(data), nullptr);
    });
    if (!showHidden) WRestoreClip(&saved);
  }
  DDOCloseDraw(heap, cluster, state, false);
  return 0;
}
