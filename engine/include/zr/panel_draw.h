// Drawing of panel objects: how a new value reaches the screen, the
// protocol every object's Draw (slot 119) follows, the Draw of the panel,
// its containers, decorations and labels, the dimming of greyed objects
// and the colour found behind an object.
//
// Every list of parts or members is drawn from its last entry to its
// first, so the frontmost (first) entry is drawn last; hidden objects are
// skipped. Lists, owners and parts come from stored heaps: each is
// followed only when it names a sound object of the heap, and nesting is
// bounded, so a damaged heap draws what is sound and is reported.
#pragma once

#include "zr/colors.h"
#include "zr/geometry.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_object.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// ---------------------------------------------------------------------
// Draw states: the last argument of every Draw.
enum : int32 {
  kDrawBlinkColours = 1,  // blink phase in which the blink colours are used
  kDrawBlinkNormal = 2,   // the other blink phase
  kDrawNormal = 4,
  kDrawPassThrough = 8,  // kept unchanged in every heap
  kDrawDimIOName = 68,   // normal, and an I/O-name control dims its browse button and name
};

// Heap flags read while drawing.
enum : uInt32 {
  kPanelHeapClipToContent = 0x200000,  // value drawing is clipped to the root's content rect
  kPanelHeapForcedUpdate = 0x1000000,  // updated on demand by a property or method call
  kPanelHeapShowsSelection = 0x80000000u,
};
// Front Panel flags.
enum : uInt32 {
  kFrontPanelRegionStale = 0x80000,  // the opaque region is computed again before drawing
  kFrontPanelDeferUpdates = 0x4000000,
};
// VI flags of the panel's fourth flag word.
enum : uInt32 {
  kVI4KeepPanelCurrent = 0x8000,
  kVI4ShowHidden = 0x400000,
};

// Memory-only words of a panel heap's root record used by drawing (byte
// offsets); cleared when a heap image is read.
enum : int32 {
  kHdrExtKeyFocusObject = 72,  // the object holding the key focus, 0 none
  kHdrExtKeyFocusText = 76,    // its text record (the active text)
  kHdrExtStashedText = 80,     // the edited text put aside while a duplicate is drawn
  kHdrExtContentRect = 84,     // Rect: the panel's content in the window
  kHdrExtEditedObject = 92,    // the object being edited (shown when hidden)
};

// Colours.
constexpr DColor kTransparentColour = 0x01000000;
constexpr DColor kTabBackgroundColour = 0x01000037;  // system colour 55: the tab background behind
constexpr DColor kDefaultDimColour = 0xB3B3B3;
constexpr DColor kPanelSystemColour11 = 0x0100000B;
constexpr DColor kPanelSystemColour22 = 0x01000016;
// The control image of the panel background in the system colours.
constexpr int32 kPanelBackgroundImage = 674;
// A frame with an empty centre: asks to be drawn only through its edges.
constexpr int32 kFrameImage412 = 412;

// ---------------------------------------------------------------------
// Global switches (user-interface thread only)

// While 1, key-focus frames and the focus emphasis of buttons are drawn.
extern int32 gDrawFocusFrames;
// 0 drawing on screen, 2 while a panel is printed or recorded.
extern int32 gPanelDrawMode;
// Every value shown in a panel window is flushed to the screen at once.
extern Bool32 gFlushAfterDisplay;
// The two blink colours: foreground and background.
extern DColor gBlinkColors[2];

// ---------------------------------------------------------------------
// The protocol

// In a front-panel heap 1, 2, 4, 8 and 68 pass and any other state is
// reported ("incorrect value of drawState") and kept; in any other heap
// every state but 8 becomes 4.
void CheckDrawState(ObjHeap heap, int32 *state);
// Draws one part of a control with the data: with force, or a state other
// than 1 and 2, with the state when the control's class blinks that part
// and with 4 otherwise; without force in state 1 or 2, only a blinking
// part visible on the panel is drawn, in that state.
void DrawPartWithState(ObjHeap heap, int32 control, const void *data, int32 part, int32 partId, int32 state,
                       int32 force);
// The colour behind the object (null: the panel) or the default when
// every level is transparent; *found (may be null) the level at which it
// was found, 0 when none.
DColor GetBackgroundColor(ObjHeap heap, int32 object, DColor defaultColour, int32 *found);
// Dims a greyed object, unless an owner is greyed and dims it already.
void DimGreyedObject(ObjHeap heap, int32 object);
// The data with which a member of a Front Panel, Cluster or Radio Buttons
// is drawn (slot 148): null when the member is no element or the
// container has no data.
UPtr GetElemDrawData(ObjHeap heap, int32 container, int32 element, UPtr containerData, const TypeDesc **elementType);
// Shows a new value of a control: always 0.
int32 FPDisplayVal(ObjHeap heap, int32 object, const void *oldData, const void *newData);
// The tab background behind the object: 1 with its rect.
int32 FindTabBackground(ObjHeap heap, int32 object, Rect *rect, int32 *found);
int32 FindTabBackgroundInHosts(ObjHeap heap, int32 object, Rect *rect);
// Whether a tab control has the system look (its page area is the
// system's tab background).
Bool32 IsDialogTabControl(ObjHeap heap, int32 tab);
// Paints a captured system tab background behind the decoration: 1 when
// one was painted; *colour the colour behind the decoration.
int32 DrawTabBackgroundBehind(ObjHeap heap, int32 decoration, const Rect *rect, DColor *colour);
// Whether a decoration needs drawing: a frame image 412 with a
// transparent inside through its four 4-pixel edge strips, any other
// through its bounds.
Bool32 CosmeticNeedsDraw(ObjHeap heap, int32 decoration);

// The object at offset object is a sound object of the heap at least
// length bytes long (drawing reads only such records).
Bool32 PanelDrawHolds(ObjHeap heap, int32 object, int32 length);
// Counts of what drawing found unsound in a heap and skipped, for tests
// and diagnostics; each is also reported once as it is met.
struct PanelDrawReport {
  int32 badLists;    // a list offset that names no list of the heap
  int32 badEntries;  // a list entry that names no panel object
  int32 tooDeep;     // nesting past the depth bound (a cycle)
  int32 noText;      // a label without a live text record
  int32 noControl;   // a data controller without a control
};
PanelDrawReport PanelDrawReportCounts(void);
void ResetPanelDrawReport(void);

// The closing step of every control's Draw: for DataDisplayObject itself
// its visible parts first, then the dimming of a greyed object.
void DDOCloseDraw(ObjHeap heap, int32 object, int32 state, bool drawParts);

// The Draw of a label from the data given (a long string) or, without,
// its own text.
void LabelDraw(ObjHeap heap, int32 label, const void *data, int32 state);
