// The cursor over engine windows. A cursor is shown by its id: the built-in
// ids name the system's cursors, other ids cursor images of the image
// table. The id last shown is remembered so that the stream of WM_SETCURSOR
// messages that every move brings sets the cursor only when it changes;
// the window system may show cursors of its own (over a frame, say), after
// which the id is forgotten and shown again.
//
// While the application sets a cursor of its own (the wait cursor during
// long work), it is shown over every window instead of the windows' own.
#include "ui/windows/window_cursors.h"

#include "platform/window/cursor.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_input.h"
#include "ui/windows/window_record.h"
#include "zr/automation.h"
#include "zr/debug.h"
#include "zr/images.h"
#include "zr/main_event_services.h"
#include "zr/window_ops.h"

namespace {
using platform::LRESULT;

int32 gCurrentCursor;  // 0: none shown by id, or forgotten
int32 gAppCursor;      // 0: none

bool IsButtonDown(uInt32 message) {
  switch (message) {
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MBUTTONDOWN:
    case platform::WM_NCLBUTTONDOWN:
    case platform::WM_NCRBUTTONDOWN:
    case platform::WM_NCMBUTTONDOWN: return true;
    default: return false;
  }
}
}  // namespace

uintptr_t WLoadSystemCursor(uintptr_t systemCursor) { return platform::LoadCursor(nullptr, systemCursor); }

uintptr_t WCursorHandle(int32 id) {
  if (id == 0) return 0;
  // A window may still name a cursor image released since: it shows
  // nothing rather than stopping the engine.
  if ((id < 0 && id < kCursorIBeam) || (id > 0 && !IIsCursorId(id))) {
    DInternalWarn("no cursor for cursor id %ld", static_cast<long>(id));
    return 0;
  }
  // Built-in ids and cursor images alike come from the image manager.
  const uintptr_t cursor = IGetHCursor(id);
  if (!cursor && id < 0) DInternalWarn("the system's cursor of id %ld could not be loaded", static_cast<long>(id));
  return cursor;
}

namespace {
int32 *CursorWordOf(WindowRecord *r, int32 which) {
  switch (which) {
    case kWCursorShown: return &r->cursor;
    case kWCursorLock: return &r->cursorLock;
    case kWIgnoreClicks: return &r->ignoreClicks;
    default: return nullptr;
  }
}
}  // namespace

bool WGetCursorWord(WindHandle window, int32 which, int32 *out) {
  WindowRecord *r = window ? WRecordOf(window) : nullptr;
  int32 *word = r ? CursorWordOf(r, which) : nullptr;
  if (!word || !out) return false;
  *out = *word;
  return true;
}

bool WSetCursorWord(WindHandle window, int32 which, int32 value) {
  WindowRecord *r = window ? WRecordOf(window) : nullptr;
  int32 *word = r ? CursorWordOf(r, which) : nullptr;
  if (!word) return false;
  *word = value;
  return true;
}

uintptr_t WSetCursorID(int32 id) {
  if (id == gCurrentCursor) return 0;
  const uintptr_t cursor = WCursorHandle(id);
  if (!cursor) return 0;
  gCurrentCursor = id;
  return platform::SetCursor(cursor);
}

int32 WSetAppCursor(int32 id) {
  const int32 previous = gAppCursor;
  // Cursor images are named by the low 16 bits of their id.
  if (id > 0) id &= 0xFFFF;
  gAppCursor = id;
  if (id) {
    (void)WSetCursorID(id);
    return previous;
  }
  const WindowRecord *front = WRecordOf(WActiveDocWind());
  (void)WSetCursorID(front ? front->cursor : kCursorArrow);
  return previous;
}

void WForgetCurrentCursor(void) { gCurrentCursor = 0; }

int32 WCurrentCursorID(void) { return gCurrentCursor; }

int32 WAppCursorID(void) { return gAppCursor; }

LRESULT WDocumentSetCursor(WindHandle window, uInt32 osWindow, uintptr_t, intptr_t lParam, bool *handled) {
  *handled = false;
  const WindowRecord *r = WRecordOf(window);
  if (!r || r->osWindow != osWindow) {
    DInternalWarn("WDocumentSetCursor: OS window 0x%08lx is not the window's", static_cast<unsigned long>(osWindow));
    return 0;
  }
  // An embedded control under the mouse shows its own cursor; a wrapped
  // outside window keeps its own.
  if (EmbedReplayPending(0) || IsWrapped(r)) {
    *handled = true;
    return 1;
  }
  const int hit = int16(lParam & 0xFFFF);
  if (hit == platform::HTERROR) {
    // A press on a window that a modal window disables: the modal window
    // is to come forward, with the application.
    if (IsButtonDown(uInt32(lParam >> 16) & 0xFFFF)) WActivateApp();
    return 0;
  }
  if (hit != platform::HTCLIENT) return 0;
  int32 id = gAppCursor;
  if (!id) id = WClickThrough() || WIsActive(window) ? r->cursor : kCursorArrow;
  // A window without a cursor of its own shows the arrow.
  (void)WSetCursorID(id ? id : kCursorArrow);
  *handled = true;
  return 1;
}
