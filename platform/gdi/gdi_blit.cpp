// BitBlt, StretchBlt and MaskBlt: their rects taken to device coordinates
// on both contexts, the source's depth decides the conversion, and the
// blit goes the one road of gdi_blit_core.cpp. Codes that read no source
// are PatBlt's.
#include <climits>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
// When a blit reads and writes the same surface, the part of the source that lies on it is copied
// first and the caller's rect moves into the copy's coordinates. On a surface 100 wide, a source
// from 90 to 110 gives a copy of 10 columns and a rect from 0 to 20. The extents stay the same, so
// the stretch ratio does too, and the columns past the edge are still cut off by Blit.
SurfaceSource::SurfaceSource(Surface &surface, const Surface &destination, RECT *source) : read_(&surface) {
  if (&surface != &destination) return;
  const RECT inside{std::max(source->left, 0), std::max(source->top, 0), std::min(source->right, surface.width),
                    std::min(source->bottom, surface.height)};
  if (inside.left >= inside.right || inside.top >= inside.bottom) return;  // nothing of it is read
  copy_ = Surface::Make(inside.right - inside.left, inside.bottom - inside.top, surface.depth);
  if (!copy_) {
    // A null read_ marks the failed copy; BlitBetween tests AsSurface before it draws.
    read_ = nullptr;
    return;
  }
  for (int y = inside.top; y < inside.bottom; ++y)
    std::copy_n(surface.Row(y) + inside.left, copy_->width, copy_->Row(y - inside.top));
  *source = {source->left - inside.left, source->top - inside.top, source->right - inside.left,
             source->bottom - inside.top};
  read_ = copy_.get();
}
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

namespace {
// The device rect of a logical one, on the context's surface; false for
// negative extents, extents past the coordinates, or a mapping that mirrors.
bool SurfaceRect(const Dc &dc, int x, int y, int width, int height, RECT *out) {
  // The sums are taken in 64 bits, so that x + width and y + height below cannot overflow an int.
  if (width < 0 || height < 0 || int64_t(x) + width > INT_MAX || int64_t(y) + height > INT_MAX) return false;
  const POINT a = ToDevice(dc, POINT{x, y}), b = ToDevice(dc, POINT{x + width, y + height});
  // Equal corners pass: an empty rect counts as success, and Blit then returns without drawing.
  if (b.x < a.x || b.y < a.y) return false;
  *out = {a.x + dc.origin.x, a.y + dc.origin.y, b.x + dc.origin.x, b.y + dc.origin.y};
  return true;
}

struct MaskArgs {
  HBITMAP bitmap;
  int x, y;
  // The operation where the mask bit is 0, with its code in bits 16 to 23 as in an ordinary rop.
  uint32_t backRop;
};

bool BlitBetween(HDC handle, int x, int y, int width, int height, HDC sourceHandle, int sourceX, int sourceY,
                 int sourceWidth, int sourceHeight, uint32_t rop, const MaskArgs *maskArgs) {
  Dc *dc = FindDc(handle);
  if (!dc) return false;
  // Without a mask such a code never looks the source context up, so its handle may be 0. With a
  // mask the source is required whatever the codes are.
  if (!maskArgs && !RopReadsSource(rop)) return PatBlt(handle, x, y, width, height, rop);
  Dc *sourceDc = FindDc(sourceHandle);
  RECT d, s;
  if (!sourceDc || !sourceDc->surface || !SurfaceRect(*dc, x, y, width, height, &d) ||
      !SurfaceRect(*sourceDc, sourceX, sourceY, sourceWidth, sourceHeight, &s))
    return false;
  BlitMask mask;
  if (maskArgs && maskArgs->bitmap) {
    Bitmap *bitmap = Find<Bitmap>(maskArgs->bitmap);
    if (!bitmap || bitmap->surface->depth != 1) return false;
    TakeMonoWrites(*bitmap->surface);
    // The mask's origin is taken in mask pixels and goes through no mapping; it falls on the top
    // left corner of the source rect.
    mask = {bitmap->surface.get(), POINT{maskArgs->x, maskArgs->y}, maskArgs->backRop};
  }
  // Recording comes after the checks of rects and mask, so a refused blit leaves no record. The
  // destination is recorded in logical units, the source as its surface rect.
  if (dc->recorder) {
    BlitRecord record{x, y, width, height, sourceDc, s, rop, 0, POINT{}};
    if (maskArgs) {
      // For a rop4 of 0xAACC0020, MaskBlt passes 0x00CC0020 as rop and 0x00AA0000 as backRop; the
      // shift puts AA back in the top byte.
      record.rop |= maskArgs->backRop << 8;  // the four operands again
      record.mask = maskArgs->bitmap;
      record.maskAt = {maskArgs->x, maskArgs->y};
    }
    return RecordBlit(*dc, record);
  }
  if (!dc->surface) return true;
  TakeMonoWrites(*sourceDc->surface);
  TakeMonoWrites(*dc->surface);
  // Device coordinates of the destination: Blit adds the origin itself.
  d = {d.left - dc->origin.x, d.top - dc->origin.y, d.right - dc->origin.x, d.bottom - dc->origin.y};
  // This may change s, so the rects for Blit are put together only afterwards.
  SurfaceSource source(*sourceDc->surface, *dc->surface, &s);
  if (!source.AsSurface()) return false;
  // The source context's background colour matters when colour goes to mono: pixels equal to it
  // turn white, all others black.
  const Conversion conversion =
      ConversionFor(*dc, sourceDc->surface->depth, ResolvePixel(*sourceDc, sourceDc->state.bkColor));
  Blit(*dc, BlitRects{d, s}, source, conversion, rop, mask.surface ? &mask : nullptr);
  return true;
}
}  // namespace

bool BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, uint32_t rop) {
  // The same logical extents serve both contexts, but each maps them by itself, so the blit still
  // stretches if the two mappings differ in scale.
  return BlitBetween(dc, x, y, width, height, source, sourceX, sourceY, width, height, rop, nullptr);
}

bool StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, uint32_t rop) {
  return BlitBetween(dc, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop, nullptr);
}

bool MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, HBITMAP mask, int maskX,
             int maskY, uint32_t rop4) {
  const uint32_t fore = rop4 & 0x00FFFFFF, back = (rop4 >> 8) & 0x00FF0000;
  // With no mask the background code is dropped and the foreground code applies everywhere.
  if (!mask) return BitBlt(dc, x, y, width, height, source, sourceX, sourceY, fore);
  const MaskArgs args{mask, maskX, maskY, back};
  return BlitBetween(dc, x, y, width, height, source, sourceX, sourceY, width, height, fore, &args);
}

int SetStretchBltMode(HDC handle, int mode) {
  Dc *dc = FindDc(handle);
  // The recorder is asked last, so a bad mode is never recorded and a failed record leaves the
  // state as it was.
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE ||
      (dc->recorder && !RecordValue(*dc, EMR_SETSTRETCHBLTMODE, uint32_t(mode))))
    return 0;
  NoteWork();
  const int previous = dc->state.stretchMode;
  dc->state.stretchMode = mode;
  return previous;
}

int GetStretchBltMode(HDC handle) {
  const Dc *dc = FindDc(handle);
  return dc ? dc->state.stretchMode : 0;
}
}  // namespace platform
