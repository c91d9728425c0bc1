// The keyboard focus among engine windows, and which window is active.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/window_ops.h"

namespace {
// True from the start of a focus change until its last step is done. Only WForceSetFocus writes
// it, so a handler run by that function can't start a second change.
bool gChangingFocus;

// Offset 16 carries the window on the other side of the change: the one gaining the focus in a
// losing event, the one giving it up in a getting event, 0 if there is none.
void SendFocusEvent(int32 kind, WindHandle window, WindHandle other) {
  WEventRec event{};
  event.kind = kind;
  event.window = window;
  event.source = kEventSourceEngine;
  event.SetI32(16, other);
  (void)WSendEvent(&event);
}
}  // namespace

void WSetFocusWindow(WindHandle window) {
  if (window != WGetFocusWindow()) WForceSetFocus(window);
}

void WForceSetFocus(WindHandle window) {
  if (gChangingFocus) {
    DPrintf("Got a reentrant call to WForceSetFocus... Ignoring the call!");
    return;
  }
  gChangingFocus = true;
  const WindHandle previous = WGetFocusWindow();
  if (previous) SendFocusEvent(kEvtLosingFocus, previous, window);
  if (window) SendFocusEvent(kEvtGettingFocus, window, previous);
  WRecordFocusWindow(window);
  // Looked up only after both events, because their handlers can dispose the window. A window that
  // is not a document becomes the engine's focus while the OS focus stays where it was.
  const WindowRecord *r = WRecordOf(window);
  if (r && r->osWindow && IsDocument(r->style) && platform::GetFocus() != r->osWindow)
    (void)platform::SetFocus(r->osWindow);
  gChangingFocus = false;
}

bool WFocusChangeInProgress(void) { return gChangingFocus; }

// A document on top of the modal stack wins without a look at its active flag.
WindHandle WActiveDocWind(void) {
  if (const WindowRecord *top = WRecordOf(WModalStackTop())) {
    if (IsDocument(top->style)) return WModalStackTop();
  }
  for (WindHandle w = WFirstWindow(0); w; w = WNextWindow(w)) {
    const WindowRecord *r = WRecordOf(w);
    if (r->active && IsDocument(r->style)) return w;
  }
  return 0;
}

bool WIsActive(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  if (!r) return false;
  if (r->active) return true;
  const uInt32 os = r->osWindow;
  if (!os || !platform::IsWindowVisible(os)) return false;
  // A window without the active flag still counts as active when its visible OS window is a child
  // somewhere inside the thread's active window.
  const bool child = IsWrapped(r) || (platform::GetWindowLongA(os, platform::GWL_STYLE) & platform::WS_CHILD);
  const uInt32 active = platform::GetActiveWindow();
  return child && active && platform::IsChild(active, os);
}

void WActivate(WindHandle window, int32 activate) {
  window = WResolveWindow(window);
  if (!WRecordOf(window)) return;
  WSetActiveFlag(window, activate);
  if (!activate) return;
  WSetFocusWindow(window);
  WBringToFront(window);
}
