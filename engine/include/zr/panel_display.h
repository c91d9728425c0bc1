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

// The methods, by class (slot 61 DisplayVal; slot 117 ResetAtRun).
int32 SupCMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 FPDCOMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 DDOMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 IndArrMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdClustMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 RadioClustMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdNumMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdRingMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdStringMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdBoolMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdColorNumMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdSlideMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdPathMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 TypeDefMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 UserItemMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MultiCosmMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 BigMultiCosmMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 LabelMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 NumericLabelMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 MultiLabelMethDisplayVal(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 SupCMethResetAtRun(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 FPDCOMethResetAtRun(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);
int32 StdGraphMethResetAtRun(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg);

constexpr int32 kSlotDisplayVal = 61;
constexpr int32 kSlotResetAtRun = 117;
// Rows are taken in order: a class's own row replaces what its parent's
// gave (a class listed later than an ancestor is served by its own row).
inline constexpr PanelClassSlotMethod kPanelDisplaySlotMethods[] = {
    {kClassFrontPanel, kSlotDisplayVal, &SupCMethDisplayVal},
    {kClassFrontPanelDataController, kSlotDisplayVal, &FPDCOMethDisplayVal},
    {kClassDataDisplayObject, kSlotDisplayVal, &DDOMethDisplayVal},
    {kClassArray, kSlotDisplayVal, &IndArrMethDisplayVal},
    {kClassCluster, kSlotDisplayVal, &StdClustMethDisplayVal},
    {kClassRadioButtons, kSlotDisplayVal, &RadioClustMethDisplayVal},
    {kClassNumeric, kSlotDisplayVal, &StdNumMethDisplayVal},
    {kClassRing, kSlotDisplayVal, &StdRingMethDisplayVal},
    {kClassString, kSlotDisplayVal, &StdStringMethDisplayVal},
    {kClassBoolean, kSlotDisplayVal, &StdBoolMethDisplayVal},
    {kClassColorBox, kSlotDisplayVal, &StdColorNumMethDisplayVal},
    {kClassSlide, kSlotDisplayVal, &StdSlideMethDisplayVal},
    {kClassKnob, kSlotDisplayVal, &StdSlideMethDisplayVal},
    {kClassPath, kSlotDisplayVal, &StdPathMethDisplayVal},
    {kClassTypeDefinition, kSlotDisplayVal, &TypeDefMethDisplayVal},
    {kClassUserItem, kSlotDisplayVal, &UserItemMethDisplayVal},
    {kClassMultiCosmetic, kSlotDisplayVal, &MultiCosmMethDisplayVal},
    {kClassBigMultiCosmetic, kSlotDisplayVal, &BigMultiCosmMethDisplayVal},
    {kClassLabel, kSlotDisplayVal, &LabelMethDisplayVal},
    {kClassNumericLabel, kSlotDisplayVal, &NumericLabelMethDisplayVal},
    {kClassMultiLabel, kSlotDisplayVal, &MultiLabelMethDisplayVal},
    {kClassFrontPanel, kSlotResetAtRun, &SupCMethResetAtRun},
    {kClassCluster, kSlotResetAtRun, &SupCMethResetAtRun},
    {kClassFrontPanelDataController, kSlotResetAtRun, &FPDCOMethResetAtRun},
    {kClassGraphChart, kSlotResetAtRun, &StdGraphMethResetAtRun},
};
