// The current drawing port and its clip.
#include "zr/draw_port.h"

#include "draw/draw_services.h"
#include "draw/draw_slots.h"
#include "draw/images/image_entries.h"
#include "draw/pen_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "zr/debug.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

// Setting the clip stores it in the port, brings the port's region into line and passes it to the
// current table's slot; reading it asks the table. Without a table both calls do nothing.
GPort gPort;

void DSetClipRect(const Rect *rect) {
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  if (!table) return;
  // Stays empty if the drawable's rectangle can't be had, since DGetDrawableRect then writes
  // nothing.
  Rect clip{0, 0, 0, 0};
  if (rect)
    clip = *rect;
  else
    (void)SlotOf<kDrawGetDrawableRect>(*table)(&clip);
  // Keeps the clip as asked for; the conversion below affects only the region and the slot.
  gPort.clipRect = clip;
  // While a panel image with transparency is made, the clip is taken in
  // the context's device units.
  if (IGetExportMode() == kExportPanelImage && gPort.hdc) {
    const Rect window = DMapRectToOS(&clip);
    platform::POINT corners[2] = {{window.left, window.top}, {window.right, window.bottom}};
    (void)platform::LPtoDP(platform::HDC(gPort.hdc), corners, 2);
    const Rect device{int16(corners[0].y), int16(corners[0].x), int16(corners[1].y), int16(corners[1].x)};
    clip = DMapRectToZR(&device);
  }
  // The region is made once and reshaped afterwards.
  if (!gPort.clipRgn)
    gPort.clipRgn = DRectRgn(&clip);
  else
    DSetRectRgn(gPort.clipRgn, &clip);
  SlotOf<kDrawSetClip>(*table)(&clip);
}

void DGetClipRect(Rect *rect) {
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  if (rect && table) SlotOf<kDrawGetClip>(*table)(rect);
}
