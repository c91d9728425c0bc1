// Engine windows: window records and their operating-system windows,
// visibility, focus and activation, window order, and the window geometry
// the rest of the engine reads.
//
// Style bits of a window: 0x1 modal frame, 0x2 floater, 0x4 caption, 0x8
// closeable, 0x10 resizable, 0x20 minimizable, 0x80 floater that stays
// shown over a modal window, 0x100 border, 0x200 floater that behaves as a
// document, 0x400 floater never hidden, 0x2000 event-handler window without
// an operating-system window, 0x4000 not listed, 0x8000 root-level window.
#pragma once

#include "zr/events.h"
#include "zr/geometry.h"
#include "zr/regions.h"
#include "zr/types.h"

// Close requests sent by WSendCloseEvent.
enum : int32 { kEvtCloseRequest = 18 };

// The style of an ordinary document window: caption, closeable, resizable
// and minimizable.
constexpr int32 kWStyleDocument = 0x3C;

// Creation. The rect is the content in global coordinates (empty: 5 x 5);
// the word after it is ignored. WCreateEx may wrap an existing OS window
// and gives pop-ups their animation flags (1, 2, 4, 8 slides; 16 fade).
// Null when the record or its OS window cannot be made.
WindHandle WCreate(int32 style, ConstPStr title, WEventProc proc, const Rect *rect, int32 ignored, int32 visible,
                   intptr_t refValue);
WindHandle WCreateEx(int32 style, ConstPStr title, WEventProc proc, const Rect *rect, int32 ignored, int32 visible,
                     intptr_t refValue, uInt32 existingOSWindow, int32 animation);
// Makes the OS window of a style: 1 for styles without one, 17 when the
// window system refuses.
[[nodiscard]] MgErr WCreateOSWindow(int32 style, ConstPStr title, const Rect *rect, int32 visible, uInt32 insertBehind,
                                    uInt32 *osWindow, uInt32 existingOSWindow);
// Re-creates the OS window for a new style; *recreated tells whether it did.
[[nodiscard]] MgErr WChangeStyle(WindHandle window, int32 style, int32 *recreated);

// Showing and hiding.
void WShow(WindHandle window);
void WHide(WindHandle window);
void WSetVisible(WindHandle window, int32 show);

// Accessors.
WEventProc WGetEventProc(WindHandle window);
void WSetRefCon(WindHandle window, intptr_t refValue);
intptr_t WGetRefCon(WindHandle window);
void WSetOwner(WindHandle window, int32 object, int32 value);
void WGetOwner(WindHandle window, int32 *object, int32 *value);
WindHandle WFirstWindow(int32 flag);
WindHandle WNextWindow(WindHandle window);
bool WIsListedWindow(WindHandle window);
WindHandle WFindByHWND(uInt32 osWindow);
WindHandle WResolveWindow(WindHandle window);
bool WIsSubclassedOSWindow(WindHandle window);
void WSetCloseable(WindHandle window, int32 closeable);
// An outside program's window that hosts the engine, and the window whose
// monitor new documents go to; each is forgotten once it is gone.
void WSetParentHWND(uInt32 osWindow);
uInt32 WGetParentHWND(void);
void WSetPlacementHWND(uInt32 osWindow);
uInt32 WGetPlacementHWND(void);
// The outside parent window (0 when none) and its global window rect.
uInt32 WGetParentRect(Rect *rect);
void *WGetEngineInstance(void);
// Subpanel children: windows without an OS window that lie inside a host
// window at their bounds (host coordinates), scrolled by their offset.
bool WIsSubpanelWindow(WindHandle window);
WindHandle WGetHostWindow(WindHandle window);
WindHandle WGetTopLevelWindow(WindHandle window);
void WMakeSubpanel(WindHandle window, WindHandle host, const Rect *bounds, const Rect *content, int32 ownerObject,
                   int32 ownerValue);
void WSetHostWindow(WindHandle window, WindHandle host);
void WMoveSubpanel(WindHandle window, int16 h, int16 v);
void WSetSubpanelSize(WindHandle window, int16 width, int16 height);
void WSetSubpanelOffset(WindHandle window, int16 h, int16 v);
void WGetSubpanelOffset(WindHandle window, int16 *h, int16 *v);
// A point of an ancestor's local coordinates (null: the host's) in the
// child's, and back.
Point WAncestorToChildPoint(WindHandle window, Point point, WindHandle ancestor);
Point WChildToAncestorPoint(WindHandle window, Point point, WindHandle ancestor);
// The child's extent in its own coordinates; with limit, cut to its content.
void WGetSubpanelRect(WindHandle window, Rect *rect, int32 limit);
// Recomputes every child's visible part.
void WRepositionSubpanels(void);
// While on, invalidation of the window is only collected; turning it off
// invalidates what was collected.
void WSetDeferredInval(WindHandle window, int32 on);

// Focus and activation.
WindHandle WActiveDocWind(void);
bool WIsActive(WindHandle window);
void WActivate(WindHandle window, int32 activate);
void WSetActiveFlag(WindHandle window, int32 active);

// Window order, floaters and modal windows.
void WBringToFront(WindHandle window);
// Action 1 pushes the window on the modal window stack, 2 removes it.
void WSetModalStack(WindHandle window, int32 action);
int32 WSetActivation(WindHandle window, int32 active);
void WSetVisibleFlag(WindHandle window, int32 visible);
uInt32 WFindInsertAfter(WindHandle window, uInt32 *flags, uInt32 defaultInsertAfter);
void WSetWindowPos(uInt32 osWindow, uInt32 insertAfter, uInt32 flags);
int32 WUpdateFloaters(int32 hide, WindHandle modal, uInt32 *insertAfter);
void WEnableWindows(WindHandle window, int32 enable, WindHandle other);
// Disables the visible top-most outside windows of the process for the
// current modal level, or enables those the level disabled.
void WSetProcessWindowsEnabled(int32 enable);
void WReactivate(void);
int32 WHasFrontWindow(WindHandle *front);
// Show states: 0 normal, 1 hidden, 2 minimized, 3 maximized.
int32 WGetShowState(WindHandle window);
void WSetShowState(WindHandle window, int32 state, int32 keepOrder);
void WSetMaximized(WindHandle window, int32 maximize, int32 activate);
void WSetMinimized(WindHandle window, int32 minimize, int32 activate);

// Geometry. WGetRect gives the content rect in local coordinates (its
// top-left is the origin), WGetGlobalRect the same on the screen.
void WGetRect(WindHandle window, Rect *rect);
void WGetGlobalRect(WindHandle window, Rect *rect);
// The content rect's top-left: the window's origin.
void WGetContentRectOrigin(WindHandle window, Point *origin);
void WMove(WindHandle window, int16 h, int16 v);
void WSize(WindHandle window, const Rect *globalRect);
void WSetOrigin(WindHandle window, Point origin);
// The same; without moveChildren the subpanel children (and embedded
// controls) are left where they were until they are repositioned.
void WSetOriginEx(WindHandle window, Point origin, int32 moveChildren);
// Minimum and maximum content sizes; null keeps one.
void WSetSizeLimits(WindHandle window, const Point *minSize, const Point *maxSize);
// The frame thicknesses of a style: the content rect plus these (top and
// left negative) gives the outer window rect.
void WGetShellRect(int32 style, Rect *frame);
// The whole monitor nearest the global point.
void WGetScreenRect(Point at, Rect *screen);
// The work area of the monitor nearest the global point.
void WGetWorkArea(Point at, Rect *work);
// The rect and colour depth of the monitor of that index (either out may
// be null): 0, or 1 when there is no such monitor. The first monitor is
// always there.
int32 WGetMonitorRect(int32 index, Rect *rect, int32 *depth);
// Where the window's content lies in the work area of its monitor, with
// margins of a tenth of the work area's height (dv) and width (dh): the
// vertical flag is 0 when top > work top + dv and bottom > work bottom -
// dv, else 1; the horizontal flag likewise with left and right. Answers
// the horizontal flag.
int32 WCheckPlacement(int32 *vertical, int32 *horizontal, WindHandle window);
// The window's screen position (its content's global top-left) moved by
// the content's height less the point's v unless keepV, and by its width
// less the point's h unless keepH; points are packed.
void WAdjustPosition(int32 *out, int32 keepH, int32 keepV, WindHandle window, int32 packedPoint);
// 1 unless the window's screen position is the packed point.
int32 WPositionDiffers(WindHandle window, int32 packedPoint);

// Conversion of a packed point between the window's local coordinates
// and the screen's.
void WGlobalToLocal(WindHandle window, Point *point);
void WLocalToGlobal(WindHandle window, Point *point);
// Both corners of a local rect to the screen's coordinates.
void WLocalRectToGlobal(WindHandle window, Rect *rect);
// The OS window's rect: the global content rect grown by the frame.
void WGetFrameRect(WindHandle window, Rect *rect);
// The colour depth of the window's screen (8 when it cannot be had).
int32 WGetDepth(WindHandle window);
// Takes the window's depth from its screen again; 1 when it changed.
int32 WRecalcColorDepth(WindHandle window);
// The window's port rect, and setting it to the empty rect at a point.
void WGetPortRect(WindHandle window, Rect *rect);
void WSetPortRectToPoint(WindHandle window, Point at);

// The mouse over windows. WSetIdleRgn gives the window a copy of the
// region (local coordinates) where mouse moves bring no event (sense 0)
// or the only moves that do (sense 1). WSetCursorID shows the cursor of
// an id (-1 to -8 the system's, others cursor images) unless it is the
// one shown already, and answers the OS cursor shown before (0 when
// nothing changed). WSetAppCursor shows a cursor over every window
// instead of the windows' own (-1, -2 or a cursor image id) and 0 ends
// that, showing the front document's cursor; it answers the id before.
void WSetIdleRgn(WindHandle window, Region region, int32 sense);
uintptr_t WSetCursorID(int32 id);
// The words of a window's record that cursors keep: the cursor id shown
// over its content (-1 when the window is made), the cursor lock and the
// ignore-clicks word. False for a window that names no live record.
enum : int32 { kWCursorShown = 0, kWCursorLock = 1, kWIgnoreClicks = 2 };
bool WGetCursorWord(WindHandle window, int32 which, int32 *out);
bool WSetCursorWord(WindHandle window, int32 which, int32 value);
int32 WSetAppCursor(int32 id);
// A press at the local point of a resizable window: in its grow box (the
// bottom-right square of its content, as large as the system's scroll
// bars) it runs the window system's sizing loop and answers 1; else 0.
int32 WHandleGrowClick(WindHandle window, Point where);

// Invalidation (rects in local coordinates; null: the whole content; -3:
// every shown window) and update: WUpdate paints what is invalid now.
void WInvalRect(WindHandle window, const Rect *rect);
void WUpdate(WindHandle window);
// 1 while no WM_PAINT is being served.
int32 WNotPainting(void);
// The grow box in the rect of the current port window: the grip of a
// resizable window; erase first paints the box and frames it.
void WDrawGrowIcon(const Rect *rect, int32 erase);
// Around panel drawing: 3-D parts are drawn off screen only while the
// count is positive.
void WBegin3DDrawing(void);
void WEnd3DDrawing(void);
int32 W3DDrawingCount(void);

// What the drawing port reads of a window: the device context of the
// WM_PAINT being served (0: none), and whether it waits for disposal.
uintptr_t WGetPaintDC(WindHandle window);
// Image ports lend a context to the window while they switch back to it:
// sets the paint context, answering the one before.
uintptr_t WSwapPaintDC(WindHandle window, uintptr_t dc);
// The image the window's port draws into (0: the shared window image).
void WSetPortImage(WindHandle window, int32 image);
bool WIsDisposed(WindHandle window);
// The image entry that window ports share, made once the image table is.
[[nodiscard]] MgErr WReserveWindowImage(void);
void WForgetWindowImage(void);
// The system beep: the display rings its bell; beeps are counted as well.
void WBeep(void);
int32 WBeepCount(void);
// Sends the close request to the window's event procedure now: its answer.
int32 WSendCloseEvent(WindHandle window);
