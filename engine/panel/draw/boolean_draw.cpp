// The Draw of Booleans, plug-in controls and user items. A Boolean shows
// its value as the picture index of its face and picture parts: the value
// itself, the pressed pictures 2 and 3 while the mouse presses it, and the
// mouse-over pictures (2 and 3, or 4 and 5 for a face of six or more
// pictures) while the mouse is over a control. Its text is drawn over the
// face in a colour that stays readable on it. A user item of a panel run
// as a dialog is drawn by the dialog's filter procedure. Plug-in controls
// whose plug-in cannot draw, and user items without a procedure, show a
// white placeholder naming their size.
#include <cstdio>
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "panel/draw/panel_draw_internal.h"
#include "ui/text/text_record_fields.h"
#include "zr/control_looks.h"
#include "zr/dialog_filter.h"
#include "zr/draw.h"
#include "zr/fonts.h"
#include "zr/panel_blink.h"
#include "zr/panel_methods.h"
#include "zr/vi.h"
#include "zr/window_port.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

constexpr uInt32 kBoolShowsPressed = 0x40000;
constexpr uInt32 kVI4NoMouseOverLook = 0x80000;
constexpr int16 kBoolPictureParts[] = {kPartBooleanButton, kPartBooleanText, 86, 87, 88, 89};
constexpr int32 kMouseOverPictures = 6;

bool VIFlag4(ObjHeap heap, uInt32 flag) {
  const VI *vi = ObjHeapOwnerVI(heap);
  return vi && (vi->viFlags4 & flag);
}

bool IsBoolPicturePart(int16 id) {
  for (int16 p : kBoolPictureParts)
    if (p == id) return true;
  return false;
}

// The Boolean's value: -1 without data, else 0 or 1.
int32 BoolValue(ObjHeap heap, int32 boolean, const void *data) {
  if (!data) return -1;
  const TypeDesc *type = FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, boolean)->typeId, 0);
  const int32 size = type && TDCode(TDPSkipNames(type)) == TypeCode::boolU16Code ? 2 : 1;
  const uInt8 *bytes = static_cast<const uInt8 *>(data);
  return size == 2 ? ((bytes[0] | bytes[1]) != 0) : bytes[0] != 0;
}

int32 FacePictureCount(ObjHeap heap, int32 face) {
  if (!face || !HoldsRecord(heap, face, sizeof(PanelMultiCosmetic)) || !ObjIsKindOf(heap, face, kClassMultiCosmetic))
    return 0;
  return PanelRecord<PanelMultiCosmetic>(heap, face)->count;
}

// The picture index part id shows for the value.
uInt16 BoolPictureIndex(ObjHeap heap, int32 boolean, int32 part, int16 id, int32 value) {
  ObjHeap drawnHeap = nullptr;
  int32 drawn = 0;
  SwapDrawObj(nullptr, 0, &drawnHeap, &drawn, 0);
  const uInt32 flags = Rec(heap, boolean)->flags;
  if ((flags & kBoolShowsPressed) && drawnHeap == heap && drawn == boolean) return value == 0 ? 3 : 2;
  const bool over = gMouseOver.heap == heap && (gMouseOver.part == boolean || gMouseOver.part == part);
  if (id == kPartBooleanButton && over && !(flags & kPartIndicator) && !(flags & kPartDisabled) &&
      !VIFlag4(heap, kVI4NoMouseOverLook)) {
    if (FacePictureCount(heap, part) < kMouseOverPictures) return value == 0 ? 3 : 2;
    return value == 0 ? 5 : 4;
  }
  return value == 1 ? 1 : 0;
}

bool RectsMeet(const Rect &a, const Rect &b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The Boolean's text over its face, in a colour that stays readable on the
// face's colour.
void DrawBoolText(ObjHeap heap, int32 boolean, int32 text, int32 face, uInt16 index, int32 state) {
  if (!text || !face || Hidden(heap, text)) return;
  if (RootWord(heap, kHdrExtKeyFocusObject) == text) return;
  if (!RectsMeet(Rec(heap, text)->bounds, Rec(heap, face)->bounds)) return;
  const TextRecHandle record = LabelText(heap, text);
  DColor textColour = 0, background = 0;
  if (record) TGetColors(record, &textColour, &background);
  bool recoloured = false;
  DColor savedHeader = 0;
  if (record && background == kTransparentColour) {
    if (!IsDialogBoolA(heap, boolean, face) && !IsDialogBoolB(heap, boolean, face)) {
      const DColor behind =
          HoldsRecord(heap, face, sizeof(PanelCosmetic)) ? PanelRecord<PanelCosmetic>(heap, face)->colors[0] : 0;
      if (behind == textColour) {
        savedHeader = textrec::HeaderRun(record).colour;
        const DColor readable = textColour == 0 ? 0xFFFFFF : 0x000000;
        textrec::HeaderRun(record).colour = readable;
        for (int32 i = 0; i < textrec::RunCount(record); ++i) textrec::Runs(record)[i].colour = readable;
        recoloured = true;
      }
    }
  }
  // Only a multi-label takes the picture index as its item.
  DrawPartWithState(heap, boolean, ObjIsKindOf(heap, text, kClassMultiLabel) ? &index : nullptr, text, kPartBooleanText,
                    state, 1);
  if (recoloured) {
    const TextRecHandle now = LabelText(heap, text);
    if (now) {
      textrec::HeaderRun(now).colour = savedHeader;
      for (int32 i = 0; i < textrec::RunCount(now); ++i) textrec::Runs(now)[i].colour = textColour;
    }
  }
}

}  // namespace

int32 BoolMethDraw(ObjHeap heap, int32 boolean, ObjArg dataArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, boolean, sizeof(PanelDDO), stateArg, true);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  const int32 value = BoolValue(heap, boolean, DataArg(dataArg));
  const int32 face = FindPart(heap, boolean, kPartBooleanButton, 0);
  int32 list = 0;
  const int32 count = DrawListCount(heap, list = PanelRecord<PanelGrouper>(heap, boolean)->parts, boolean);
  for (int32 i = count - 1; i >= 0; --i) {
    const int32 part = DrawListEntry(heap, list, i);
    if (!part || Hidden(heap, part)) continue;
    const int16 id = Rec(heap, part)->partId;
    if (id == kPartRangeState) {
      int32 range = CheckObjRange(heap, boolean);
      DrawPartWithState(heap, boolean, &range, part, id, state, 1);
    } else if (id == kPartBooleanText) {
      const uInt16 index = BoolPictureIndex(heap, boolean, face, kPartBooleanButton, value);
      DrawBoolText(heap, boolean, part, face, index, state);
    } else if (IsBoolPicturePart(id)) {
      const uInt16 index = BoolPictureIndex(heap, boolean, part, id, value);
      const bool takesIndex = ObjIsKindOf(heap, part, kClassMultiCosmetic) ||
                              ObjIsKindOf(heap, part, kClassBigMultiCosmetic) ||
                              ObjIsKindOf(heap, part, kClassMultiLabel);
      DrawPartWithState(heap, boolean, takesIndex ? &index : nullptr, part, id, state, 1);
    } else {
      DrawPartWithState(heap, boolean, nullptr, part, id, state, 1);
    }
  }
  DDOCloseDraw(heap, boolean, kDrawNormal, false);
  return 0;
}

void DrawSizePlaceholder(const Rect &bounds, const char *format) {
  char text[64];
  const int n =
      std::snprintf(text, sizeof text, format, long(bounds.right - bounds.left), long(bounds.bottom - bounds.top));
  DSelectNormPen(0xFFFFFF, 0xFFFFFF);
  DPaintRect(&bounds);
  int16 ascent = 0, descent = 0, leading = 0;
  (void)TGetFontMetrics(gAppFont, &ascent, &descent, &leading);
  const int32 lineHeight = ascent + descent;
  const int32 top = bounds.top + (bounds.bottom - bounds.top - lineHeight) / 2;
  const Rect line{int16(top), bounds.left, int16(top + lineHeight), bounds.right};
  WClipState saved;
  WLimitClip(&bounds, &saved);
  TBox(&line, kTextModeJustifyCentre, reinterpret_cast<const uInt8 *>(text), n, gAppFont, 0x000000, kTransparentColour,
       0x000000, kTransparentColour);
  WRestoreClip(&saved);
  DSelectNormPen(0x000000, 0x000000);
  DFrameRect(&bounds);
}

namespace {

// The 1-based position of the item's data controller in the panel's
// element list; 0 when it has none there.
int32 UserItemNumber(ObjHeap heap, int32 item) {
  const int32 controller =
      WalkOwners(heap, item, "user item", [&](int32 owner, int32) { return IsDataController(heap, owner); });
  const int32 panel = PanelFrontPanelOf(heap);
  if (!controller || !panel) return 0;
  const int32 list = PanelRecord<PanelCluster>(heap, panel)->elements;
  const int32 count = DrawListCount(heap, list, panel);
  for (int32 i = 0; i < count; ++i)
    if (DrawListEntry(heap, list, i) == controller) return i + 1;
  return 0;
}

}  // namespace

int32 UserItemMethDraw(ObjHeap heap, int32 item, ObjArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, item, sizeof(PanelDDO), stateArg, false);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  const Rect bounds = Rec(heap, item)->bounds;
  if (const DlgFilterProc proc = DlgFilterProcOf(heap)) {
    // The dialog draws its user items itself: the draw event goes to the
    // panel's window, or straight to the procedure while the panel is
    // printed or recorded.
    WEventRec event{};
    event.kind = kDlgEvtUserItemDraw;
    event.window = WindHandle(RootWord(heap, kHdrExtWindow));
    event.SetI32(kDlgEvtItemWord, UserItemNumber(heap, item));
    event.SetI32(kDlgEvtTopLeftWord, PackedPoint(Point{bounds.top, bounds.left}));
    event.SetI32(kDlgEvtBottomRightWord, PackedPoint(Point{bounds.bottom, bounds.right}));
    if (gPanelDrawMode == 2)
      (void)proc(&event, heap, DlgGetData(heap));
    else
      (void)WSendEvent(&event);
  } else {
    DrawSizePlaceholder(bounds, "%ldx%ld");
  }
  DDOCloseDraw(heap, item, state, false);
  return 0;
}

int32 PlugInMethDraw(ObjHeap heap, int32 control, ObjArg dataArg, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  ControlDrawScope scope(heap, control, sizeof(PanelDDO), stateArg, false);
  if (!scope.Begun()) return 0;
  int32 &state = scope.state;
  const Rect bounds = Rec(heap, control)->bounds;
  int32 mode = 0;
  if (PlugInControlDrawMode(heap, control, 0, &mode) != kErrNone) mode = 0;
  int32 last = mode;
  if (mode == 1) {
    (void)PlugInControlDraw(heap, control, 0, 0, mode, DataArg(dataArg), state, &bounds);
  } else if (mode == 2) {
    int32 list = 0;
    const int32 count = DrawListCount(heap, list = PanelRecord<PanelGrouper>(heap, control)->parts, control);
    for (int32 i = count - 1; i >= 0; --i) {
      const int32 part = DrawListEntry(heap, list, i);
      if (!part || Hidden(heap, part)) continue;
      const PanelPart *p = Rec(heap, part);
      int32 answer = 0;
      if (PlugInControlDrawMode(heap, control, p->partId, &answer) != kErrNone) answer = 0;
      last = answer;
      const void *data = reinterpret_cast<const void *>(intptr_t(oDataPtr(heap, part, 0, 2, 0)));
      if (answer & 2) DrawPartWithState(heap, control, data, part, p->partId, state, 1);
      if (answer) (void)PlugInControlDraw(heap, control, p->partId, p->partIndex, answer, data, state, &p->bounds);
    }
  } else if (VIFlag4(heap, kVI4NoMouseOverLook)) {
    DrawSizePlaceholder(bounds, "Plug-in %ldx%ld");
  }
  if (last != 0) DDOCloseDraw(heap, control, state, false);
  return 0;
}
