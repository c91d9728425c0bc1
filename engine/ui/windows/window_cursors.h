// The cursor shown over engine windows: the cursor of the id last shown,
// the application's cursor that overrides every window's own, and the
// document window procedure's answer to the window system's question
// which cursor to show.
#pragma once

#include "platform/window/window.h"
#include "zr/events.h"

// Built-in cursor ids: the system's cursors; other ids name cursor images
// of the image table.
enum : int32 {
  kCursorArrow = -1,
  kCursorWait = -2,
  kCursorSizeNWSE = -3,
  kCursorSizeNESW = -4,
  kCursorSizeNS = -5,
  kCursorSizeWE = -6,
  kCursorSizeAll = -7,
  kCursorIBeam = -8,
};

// The OS cursor of a system cursor number (the window system's ids of its
// built-in cursors).
uintptr_t WLoadSystemCursor(uintptr_t systemCursor);
// The OS cursor an engine cursor id stands for; 0 when it names none
// (reported, except for id 0).
uintptr_t WCursorHandle(int32 id);

// The cursor id last shown is forgotten, so that the next WM_SETCURSOR
// shows its cursor again: on WM_NCHITTEST, WM_NCACTIVATE and WM_ACTIVATE,
// after which the window system may have shown a cursor of its own.
void WForgetCurrentCursor(void);
// The id last shown (0 when forgotten), and the application's cursor (0
// when none is set).
int32 WCurrentCursorID(void);
int32 WAppCursorID(void);

// WM_SETCURSOR of an engine window. Over the client area the window's own
// cursor when it is active (or the click-through setting is on), else the
// arrow; the application's cursor instead while one is set. *handled is
// false where the default window procedure is to answer (over the frame,
// and over a disabled window, where a button press first brings the
// application forward).
platform::LRESULT WDocumentSetCursor(WindHandle window, uInt32 osWindow, uintptr_t wParam, intptr_t lParam,
                                     bool *handled);
