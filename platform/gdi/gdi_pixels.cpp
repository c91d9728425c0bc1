// Single pixels of a context's surface, read and written inside its clip.
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform {
using namespace gdi_detail;

namespace {
// The pixel of the logical point on the surface; null outside the clip.
uint32_t *PixelAt(Dc &dc, int x, int y, POINT *onSurface) {
  if (!dc.surface) return nullptr;
  const POINT device = ToDevice(dc, POINT{x, y});
  *onSurface = POINT{device.x + dc.origin.x, device.y + dc.origin.y};
  if (!SurfaceClip(dc).Contains(onSurface->x, onSurface->y)) return nullptr;
  return dc.surface->Row(onSurface->y) + onSurface->x;
}
}  // namespace

COLORREF GetPixel(HDC handle, int x, int y) {
  Dc *dc = FindDc(handle);
  POINT at;
  const uint32_t *pixel = dc ? PixelAt(*dc, x, y, &at) : nullptr;
  return pixel ? ColorOfPixel(*pixel & 0xFFFFFF) : CLR_INVALID;
}

bool SetPixelV(HDC handle, int x, int y, COLORREF colour) {
  Dc *dc = FindDc(handle);
  if (!dc) return false;
  if (dc->recorder) return RecordSetPixel(*dc, x, y, colour);
  POINT at;
  uint32_t *pixel = PixelAt(*dc, x, y, &at);
  if (!pixel) return true;  // clipped away
  *pixel = ResolvePixel(*dc, colour);
  dc->surface->NoteDrawn(pixman_box32_t{at.x, at.y, at.x + 1, at.y + 1});
  return true;
}
}  // namespace platform
