// Showing new values in the parts that hold them: a decoration showing one
// of its pictures (multi-cosmetics, Boolean pictures), a label's text (a
// string's text, a numeric value formatted in the label's format, an item
// of a multi-label), and the redraw of a label whose text changed.
//
// These parts keep what they show (the picture index, the item, the text)
// and compare a new value with it; while an array's element object walks
// the cells (gInArrayElement) that state belongs to another cell, so the
// short cuts are skipped. A label that the user is editing keeps the
// user's text, unless the dialog manager sets it (gDlgSettingValue).
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "panel/draw/display_internal.h"
#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/panel_blink.h"
#include "zr/panel_text.h"

using namespace panelobj;
using namespace paneldraw;
using namespace paneldisplay;

namespace {

constexpr uInt32 kLabelShownInBrackets = 0x8000000;
constexpr uInt32 kLabelWideText = 0x1000000;
constexpr int32 kNumericTextRoomForDisplay = 1024;

const void *DataOf(ObjArg a) { return reinterpret_cast<const void *>(a); }

// Index pinned to 0..count-1 (count at least 1).
int32 PinnedIndex(uInt16 value, int32 count) { return value >= count ? count - 1 : int32(value); }

// The text a label under edit (edited: LabelEdited's answer) would lose:
// true when a value may not replace it (reported).
bool KeepsEditedText(bool edited, const char *message) {
  if (!edited || gDlgSettingValue) return false;
  DPrintf("%s", message);
  return true;
}

// Sets the label's text to the string (null: empty), as a value sets it:
// a plain label through the text part (which may refit it), a label of
// bracketed or wide text through the value rules.
int32 ReplaceLabelText(ObjHeap heap, int32 label, TextRecHandle text, LStrHandle string) {
  const uInt32 flags = Rec(heap, label)->flags;
  if (flags & (kLabelShownInBrackets | kLabelWideText))
    return LabelTextFromValue(heap, label, text, string) == kErrNone ? 0 : kDisplayIncomplete;
  const int32 length = LiveStringLength(string);
  const int32 replaced =
      TextRecordReplace(heap, label, text, length > 0 ? (**string).str : nullptr, length > 0 ? length : 0);
  return (replaced & kTextPartNotStored ? kDisplayIncomplete : 0) |
         (replaced & kTextPartRefitted ? kDisplayResized : 0);
}

// The label's text as shown for the string: in angle brackets for a label
// that shows its value so.
bool TextShows(ObjHeap heap, int32 label, TextRecHandle text, LStrHandle string) {
  const LStrHandle current = TGetText(text);
  if (!(Rec(heap, label)->flags & kLabelShownInBrackets)) return SameString(current, string);
  const int32 n = LiveStringLength(string) < 0 ? 0 : LiveStringLength(string);
  const int32 c = LiveStringLength(current);
  if (c != n + 2) return false;
  const uInt8 *s = (**current).str;
  return s[0] == '<' && s[n + 1] == '>' && (n == 0 || std::memcmp(s + 1, (**string).str, size_t(n)) == 0);
}

// Sets a label's text from a value and redraws it; the common part of the
// label methods.
int32 LabelShowsString(ObjHeap heap, int32 label, LStrHandle string) {
  const TextRecHandle text = LabelText(heap, label);
  if (!text) {
    ReportNoText(label);
    return 0;
  }
  const bool stale = (Rec(heap, label)->flags & kPartStaleDisplay) != 0;
  // The text kept is another cell's while an array's element walks the
  // cells.
  if (!stale && !gInArrayElement && TextShows(heap, label, text, string)) return 0;
  const bool edited = LabelEdited(heap, text);
  if (KeepsEditedText(edited, "can't display val to heapTextObj")) return 0;
  Rec(heap, label)->flags &= ~kPartStaleDisplay;
  const int32 result = ReplaceLabelText(heap, label, text, string);
  return result | LabelRedraw(heap, label, text, edited);
}

}  // namespace

namespace paneldisplay {

int32 LabelRedraw(ObjHeap heap, int32 label, TextRecHandle text, bool selectAll) {
  // The owner that blinks, if one does: it is drawn in its blink phase.
  int32 blinking = 0;
  (void)WalkOwners(heap, label, "LabelRedraw", [&](int32 owner, int32) {
    if (!IsControlFamily(heap, owner)) return true;
    if (IsObjBlinking(heap, owner)) {
      blinking = owner;
      return true;
    }
    return Rec(heap, owner)->partId == kPartTopLevel;
  });
  if (selectAll && text && TGetText(text)) TSelectText(text, 0, (**TGetText(text)).cnt);
  DColor textColour = 0, background = 0;
  if (text) TGetColors(text, &textColour, &background);
  if (DrawsByInvalidation(heap, label) || background == kTransparentColour) {
    Rect r = Rec(heap, label)->bounds;
    if (text) TGetRect(text, &r, nullptr);
    (void)oInval(heap, label, 0);
    return kDisplayInvalidated;
  }
  if (blinking) {
    const int32 state = BlinkSlotState().phase == kBlinkPhaseColours ? kDrawBlinkColours : kDrawBlinkNormal;
    (void)oDraw(heap, blinking, 0, 0, state);
  } else if (text && !Hidden(heap, label)) {
    TDraw(text);
  }
  return 0;
}

}  // namespace paneldisplay

int32 MultiCosmMethDisplayVal(ObjHeap heap, int32 object, ObjArg, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("MultiCosmMeth");
  if (!HoldsRecord(heap, object, sizeof(PanelMultiCosmetic)) || !VisibleOnPanel(heap, object)) return 0;
  PanelMultiCosmetic *m = PanelRecord<PanelMultiCosmetic>(heap, object);
  // The pictures the object holds within its length.
  const int32 room = (GetObjSize(heap, object) - int32(offsetof(PanelMultiCosmetic, images))) / 4;
  const int32 count = m->count < room ? m->count : room;
  if (count < 1) return 0;
  uInt16 value;
  std::memcpy(&value, DataOf(newData), sizeof value);
  const int32 index = PinnedIndex(value, count);
  const bool stale = (m->cosmetic.part.flags & kPartStaleDisplay) != 0;
  if (!gInArrayElement && !stale && (index == m->current || m->images[index] == m->cosmetic.imageTag)) return 0;
  m->current = int16(index);
  m->cosmetic.imageTag = m->images[index];
  m->cosmetic.part.flags &= ~kPartStaleDisplay;
  if (DrawsByInvalidation(heap, object)) return InvalObject(heap, object, 0);
  (void)oDraw(heap, object, 0, 0, kDrawNormal);
  return 0;
}

int32 BigMultiCosmMethDisplayVal(ObjHeap heap, int32 object, ObjArg, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("BigMultiCosmMeth");
  if (!HoldsRecord(heap, object, sizeof(PanelBigMultiCosmetic)) || !VisibleOnPanel(heap, object)) return 0;
  PanelBigMultiCosmetic *m = PanelRecord<PanelBigMultiCosmetic>(heap, object);
  const int32 room =
      (GetObjSize(heap, object) - int32(offsetof(PanelBigMultiCosmetic, pictures))) / int32(sizeof(PanelBigPicture));
  const int32 count = m->count < room ? m->count : room;
  if (count < 1) return 0;
  uInt16 value;
  std::memcpy(&value, DataOf(newData), sizeof value);
  const int32 index = PinnedIndex(value, count);
  const bool stale = (m->cosmetic.part.flags & kPartStaleDisplay) != 0;
  if (!gInArrayElement && !stale && index == m->current) return 0;
  const PanelBigPicture picture = m->pictures[index];
  m->current = int16(index);
  m->cosmetic.imageTag = picture.image;
  m->cosmetic.colors[0] = uInt32(picture.word12);
  m->cosmetic.colors[1] = uInt32(picture.word16);
  m->cosmetic.part.flags &= ~kPartStaleDisplay;
  const Rect before = m->cosmetic.part.bounds;
  if (std::memcmp(&before, &picture.bounds, sizeof before) != 0) {
    // A picture of another size: the old place and the new are drawn by
    // the window update.
    (void)oInval(heap, object, 0);
    PanelRecord<PanelBigMultiCosmetic>(heap, object)->cosmetic.part.bounds = picture.bounds;
    return InvalObject(heap, object, 0);
  }
  if (DrawsByInvalidation(heap, object)) return InvalObject(heap, object, 0);
  (void)oDraw(heap, object, 0, 0, kDrawNormal);
  return 0;
}

// A label (and a selectable label) shows the string its data points at
// (a pointer to the string handle).
int32 LabelMethDisplayVal(ObjHeap heap, int32 label, ObjArg, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("LabelMeth");
  if (!HoldsRecord(heap, label, sizeof(PanelLabel)) || !VisibleOnPanel(heap, label)) return 0;
  LStrHandle string;
  std::memcpy(&string, DataOf(newData), sizeof string);
  return LabelShowsString(heap, label, string);
}

// A numeric label shows its owner's value in its display format.
int32 NumericLabelMethDisplayVal(ObjHeap heap, int32 label, ObjArg, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("NumLabelMeth");
  if (!KnownHolds(heap, label, sizeof(PanelNumericLabel)) || !VisibleOnPanel(heap, label)) return 0;
  const int32 owner = Rec(heap, label)->owner;
  // The control showing its value through this label was found by its
  // own display: its length alone is checked.
  const bool ownerHolds = owner != 0 && (IsSeenControl(heap, owner) ? KnownHolds(heap, owner, sizeof(PanelDDO))
                                                                    : HoldsRecord(heap, owner, sizeof(PanelDDO)));
  const int32 ownerClass = ownerHolds ? PanelObjClass(heap, owner) : 0;
  if (ownerClass != kClassNumeric && ownerClass != kClassRing && ownerClass != kClassColorRamp &&
      ownerClass != kClassTimeStamp) {
    DWarn("Missing case (%ld) for numeric label in DisplayVal", long(ownerClass));
    return 0;
  }
  LStrHandle text = nullptr;
  (void)FormatDataToString(reinterpret_cast<LStrHandle>(PanelRecord<PanelNumericLabel>(heap, label)->format), &text,
                           ShownValueType(heap, owner, DataOf(newData)), DataOf(newData), heap, owner);
  if (text && (**text).cnt >= kNumericTextRoomForDisplay) {
    DInternalWarn("More than 1024 characters used in Numeric.  When is this needed?");
    (void)DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return kDisplayIncomplete;
  }
  const int32 result = LabelShowsString(heap, label, text);
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(text));
  return result;
}

// A multi-label shows the item its value (a u16 index) names.
int32 MultiLabelMethDisplayVal(ObjHeap heap, int32 label, ObjArg, ObjArg newData, ObjArg, ObjArg, ObjArg) {
  if (!newData) return NoExecuteData("MultiLabelMeth");
  if (!HoldsRecord(heap, label, sizeof(PanelMultiLabel)) || !VisibleOnPanel(heap, label)) return 0;
  PanelMultiLabel *m = PanelRecord<PanelMultiLabel>(heap, label);
  const int32 count = MultiLabelItemCount(m->items);
  if (count < 1) {
    DWarn("MultiLabelMeth::DisplayVal: bad mlabel length");
    return 0;
  }
  uInt16 value;
  std::memcpy(&value, DataOf(newData), sizeof value);
  const int32 index = PinnedIndex(value, count);
  const bool stale = (m->label.cosmetic.part.flags & kPartStaleDisplay) != 0;
  if (!stale && !gInArrayElement && index == m->currentItem) return 0;
  const TextRecHandle text = LabelText(heap, label);
  const bool edited = text && LabelEdited(heap, text);
  if (KeepsEditedText(edited, "can't displayVal to HeapTextObj")) return 0;
  m->currentItem = index;
  m->label.cosmetic.part.flags &= ~kPartStaleDisplay;
  const int32 replaced = MLabelReplaceText(heap, label, index);
  const int32 result = (replaced & kTextPartRefitted) ? kDisplayResized : 0;
  return result | LabelRedraw(heap, label, text, edited);
}
