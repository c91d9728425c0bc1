// What the drawing of controls asks of the editor, the dialog styles and
// plug-in controls: the mark of the transparent colour, the key slots of a
// dialog panel, the part under the mouse, the system-style tests of
// controls, a slide's housing extent and the plug-in queries.
#pragma once

#include "zr/geometry.h"
#include "zr/objheap.h"
#include "zr/types.h"

// Draws the mark of the transparent colour into the rect (flag 1: in
// black): a "T", its bar across the rect's upper third and its stem down
// the middle, both inset one pixel from the rect's edges.
void TransparentColorMark(const Rect *rect, int32 flag);

// The number of key slots of a panel.
constexpr int32 kDlgHotKeySlots = 55;
// For a front-panel heap, the 1-based position in the panel's element
// list of the data controller of the object bound to key slot (0..54),
// and that object in *object; 0 when none is bound (no key is bound to a
// panel object yet). Another heap or slot is warned of and answers 0.
int32 DlgGetHotKeyItem(ObjHeap heap, int32 slot, int32 *object);

// The part under the mouse: its heap and part (null and 0 when none). The
// mouse tracking of panels sets it.
struct MouseOverPair {
  ObjHeap heap;
  int32 part;
};
extern MouseOverPair gMouseOver;

// Whether a control shows the system dialog style: slides of the first or
// second kind, Booleans (with their button picture part, or 0) of the
// first or second kind, and numerics. No control has the dialog style
// yet: each answers false.
Bool32 IsDialogSlideA(ObjHeap heap, int32 object);
Bool32 IsDialogSlideB(ObjHeap heap, int32 object);
Bool32 IsDialogBoolA(ObjHeap heap, int32 boolean, int32 picturePart);
Bool32 IsDialogBoolB(ObjHeap heap, int32 boolean, int32 picturePart);
Bool32 IsDialogNumeric(ObjHeap heap, int32 object);

// The union of the bounds of a slide's or knob's visible parts 23 and 31
// (an empty rect when neither shows).
void HousingExtent(ObjHeap heap, int32 slide, Rect *extent);

// The plug-in of a plug-in control is asked how to draw the control (part
// id 0) or a part: mode 0 nothing, 1 all, 2 part by part, bit 1 also draw
// normally; and lets it draw a part. No plug-in is installed: each query
// fails with 1 (the caller counts a failed query as 0).
MgErr PlugInControlDrawMode(ObjHeap heap, int32 control, int32 partId, int32 *mode);
// The name list of an I/O-name control (class Tag): the rows of its view
// for the control's key (0 when the control's kind has no list), and
// whether the text of its text part (or none) names a known resource of
// its kind. No list has a source yet: every view is empty and no name is
// known.
int32 TagListViewCount(ObjHeap heap, int32 control);
Bool32 TagCheckTypedName(ObjHeap heap, int32 control, int32 textPart);

MgErr PlugInControlDraw(ObjHeap heap, int32 control, int32 partId, int32 partIndex, int32 mode, const void *data,
                        int32 state, const Rect *rect);
