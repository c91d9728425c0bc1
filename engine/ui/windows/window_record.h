// The engine window record and what the window manager's files share about
// records: finding a live record from a handle, the window list and the
// globals beside it.
//
// A WindHandle is an AZ handle of a record. Every record made is entered
// in a registry, so a handle is checked against it before it is ever
// dereferenced: a stale or forged handle is refused without being read.
#pragma once

#include "zr/drag_drop.h"
#include "zr/events.h"
#include "zr/geometry.h"
#include "zr/types.h"

namespace platform {
struct IDropTarget;
}

// Packs an i16 height and width into one word (height in the low half).
constexpr int32 PackSize(int16 height, int16 width) {
  return int32(uInt32(uInt16(height)) | (uInt32(uInt16(width)) << 16));
}
constexpr int16 PackedHeight(int32 size) { return int16(uInt32(size) & 0xFFFF); }
constexpr int16 PackedWidth(int32 size) { return int16(uInt32(size) >> 16); }

struct WindowRecord {
  int32 visible;
  int32 showPending;  // a floater to show when the application is active again
  int32 disposed;     // WDestroy has run; the record waits for disposal
  int32 cursorLock;
  int32 ignoreClicks;
  int32 serial;
  int32 active;
  int16 colourDepth;
  int16 setupDepth;
  WEventProc eventProc;
  WDropProc dropProc;
  Rect content;      // local; its top-left is the origin
  Rect restore;      // global rect to return to from the maximised state
  Rect visiblePart;  // a subpanel child's part visible in its host
  Rect portRect;
  int32 cursor;
  WindHandle next;
  WindHandle nextModal;
  int32 style;
  intptr_t refValue;
  uInt32 osWindow;
  uintptr_t clipRegion;
  uintptr_t idleRegion;
  int32 idleSense;
  Point screenPosition;  // global position of the content's top-left
  int32 portImage;
  uintptr_t paintDC;
  intptr_t oldWindowProc;  // a wrapped outside window's own procedure
  Rect clipRect;
  int32 clipSet;
  int32 minSize;  // packed height, width
  int32 maxSize;
  int32 deferredInval;
  Rect pendingInval;
  int32 animation;  // pop-up animation flags
  int16 spare[2];
  WindHandle host;  // a subpanel child's host window
  Rect hostBounds;
  int16 scrollV, scrollH;
  int32 ownerObject;
  int32 ownerValue;
  int32 sizeState;                    // kSizeNormal, kSizeMinimized or kSizeMaximized
  platform::IDropTarget *dropTarget;  // registered while drops are enabled under OLE
};

enum : int32 { kSizeNormal = 0, kSizeMinimized = 2, kSizeMaximized = 3 };

// The window system could not make an OS window.
constexpr MgErr kErrNoOSWindow = 17;

// Style bits of engine windows.
enum : int32 {
  kWStyleModal = 0x1,
  kWStyleFloater = 0x2,
  kWStyleCaption = 0x4,
  kWStyleCloseable = 0x8,
  kWStyleResizable = 0x10,
  kWStyleMinimizable = 0x20,
  kWStyleFloaterOverModal = 0x80,
  kWStyleBorder = 0x100,
  kWStyleFloaterAsDocument = 0x200,
  kWStyleFloaterNeverHidden = 0x400,
  kWStyleUnlisted = 0x4000,
};

// Animation flags of pop-up windows: slides from an edge, and the fade.
enum : int32 { kAnimSlideUp = 1, kAnimSlideDown = 2, kAnimSlideRight = 4, kAnimSlideLeft = 8, kAnimFade = 16 };

// The record of a handle that names a live record (listed, unlisted or
// waiting for disposal), else null. No resolution of -1 or -2.
WindowRecord *WRecordOf(WindHandle window);
// -1, -2 and null resolved (null is reported and becomes the root window),
// then WRecordOf.
WindowRecord *WResolvedRecord(WindHandle window);

// Records: made cleared and registered; the handle freed and forgotten.
WindHandle WNewRecord(void);
void WFreeRecord(WindHandle window);
// Some live record (0 when none is left), for the window system's end.
WindHandle WAnyRecord(void);
// The window list: newest first, every record but the unlisted ones.
void WListInsert(WindHandle window);
void WListRemove(WindHandle window);

// The globals beside the list.
void WSetRootAndDispose(WindHandle root, WindHandle dispose);
WindHandle WModalStackTop(void);
void WSetModalStackTop(WindHandle window);
void WForgetFocus(WindHandle window);
// Records the focus window without telling anyone (the focus calls tell).
void WRecordFocusWindow(WindHandle window);

// The class, OS style and extended style that a window's style bits map to.
struct WOSStyles {
  const char *className;
  uint32_t style;
  uint32_t exStyle;
};
WOSStyles WMapStyle(int32 style);
// The colour depth of the monitor an OS window is on (that of the primary
// monitor for none).
int32 WWindowDepth(uInt32 osWindow);
// Sizes a record to its OS window's client area (wrapped windows).
void WFitToClientSize(WindHandle window);
// Serves WM_PAINT: the update event (kind 17) for the part to paint.
void WDoPaint(WindHandle window);
// UpdateWindow of an OS window, with the painting flag set meanwhile.
void WUpdateOSWindow(uInt32 osWindow);
// Recomputes a record's clip region: its content, cut by its clip rect
// when one is set.
void WRecalcClipRegion(WindowRecord *r);
// Drops the lazily kept port when it is this window.
void WForgetLazyPort(WindHandle window);
// Sets the port's origin and clip from the window again when it is the
// port (or the subpanel child being set up), after its origin changed.
void WReapplyPort(WindHandle window);
// Turns a mouse message of an engine window into its engine event; false
// for any other message.
bool WDocumentInput(WindHandle window, uInt32 osWindow, uInt32 message, uintptr_t wParam, intptr_t lParam);
// The timer of the pop-up animation, on the pop-up's OS window.
constexpr uintptr_t kPopupAnimationTimer = 1024;
// Pop-up animation: started when a window with animation flags is shown;
// one step per tick of its timer.
void WStartPopupAnimation(WindHandle window);
void WPopupAnimationStep(WindHandle window);

// True for an outside window that the current modal level keeps disabled
// (it is disabled again when someone enables it).
bool WKeptDisabled(uInt32 osWindow);
// The window system's end: the windows kept by level and the top-most
// outside windows are forgotten.
void WForgetDisabledWindows(void);
void WForgetTopmostOutsideWindows(void);
// A native dialog of the window system that is up: its window, and the
// engine window that owns it (0 when it is owned by the root window or is
// a dialog of the window system's own class). False when none is found.
bool WFindNativeDialog(uInt32 *dialog, WindHandle *owner);
// The floater that behaves as a document and was active last (0: none).
void WSetLastActiveFloater(uInt32 osWindow);

// True for styles that float and are not modal.
inline bool IsFloater(int32 style) { return (style & kWStyleFloater) != 0; }
inline bool IsSubpanelChild(const WindowRecord *r) { return r->host != 0; }
inline bool IsWrapped(const WindowRecord *r) { return r->oldWindowProc != 0; }
// Documents: not floaters, or floaters that behave as documents.
inline bool IsDocument(int32 style) { return !IsFloater(style) || (style & kWStyleFloaterAsDocument); }
