// Showing new values on a panel: the DisplayVal method (slot 61) of each
// panel class, the visibility test every one of them makes first, the
// three switches that steer them, and the reset of a panel's indicators
// when a run starts (ClearIndicators sending ResetAtRun, slot 117).
//
// DisplayVal (heap, object, old data, new data) shows the value at new
// data (laid out as in the data space; handles for strings, paths and
// arrays); old data, when given, is the value shown before, and a method
// whose value did not change draws nothing. The result is a set of bits,
// OR-ed from every part that was asked.
#pragma once

#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_object.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// Result bits of DisplayVal.
enum : int32 {
  kDisplayIncomplete = 0x10,      // the method could not complete
  kDisplayResized = 0x80,         // an object changed its size (a cluster refitted itself)
  kDisplayInvalidated = 0x20000,  // invalidated instead of drawn; the window update draws it
};

// The switches (main thread only); each is saved and restored around its
// use.
// A greyed container sets it while it displays its parts and elements:
// every method that would draw invalidates instead.
extern int32 gDeferDisplayDraw;
// Set while an array's one element object is moved through the cells: the
// short cuts that compare the new value with state kept in the object are
// skipped, since that state belongs to another cell.
extern int32 gInArrayElement;
// Set by the dialog manager while it sets a dialog control's value: a
// label under edit may still have its text replaced.
extern int32 gDlgSettingValue;

// Flag bits read by the display methods.
enum : uInt32 {
  kRangePassDown = 0x2000,            // DDO range-flags word: passed from a container to its elements
  kBooleanPressed = 0x40000,          // Boolean: being pressed
  kRadioValueZeroIsNone = 0x4000000,  // Radio Buttons: value 0 selects no button
};

// 1 when the object can be seen: it is not hidden, no owner is hidden, it
// lies on the selected page of every tab control above it, and a panel
// shown in a subpanel control has a visible host. 0 otherwise.
Bool32 IsObjVisibleOnPanel(ObjHeap heap, int32 object);

// The selection outline of an array cell: 15 (1 top-left, 2 top-right, 4
// bottom-left, 8 bottom-right) reduced by each dimension's selection. Per
// dimension: the cell's element index, the selection start and end, and
// whether the dimension runs down the rows (its leading edge is the top)
// or across the columns (the left).
struct ArrayOutlineDim {
  int32 index;
  int32 start;
  int32 end;
  bool rows;
};
int32 ArraySelectionOutline(int32 dims, const ArrayOutlineDim *dim);
// Draws an outline code in the rect: 1, 2, 4, 8 one corner pixel; 3 top
// edge, 12 bottom edge, 5 left edge, 10 right edge; 15 the whole frame;
// other codes nothing.
void DrawArraySelectionOutline(const Rect *cell, int32 code, uInt32 colour);

// Counts of what the display methods found wrong and skipped (also
// reported as met), for tests and diagnostics.
struct PanelDisplayReport {
  int32 noData;        // a method sent no new data
  int32 badPlace;      // a data-space place outside the data space
  int32 cellWalksCut;  // array cell walks ended at cells beyond panel coordinates
};
PanelDisplayReport PanelDisplayReportCounts(void);
void ResetPanelDisplayReport(void);

// The methods of slot 61 (DisplayVal) and slot 117 (ResetAtRun) are
// declared, and listed by class, with the other panel methods in
// zr/panel_object.h.
