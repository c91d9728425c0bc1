// A VI's front-panel window: opening it with its default size and
// staggered position, closing it, dropping a closed panel's heap from
// memory when nothing needs it, and the VI's custom window title.
//
// The panel heap's root record keeps, besides the words of zr/objheap.h,
// the saved window rectangle and origin (stored with the VI), a 16-bit
// deferral counter (a heap is not disposed while it is not 0), the zoom
// bit and a cached region.
#pragma once

#include "zr/events.h"
#include "zr/geometry.h"
#include "zr/objheap.h"
#include "zr/types.h"

struct VI;

// Root-record fields of an 'FPHP' heap used here (byte offsets).
enum : int32 {
  kHdrExtDeferCount = 32,   // i16, memory only
  kHdrExtZoomed = 34,       // byte, bit 0
  kHdrExtRegion = 36,       // cached region handle, memory only
  kHdrExtSavedRect = 56,    // Rect, stored
  kHdrExtSavedOrigin = 64,  // Point {v, h}, stored
};
// Heap flags of a panel heap.
enum : uInt32 {
  kPanelHeapWindowOpen = 0x800000,
  kPanelHeapDisposed = 0x8000000,
};

// Opens or brings forward the VI's panel window: 1 when the panel is
// open, 0 otherwise. flags bit 0: report a panel shown in a subpanel.
int32 OpenFrontPanel(VI *vi, int32 windowState, int32 flags, int32 show);
// For a VI on the VI list: OpenFrontPanel(vi, windowState, 2, 1); else 0.
int32 OpenVIFrontPanelChecked(VI *vi, int32 windowState);
// Closes an open panel window, drops the heap when allowed and schedules
// the purge sweep.
void CloseVIFrontPanel(VI *vi);
void ClosePanelWindow(ObjHeap heap);
// A panel heap without a window is dropped when allowed.
void PurgeClosedPanel(VI *vi);

// Unloads every object and disposes the VI's panel heap.
void DisposePanelHeap(ObjHeap heap);
// Whether nothing needs the closed panel's heap any more.
Bool32 DisposableHeap(ObjHeap heap);
// Runs the deferral counter down and disposes the heap when allowed: 1
// when it was disposed.
Bool32 DisposePanelHeapIfPossible(ObjHeap heap);
// The deferral counter of an 'FPHP' heap (other heaps are left alone).
void FPHeapDeferInc(ObjHeap heap);
void FPHeapDeferDec(ObjHeap heap);
int32 FPHeapDeferCount(ObjHeap heap);

// A copy of the Pascal title as the VI's custom title (NULL frees it):
// 0, or 2 without memory. *changed tells whether anything changed; with
// retitle the window's title is rebuilt.
[[nodiscard]] MgErr SetVIWindowTitle(VI *vi, ConstPStr title, Bool32 retitle, Bool32 *changed);

// Placement.
// The default window rectangle of the n-th staggered window.
void StaggerWindowRect(Rect *window);
// The default panel window rectangle (its size is what counts); an empty
// one is computed from the screen on next use.
void SetPanelDefaultRect(const Rect *rect);
// Forgets the stagger positions and steps: the next window is placed
// first again, the positions computed afresh from the first steps.
void ResetPanelStagger(void);
// The stagger state, for tests and diagnostics.
int32 PanelStaggerPositions(void);
Point PanelStaggerSteps(void);  // {dy, dx}
// The window for a panel whose objects span bounds, within the stagger
// rectangle, with a 32-pixel margin around the objects and grown towards
// the golden ratio (options bit 3: by at least the frame's width). *origin
// gets the panel point shown at the window's top-left corner, which keeps
// the objects centred in what the window grew by.
void PanelWindowRectFor(const Rect *bounds, const Rect *stagger, int32 options, Rect *window, Point *origin);
// The window rectangle of the panel heap (saved, or computed and saved).
void ComputePanelWindowRect(ObjHeap heap, int32 options, Rect *window);
// Moves a rectangle whose top-left corner lies off the screen back onto it.
void PinWindowRectToScreen(Rect *rect);

// What a panel asks of its window beyond the window manager's: whether
// keys reach the panel's keyboard hook first (kinds 2, 6, 7 and 10, while
// the panel is open) and whether the window is in the special mode that
// the panel's top object asks for. Both are forgotten when the window is
// destroyed with its panel.
void PanelWindowSetKeyboardHook(WindHandle window, bool installed);
bool PanelWindowHasKeyboardHook(WindHandle window);
void PanelWindowSetSpecialMode(WindHandle window, bool on);
bool PanelWindowInSpecialMode(WindHandle window);
void PanelWindowForget(WindHandle window);
