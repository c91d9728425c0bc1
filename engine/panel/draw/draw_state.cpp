// The common protocol of panel drawing: the global switches, the check of
// a draw state, the drawing of one part of a control in the state its
// blinking asks for, and the checked walks that every Draw of a container
// uses to follow the lists of a stored heap.
#include <cstring>

#include "panel/draw/panel_draw_internal.h"
#include "zr/debug.h"
#include "zr/panel_blink.h"
#include "zr/panel_text.h"

using namespace panelobj;

// Draw methods open a DrawDepth, walk their lists with DrawListCount and DrawListEntry, and pass
// entries to DrawObject, whose oDraw call leads back into Draw methods. A bad list or entry is
// counted in gReport, warned about and skipped, so the rest of the panel still draws. The nesting
// depth and the report are shared by all heaps.
int32 gDrawFocusFrames = 1;
// The value 2 makes the Front Panel paint its background over the panel bounds, whatever window is
// the port.
int32 gPanelDrawMode = 0;
Bool32 gFlushAfterDisplay = false;
// Entry 0 colours the text and entry 1 its background. A transparent entry 0 keeps the text
// colours, and with both transparent LabelDraw takes its plain path.
DColor gBlinkColors[2] = {kTransparentColour, kTransparentColour};

namespace {
int32 gDrawDepth = 0;
PanelDrawReport gReport;

// The class decides how long the record must be; an object of none of the three classes is
// refused.
bool IsPanelObject(ObjHeap heap, int32 object) {
  if (!HoldsRecord(heap, object, kOwnedRecord)) return false;
  if (ObjIsKindOf(heap, object, kClassDataController)) return HoldsRecord(heap, object, sizeof(PanelDataController));
  if (ObjIsKindOf(heap, object, kClassPage)) return HoldsRecord(heap, object, sizeof(PanelPage));
  return ObjIsKindOf(heap, object, kClassPart) && HoldsRecord(heap, object, sizeof(PanelPart));
}
}  // namespace

namespace paneldraw {

// entered_ takes the depth before the increment, so exactly kMaxDrawDepth nested scopes enter.
DrawDepth::DrawDepth() : entered_(gDrawDepth < kMaxDrawDepth) {
  ++gDrawDepth;
  // Equality reports only the first level past the limit, not scopes nested deeper still.
  if (!entered_ && gDrawDepth == kMaxDrawDepth + 1) {
    ++gReport.tooDeep;
    DWarn("panel draw: objects nested more than %ld deep (a cycle of parts or members) are not drawn",
          long(kMaxDrawDepth));
  }
}
// Refused scopes count down too, because the constructor counted them up.
DrawDepth::~DrawDepth() { --gDrawDepth; }

ControlDrawScope::ControlDrawScope(ObjHeap heap, int32 control, size_t size, ObjArg stateArg, bool blink)
    : state(int32(stateArg)), begun_(false) {
  if (!depth_.Entered() || !HoldsRecord(heap, control, int32(size))) return;
  if (!WNeedsDraw(&Rec(heap, control)->bounds)) return;
  CheckDrawState(heap, &state);
  if (blink) state = GetBlinkDrawState(heap, control, state);
  begun_ = true;
}

// List 0 is an empty list and no error. A negative count goes back to the caller, whose loop then
// runs zero times: -1 starts a backward walk at -2.
int32 DrawListCount(ObjHeap heap, int32 list, int32 owner) {
  if (list == 0) return 0;
  const int32 count = ListCount(heap, list);
  if (count < 0) {
    ++gReport.badLists;
    DWarn("panel draw: list 0x%lx of object 0x%lx is no list of the heap", long(list), long(owner));
  }
  return count;
}

int32 DrawListEntry(ObjHeap heap, int32 list, int32 i) {
  const int32 entry = ListEntry(heap, list, i);
  if (IsPanelObject(heap, entry)) return entry;
  ++gReport.badEntries;
  DWarn("panel draw: entry %ld of list 0x%lx names no panel object (0x%lx)", long(i), long(list), long(entry));
  return 0;
}

void ReportNoText(int32 label) {
  ++gReport.noText;
  DWarn("panel draw: label 0x%lx has no text", long(label));
}

void ReportNoControl(int32 controller) {
  ++gReport.noControl;
  DWarn("panel draw: data controller 0x%lx shows no control", long(controller));
}

int32 RootWord(ObjHeap heap, int32 offset) {
  return HoldsRecord(heap, (*heap)->root, kHdrExtSize) ? KnownRootWord(heap, offset) : 0;
}

// The caller must already know that the root record holds kHdrExtSize bytes; RootWord makes that
// check itself.
int32 KnownRootWord(ObjHeap heap, int32 offset) {
  int32 word;
  std::memcpy(&word, reinterpret_cast<const uInt8 *>(*heap) + (*heap)->root + offset, 4);
  return word;
}

// With a root record that is too short the write is dropped silently.
void SetRootWord(ObjHeap heap, int32 offset, int32 value) {
  const int32 root = (*heap)->root;
  if (HoldsRecord(heap, root, kHdrExtSize)) std::memcpy(reinterpret_cast<uInt8 *>(*heap) + root + offset, &value, 4);
}

Rect RootContentRect(ObjHeap heap) {
  Rect rect{0, 0, 0, 0};
  const int32 root = (*heap)->root;
  if (HoldsRecord(heap, root, kHdrExtSize))
    std::memcpy(&rect, reinterpret_cast<const uInt8 *>(*heap) + root + kHdrExtContentRect, sizeof rect);
  return rect;
}

void DrawObject(ObjHeap heap, int32 object, const void *data, int32 list, int32 state) {
  if (!IsPanelObject(heap, object)) return;
  (void)oDraw(heap, object, Arg(data), list, state);
}

TextRecHandle LabelText(ObjHeap heap, int32 label) { return LabelTextRecordOfObject(heap, label); }

}  // namespace paneldraw

using namespace paneldraw;

PanelDrawReport PanelDrawReportCounts(void) { return gReport; }
void ResetPanelDrawReport(void) { gReport = {}; }

Bool32 PanelDrawHolds(ObjHeap heap, int32 object, int32 length) { return HoldsRecord(heap, object, length); }

void CheckDrawState(ObjHeap heap, int32 *state) {
  // Outside a front panel heap a blink or dim state becomes normal; inside one an unknown state is
  // only warned about and stays as it is.
  if (!IsFrontPanelHeap(heap)) {
    if (*state != kDrawPassThrough) *state = kDrawNormal;
    return;
  }
  switch (*state) {
    case kDrawBlinkColours:
    case kDrawBlinkNormal:
    case kDrawNormal:
    case kDrawPassThrough:
    case kDrawDimIOName: return;
    default: DWarn("incorrect value of drawState"); return;
  }
}

// Whether the part shows on the panel: neither it nor an owner up to the
// control is hidden.
static bool DrawPartVisibleOnPanel(ObjHeap heap, int32 control, int32 part) {
  if (Hidden(heap, part)) return false;
  return !Hidden(heap, control);
}

void DrawPartWithState(ObjHeap heap, int32 control, const void *data, int32 part, int32 partId, int32 state,
                       int32 force) {
  if (!HoldsRecord(heap, part, sizeof(PanelPart))) return;
  const bool blinkPhase = state == kDrawBlinkColours || state == kDrawBlinkNormal;
  // Here the part is drawn whether it blinks or not, but only a blinking part receives the state:
  // a steady part under kDrawBlinkColours with force gets kDrawNormal.
  if (force || !blinkPhase) {
    DrawObject(heap, part, data, 0, PartBlinks(heap, control, partId) ? state : kDrawNormal);
    return;
  }
  // An unforced blink phase redraws just the visible blinking parts and leaves the steady ones
  // untouched on the screen.
  if (PartBlinks(heap, control, partId) && DrawPartVisibleOnPanel(heap, control, part))
    DrawObject(heap, part, data, 0, state);
}
