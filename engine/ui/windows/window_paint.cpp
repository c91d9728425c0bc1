// Serving WM_PAINT of engine windows: the part of the window to paint
// goes to its event procedure as an update event (kind 17), in local
// coordinates, with the paint's device context kept in the record, so that
// the window's port draws through it while the event is handled.
#include "platform/threads/os_thread.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
bool gPainting;

// A window whose OS window, or one it lies in, belongs to another thread
// gets its paints late and in pieces: it is repainted whole.
bool HostedByAnotherThread(const WindowRecord *r) {
  const bool kind = IsWrapped(r) || (r->style & (kWStyleCaption | kWStyleCloseable | kWStyleModal));
  if (!kind) return false;
  for (uInt32 w = r->osWindow; w; w = platform::GetParent(w))
    if (platform::GetWindowThreadProcessId(w, nullptr) != platform::OsThreadId()) return true;
  return false;
}

void SendUpdate(WindHandle window, const platform::RECT &paint, const Rect &content) {
  WEventRec event{};
  event.kind = kEvtUpdate;
  event.window = window;
  event.source = kEventSourceEngine;
  event.SetI16(16, int16(paint.top + content.top));
  event.SetI16(18, int16(paint.left + content.left));
  event.SetI16(20, int16(paint.bottom + content.top));
  event.SetI16(22, int16(paint.right + content.left));
  (void)WDispatchEvent(&event);
}
}  // namespace

void WDoPaint(WindHandle window) {
  WindowRecord *r = WRecordOf(window);
  if (!r || !r->osWindow) return;
  WDropLazyPort();
  const bool wasPainting = gPainting;
  gPainting = true;
  const bool isPort = window == WCurrentPortWindow();
  WSetupRec setup{};
  WClipState clip{};
  if (isPort) {
    WSetup(window, &setup);
    WSetClipRect(&WRecordOf(window)->content, &clip);
  }
  r = WRecordOf(window);
  const uInt32 os = r->osWindow;
  if (HostedByAnotherThread(r)) (void)platform::InvalidateRect(os, nullptr, false);
  platform::PAINTSTRUCT paint{};
  const platform::HDC dc = platform::BeginPaint(os, &paint);
  if (!dc) {
    DWarn("WM_PAINT without a device context");
  } else {
    r->paintDC = dc;
    SendUpdate(window, paint.rcPaint, r->content);
    WDropLazyPort();
    (void)platform::EndPaint(os, &paint);
    if ((r = WRecordOf(window))) r->paintDC = 0;
  }
  if (isPort) {
    WRestoreClip(&clip);
    WRestore(&setup);
  }
  gPainting = wasPainting;
}

int32 WNotPainting(void) { return gPainting ? 0 : 1; }

void WUpdateOSWindow(uInt32 osWindow) {
  const bool wasPainting = gPainting;
  gPainting = true;
  (void)platform::UpdateWindow(osWindow);
  gPainting = wasPainting;
}

namespace {
int32 g3DDrawing;
}  // namespace

void WBegin3DDrawing(void) { ++g3DDrawing; }

void WEnd3DDrawing(void) {
  if (g3DDrawing > 0) --g3DDrawing;
}

int32 W3DDrawingCount(void) { return g3DDrawing; }
