// What the drawing files of the panel share: checked walks of lists and
// records of a stored heap, the nesting bound, and the reports of what was
// found unsound and skipped.
#pragma once

#include "panel/objects/panel_heap_checks.h"
#include "zr/images.h"
#include "zr/panel_draw.h"
#include "zr/text_record.h"
#include "zr/window_port.h"

namespace paneldraw {

// Nesting of Draw calls past this is a cycle of parts or members.
constexpr int32 kMaxDrawDepth = 48;

// A ring's picture part, and the flag of its text part while the text
// shows a value no item carries (in angle brackets).
constexpr int16 kPartRingPicture = 14;
constexpr uInt32 kRingTextUnmatched = 0x8000000;
// The colour a ring's disabled item is dimmed towards when its part is
// transparent and nothing behind the ring gives one.
constexpr DColor kRingDimDefault = 0xFFFFFF;

// Counts one nesting level for as long as it lives; Entered() is false
// (reported once) past the bound.
class DrawDepth {
 public:
  DrawDepth();
  ~DrawDepth();
  DrawDepth(const DrawDepth &) = delete;
  DrawDepth &operator=(const DrawDepth &) = delete;
  bool Entered() const { return entered_; }

 private:
  bool entered_;
};

// The opening steps of a control's Draw, held for the whole Draw: one
// nesting level; the record at least size bytes long; its bounds needing
// drawing; the state checked and, with blink, turned for blinking.
// Begun() is false when the Draw has nothing to do.
class ControlDrawScope {
 public:
  ControlDrawScope(ObjHeap heap, int32 control, size_t size, ObjArg stateArg, bool blink);
  ControlDrawScope(const ControlDrawScope &) = delete;
  ControlDrawScope &operator=(const ControlDrawScope &) = delete;
  bool Begun() const { return begun_; }
  int32 state;

 private:
  DrawDepth depth_;
  bool begun_;
};

// The entries of an object list, checked: -1 (reported) for a non-zero
// word that names no list of the heap; 0 for no list.
int32 DrawListCount(ObjHeap heap, int32 list, int32 owner);
// Entry i of a list DrawListCount accepted when it names a panel object
// (a Part, Page or data controller) of the heap; 0 (reported) otherwise.
int32 DrawListEntry(ObjHeap heap, int32 list, int32 i);

void ReportNoText(int32 label);
void ReportNoControl(int32 controller);

inline PanelPart *Rec(ObjHeap heap, int32 object) { return PanelPartOf(heap, object); }
inline bool Hidden(ObjHeap heap, int32 object) { return (Rec(heap, object)->flags & kPartHidden) != 0; }
inline bool IsFrontPanelHeap(ObjHeap heap) { return heap && *heap && (*heap)->kind == kObjHeapFrontPanel; }
// FPDisplayVal for an object its caller checked to be one of the heap's
// records (a data controller it found in the panel's list), given the
// heap's panel as PanelFrontPanelOf answers it.
int32 FPDisplayValOnPanel(ObjHeap heap, int32 object, int32 panel, const void *oldData, const void *newData);
// A word of the heap's root record (0 for a heap without one).
int32 RootWord(ObjHeap heap, int32 offset);
// The same for a heap whose root its caller has found to hold the whole
// root record (PanelFrontPanelOf answered a panel): not looked up again.
int32 KnownRootWord(ObjHeap heap, int32 offset);
void SetRootWord(ObjHeap heap, int32 offset, int32 value);
Rect RootContentRect(ObjHeap heap);

// The draw method arguments.
inline const void *DataArg(ObjArg a) { return reinterpret_cast<const void *>(a); }
inline ObjArg Arg(const void *p) { return reinterpret_cast<ObjArg>(p); }

// Draws an object through the dispatcher, only when it is a sound panel
// object (a Part record, or a data controller).
void DrawObject(ObjHeap heap, int32 object, const void *data, int32 list, int32 state);

// The picture and selection frame of a decoration in the state (the
// decoration and label Draw share it).
void CosmeticDrawInState(ObjHeap heap, int32 decoration, int32 state);

// The system's tab pane of the tab rect, captured where the area lies on
// it: an image of the tab rect's size that the caller releases, 0 when
// the themed-drawing service gives none.
ImageID CaptureTabBackground(const Rect &tab, const Rect &area);

// What an array's private data says of its selection: the number of
// dimensions, and the handles of the first shown index, the selection start
// and the selection end per dimension ({i32 count, i32 per dimension}).
struct ArraySelection {
  int32 dims;
  UHandle indexes, starts, ends;
};
// The selection outline code (ArraySelectionOutline) of the cell the
// array's element object stands in now.
int32 ArrayCellOutline(ObjHeap heap, int32 array, const ArraySelection &selection);

// Dims the inside of the part (its bounds inset by 1) in its second
// colour, or when that is transparent in the colour behind the control
// (fallback when nothing behind it gives one; for control 0 the fallback
// itself): a ring's disabled item, a combo box's empty drop button, an
// I/O name's unknown text.
void DimPartInside(ObjHeap heap, int32 control, int32 part, DColor fallback);

// The display text of the combo-box item that carries the string (null
// when none does, the item has no display text, or the control is no
// combo box); *amongItems false when the combo box has item values and
// none carries it; *item (may be null) the item found (ComboFindItem: -1
// without item values, -2 not found).
LStrHandle ComboDisplayText(ObjHeap heap, int32 control, LStrHandle string, bool *amongItems, int32 *item);
// Whether an I/O name's text part asks for no check of its name (bit 4 of
// the first byte of the part's data).
bool TagNameUnchecked(ObjHeap heap, int32 text);

// The item count of a multi-label's item texts (a list of Pascal
// strings {i32 count, strings}) when they lie within the handle; -1 when
// it is no such list.
int32 MultiLabelItemCount(UHandle items);

// The label's live text record, null for none (or an object of no label
// class). The label is an object of the heap its caller already checked
// (HoldsRecord, FindPart or a list walk): it is not looked up again.
TextRecHandle LabelText(ObjHeap heap, int32 label);
// Whether the label's text is the active text of the panel's key focus
// (the user is editing it).
bool LabelEdited(ObjHeap heap, TextRecHandle text);

}  // namespace paneldraw
