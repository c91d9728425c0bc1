// Serving WM_PAINT of engine windows: the part of the window to paint
// goes to its event procedure as an update event (kind 17), in local
// coordinates, with the paint's device context kept in the record while
// the event is handled.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/window_record.h"
#include "zr/debug.h"
#include "zr/window_ops.h"

namespace {
bool gPainting;
}  // namespace

void WDoPaint(WindHandle window) {
  WindowRecord *r = WRecordOf(window);
  if (!r || !r->osWindow) return;
  const bool wasPainting = gPainting;
  gPainting = true;
  const uInt32 os = r->osWindow;
  platform::PAINTSTRUCT paint{};
  const platform::HDC dc = platform::BeginPaint(os, &paint);
  if (!dc) {
    DWarn("WM_PAINT without a device context");
    gPainting = wasPainting;
    return;
  }
  r->paintDC = dc;
  const int16 dh = r->content.left, dv = r->content.top;
  WEventRec event{};
  event.kind = kEvtUpdate;
  event.window = window;
  event.source = kEventSourceEngine;
  event.SetI16(16, int16(paint.rcPaint.top + dv));
  event.SetI16(18, int16(paint.rcPaint.left + dh));
  event.SetI16(20, int16(paint.rcPaint.bottom + dv));
  event.SetI16(22, int16(paint.rcPaint.right + dh));
  (void)WDispatchEvent(&event);
  (void)platform::EndPaint(os, &paint);
  if ((r = WRecordOf(window))) r->paintDC = 0;
  gPainting = wasPainting;
}

int32 WNotPainting(void) { return gPainting ? 0 : 1; }
