// Regions drawn in the port: framed or filled with the brush of the pen
// realized in the port's context, after mapping a copy of the region to
// device coordinates. While the port records a picture the region is
// recorded instead; the transparent pen draws nothing.
#include "draw/pen_internal.h"
#include "draw/screen_primitives.h"
#include "platform/gdi/gdi.h"
#include "zr/regions.h"

namespace {
// The current pen when something is to be drawn with it, else null.
const PenEntry *PenToDrawRegionWith(Region region, int32 opcode) {
  if (BadParameter(reinterpret_cast<const void *>(region)) || Recorded(opcode, region)) return nullptr;
  if (gPens.penTransparent || !PenInTable(gPens.curPen) || !gPort.hdc) return nullptr;
  return &Pen(gPens.curPen);
}
}  // namespace

void DFrameRgn(Region region) {
  const PenEntry *pen = PenToDrawRegionWith(region, kOpFrameRgn);
  if (!pen) return;
  const Region device = DMapRegionToOS(region);
  (void)platform::FrameRgn(platform::HDC(gPort.hdc), platform::HRGN(device), pen->gdiBrush, pen->size, pen->size);
  DDestroyRgn(device);
}

void DPaintRgn(Region region) {
  const PenEntry *pen = PenToDrawRegionWith(region, kOpPaintRgn);
  if (!pen) return;
  const Region device = DMapRegionToOS(region);
  (void)platform::FillRgn(platform::HDC(gPort.hdc), platform::HRGN(device), pen->gdiBrush);
  DDestroyRgn(device);
}
