// The blit records of a recording. A blit from a context carries the
// source's pixels as a 32-bit bottom-up DIB of the part of the source rect
// inside the source's bitmap, converted as the blit converts them on their
// way (a one-bit source in the recording context's text and background
// colours); the record's source origin (and, stretched, extent) place the
// whole source rect about that DIB, so that playing it reads the same
// pixels and leaves alone the same ones. A mask blit's mask comes as a
// one-bit DIB of the part of it the blit reads.
#include <climits>

#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
namespace record_blit {
namespace {
RECT BlitMeet(const RECT &a, const RECT &b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool BlitEmpty(const RECT &r) { return r.left >= r.right || r.top >= r.bottom; }
RECT BlitExtent(int x, int y, int width, int height) {
  return {x, y, int32_t(std::min<int64_t>(int64_t(x) + width, INT32_MAX)),
          int32_t(std::min<int64_t>(int64_t(y) + height, INT32_MAX))};
}

uint64_t PixelBytes(const RECT &part) {
  return uint64_t(part.right - part.left) * uint64_t(part.bottom - part.top) * 4;
}

// Rows of the part of the surface, bottom row first, bytes B, G, R and the
// pixel's fourth byte (`alpha`) or 0.
void PutPixels(FieldWriter &out, Surface &surface, const RECT &part, const Conversion &conversion, bool alpha) {
  std::vector<uint32_t> row(size_t(part.right - part.left));
  for (int y = part.bottom - 1; y >= part.top; --y) {
    std::copy_n(surface.Row(y) + part.left, row.size(), row.begin());
    ConvertPixels(conversion, row.data(), int(row.size()));
    for (uint32_t p : row) out.U32(alpha ? p : p & 0xFFFFFF);
  }
}

size_t MaskRowBytes(const RECT &part) { return size_t(part.right - part.left + 31) / 32 * 4; }

// The one-bit rows of the part of a mask, bottom row first: 1 for white.
void PutMaskRows(FieldWriter &out, Surface &mask, const RECT &part) {
  std::vector<uint8_t> row(MaskRowBytes(part));
  for (int y = part.bottom - 1; y >= part.top; --y) {
    std::fill(row.begin(), row.end(), 0);
    const uint32_t *pixels = mask.Row(y);
    for (int x = part.left; x < part.right; ++x)
      if (pixels[x] & 0xFFFFFF) row[size_t(x - part.left) / 8] |= uint8_t(0x80 >> ((x - part.left) % 8));
    out.Bytes(row.data(), row.size());
  }
}

}  // namespace
}  // namespace record_blit

using namespace record_blit;

void PutInfoHeader(FieldWriter &out, int width, int height, int bitCount, uint64_t imageBytes) {
  out.U32(kInfoHeaderSize).S32(width).S32(height).U16(1).U16(uint16_t(bitCount)).U32(BI_RGB);
  out.U32(uint32_t(imageBytes)).U32(0).U32(0).U32(0).U32(0);
}

// BITBLT, STRETCHBLT, MASKBLT: bounds, the destination rect, the raster
// operation, the source's origin, transform, background colour, colour use
// and DIB; STRETCHBLT the source's extent; MASKBLT the mask's origin,
// colour use and DIB.
bool RecordBlit(Dc &dc, const BlitRecord &blit) {
  Surface &from = *blit.source->surface;
  TakeMonoWrites(from);
  const RECT &s = blit.sourceRect;
  const RECT inside = BlitMeet(s, RECT{0, 0, from.width, from.height});
  if (BlitEmpty(inside)) return true;  // nothing of the source is read: nothing is drawn
  const bool stretched = s.right - s.left != blit.width || s.bottom - s.top != blit.height;
  Surface *mask = nullptr;
  RECT maskPart{};
  if (blit.mask) {
    // The record has no source extent to give a stretched mask blit.
    if (stretched) return false;
    mask = Find<Bitmap>(blit.mask)->surface.get();
    maskPart = BlitMeet(BlitExtent(blit.maskAt.x, blit.maskAt.y, blit.width, blit.height),
                        RECT{0, 0, mask->width, mask->height});
    if (BlitEmpty(maskPart)) return true;  // no source pixel has its mask bit: nothing is drawn
  }
  const EnhRecordType type = mask ? EMR_MASKBLT : stretched ? EMR_STRETCHBLT : EMR_BITBLT;
  const uint64_t fixed = mask ? 128 : stretched ? 108 : 100;
  const uint64_t sourceBits = PixelBytes(inside);
  const uint64_t maskInfo = kInfoHeaderSize + 8;
  const uint64_t maskBits = mask ? uint64_t(MaskRowBytes(maskPart)) * uint64_t(maskPart.bottom - maskPart.top) : 0;
  const uint64_t size = fixed + kInfoHeaderSize + sourceBits + (mask ? maskInfo + maskBits : 0);
  const RECT bounds = PixelBounds(ToDeviceRect(dc, BlitExtent(blit.x, blit.y, blit.width, blit.height)), 0);

  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  if (!r.Fits(size)) return false;
  FieldWriter out(r.Add(type, size_t(size)) + 8);
  out.Rect(bounds).S32(blit.x).S32(blit.y).S32(blit.width).S32(blit.height).U32(blit.rop);
  out.S32(s.left - inside.left).S32(s.top - inside.top);
  PutIdentityTransform(out);
  out.U32(blit.source->state.bkColor).U32(DIB_RGB_COLORS);
  out.U32(uint32_t(fixed)).U32(kInfoHeaderSize).U32(uint32_t(fixed + kInfoHeaderSize)).U32(uint32_t(sourceBits));
  if (stretched) out.S32(s.right - s.left).S32(s.bottom - s.top);
  if (mask) {
    const uint64_t maskAt = fixed + kInfoHeaderSize + sourceBits;
    out.S32(blit.maskAt.x - maskPart.left).S32(blit.maskAt.y - maskPart.top).U32(DIB_RGB_COLORS);
    out.U32(uint32_t(maskAt)).U32(uint32_t(maskInfo)).U32(uint32_t(maskAt + maskInfo)).U32(uint32_t(maskBits));
  }
  PutInfoHeader(out, inside.right - inside.left, inside.bottom - inside.top, 32, sourceBits);
  const Conversion conversion = ConversionFor(dc, from.depth, ResolvePixel(*blit.source, blit.source->state.bkColor));
  PutPixels(out, from, inside, conversion, false);
  if (mask) {
    PutInfoHeader(out, maskPart.right - maskPart.left, maskPart.bottom - maskPart.top, 1, maskBits);
    out.U32(0x000000).U32(0xFFFFFF);
    PutMaskRows(out, *mask, maskPart);
  }
  r.Touch(bounds);
  return true;
}

// ALPHABLEND: bounds, the destination rect, the blend function, the
// source's origin, transform, background colour, colour use, DIB (the
// pixels' fourth byte kept: their alpha) and extent.
bool RecordAlphaBlend(Dc &dc, int x, int y, int width, int height, const Dc &source, const RECT &sourceRect,
                      BLENDFUNCTION blend) {
  if (BlitEmpty(sourceRect)) return true;  // nothing of the source is read
  Surface &from = *source.surface;
  TakeMonoWrites(from);
  const uint64_t fixed = 108, bits = PixelBytes(sourceRect);
  const uint64_t size = fixed + kInfoHeaderSize + bits;
  const RECT bounds = PixelBounds(ToDeviceRect(dc, BlitExtent(x, y, width, height)), 0);
  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  if (!r.Fits(size)) return false;
  FieldWriter out(r.Add(EMR_ALPHABLEND, size_t(size)) + 8);
  out.Rect(bounds).S32(x).S32(y).S32(width).S32(height);
  out.U8(blend.BlendOp).U8(blend.BlendFlags).U8(blend.SourceConstantAlpha).U8(blend.AlphaFormat);
  out.S32(0).S32(0);
  PutIdentityTransform(out);
  out.U32(source.state.bkColor).U32(DIB_RGB_COLORS);
  out.U32(uint32_t(fixed)).U32(kInfoHeaderSize).U32(uint32_t(fixed + kInfoHeaderSize)).U32(uint32_t(bits));
  out.S32(sourceRect.right - sourceRect.left).S32(sourceRect.bottom - sourceRect.top);
  PutInfoHeader(out, sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top, 32, bits);
  PutPixels(out, from, sourceRect, Conversion{}, true);
  r.Touch(bounds);
  return true;
}

// STRETCHDIBITS: bounds, the destination's origin, the source rect (its
// rows counted as the image's own are: from the bottom row of a bottom-up
// image), the header block's and rows' places and sizes, colour use,
// raster operation, the destination's extent; then the header block and
// the rows as given.
bool RecordStretchDIBits(Dc &dc, const DibRecord &dib) {
  const DibFormat &f = *dib.format;
  const int64_t sourceY = f.topDown ? dib.sourceY : int64_t(f.height) - dib.sourceY - dib.sourceHeight;
  if (sourceY < INT32_MIN || sourceY > INT32_MAX) return false;
  const uint64_t info = f.tableOffset + uint64_t(f.colours) * (f.coreTable ? 3 : 4);
  const uint64_t bits = uint64_t(f.rowBytes) * uint64_t(f.height);
  const uint64_t fixed = 80, bitsAt = fixed + Padded4(size_t(info));
  const uint64_t size = bitsAt + Padded4(size_t(bits));
  MetaRecorder &r = *dc.recorder;
  auto hold = r.Hold();
  if (!r.Fits(size)) return false;
  uint8_t *record = r.Add(EMR_STRETCHDIBITS, size_t(size));
  FieldWriter out(record + 8);
  out.Rect(dib.bounds).S32(dib.x).S32(dib.y).S32(dib.sourceX).S32(int32_t(sourceY));
  out.S32(dib.sourceWidth).S32(dib.sourceHeight);
  out.U32(uint32_t(fixed)).U32(uint32_t(info)).U32(uint32_t(bitsAt)).U32(uint32_t(bits));
  out.U32(DIB_RGB_COLORS).U32(dib.rop).S32(dib.width).S32(dib.height);
  out.Bytes(dib.info, size_t(info));
  FieldWriter(record + bitsAt).Bytes(dib.bits, size_t(bits));
  r.Touch(dib.bounds);
  return true;
}
}  // namespace platform::gdi_detail
