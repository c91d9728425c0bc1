// Blits of the metafile: rectangles painted with the brush, and bitmaps
// the records carry as device-independent bitmaps, drawn with
// StretchDIBits (or through a bitmap made from them), so that every header
// and row count meets the checks of the bitmap calls.
//
// A record's source transform may scale and translate; the destination
// goes through the player's mapping. The target draws no mirrored blits:
// a rectangle mirrored by the mapping or by negative extents is drawn the
// right way round.
#include <cmath>
#include <cstring>

#include "platform/gdi/metafile/metafile_player.h"

namespace platform::gdi_detail::emf_play {
namespace blit_records {
// A source rect through the record's transform: all zeros (no source
// context) is taken as the identity. False when the transform rotates or
// the rect passes the shape limit.
bool SourceRect(const Xform &xform, int32_t x, int32_t y, int32_t width, int32_t height, RECT *out) {
  Scaling s;
  const bool none =
      xform.m11 == 0 && xform.m12 == 0 && xform.m21 == 0 && xform.m22 == 0 && xform.dx == 0 && xform.dy == 0;
  if (!none && !ScalingOf(xform, &s)) return false;
  const DPoint a = s.Apply(DPoint{double(x), double(y)});
  const DPoint b = s.Apply(DPoint{double(x) + width, double(y) + height});
  const auto rounded = [](double v) { return int32_t(std::round(std::clamp(v, -kCoordinateReach, kCoordinateReach))); };
  const int32_t x0 = rounded(a.x), y0 = rounded(a.y), x1 = rounded(b.x), y1 = rounded(b.y);
  *out = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  return FitsShapeLimit(*out);
}

const BITMAPINFO *InfoOf(const RecordDib &dib) { return reinterpret_cast<const BITMAPINFO *>(dib.info); }

bool Empty(const RECT &r) { return r.left == r.right || r.top == r.bottom; }

// Draws the source rect of the image (or, for codes that read no source,
// the brush) into the destination rect, both normalised.
bool Draw(HDC dc, const RECT &d, const RECT &s, const RecordDib &dib, uint32_t rop) {
  if (Empty(d) || Empty(s)) return true;
  if (!dib.Present()) return !RopReadsSource(rop) && PatBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, rop);
  return StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left,
                       s.bottom - s.top, dib.bits, dib.bitsSize, InfoOf(dib), dib.infoSize, DIB_RGB_COLORS, rop) != 0;
}

// A context holding a 32-bit bitmap of the image, for AlphaBlend: a
// section holding the rows as they are (their fourth bytes the alpha), or
// for 16 and 24 bits an opaque copy.
class ImageContext {
 public:
  ImageContext() : dc_(CreateCompatibleDC(0)) {}
  ~ImageContext() {
    if (previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  ImageContext(const ImageContext &) = delete;
  ImageContext &operator=(const ImageContext &) = delete;
  bool Load(const RecordDib &dib, bool alpha) {
    DibFormat f;
    if (!dc_ || !ReadDibFormat(dib.info, dib.infoSize, false, &f) || dib.bitsSize / f.rowBytes < size_t(f.height))
      return false;
    if (f.bitCount == 32) {
      void *memory = nullptr;
      bitmap_ = CreateDIBSection(dc_, InfoOf(dib), dib.infoSize, DIB_RGB_COLORS, &memory);
      if (!bitmap_) return false;
      std::memcpy(memory, dib.bits, f.rowBytes * size_t(f.height));
    } else {
      if (alpha || f.bitCount < 16) return false;
      bitmap_ = CreateBitmap(f.width, f.height, 1, 32, nullptr);
      if (!bitmap_ || !SetDIBits(dc_, bitmap_, 0, uint32_t(f.height), dib.bits, dib.bitsSize, InfoOf(dib), dib.infoSize,
                                 DIB_RGB_COLORS))
        return false;
    }
    previous_ = SelectObject(dc_, bitmap_);
    return previous_ != 0;
  }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_ = 0;
  HGDIOBJ previous_ = 0;
};
}  // namespace blit_records

bool Player::DestinationRect(int32_t x, int32_t y, int32_t width, int32_t height, RECT *out) const {
  const POINT corners[2] = {TargetOf(DPoint{double(x), double(y)}),
                            TargetOf(DPoint{double(x) + width, double(y) + height})};
  *out = {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
          std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  return PointsWithin(corners, 2);
}

// EMR_BITBLT and EMR_STRETCHBLT: with or without a source image.
bool Player::BitBltRecord(Record &r) {
  const bool stretch = r.Type() == EMR_STRETCHBLT;
  const int32_t width = r.S32(32), height = r.S32(36);
  const uint32_t rop = r.U32(40);
  RecordDib dib;
  RECT d, s{0, 0, 1, 1};
  if (!ReadRecordDib(r, 84, &dib) || !DestinationRect(r.S32(24), r.S32(28), width, height, &d)) return false;
  if (dib.Present()) {
    if (r.U32(80) != DIB_RGB_COLORS) return false;
    if (!blit_records::SourceRect(ReadXform(r, 52), r.S32(44), r.S32(48), stretch ? r.S32(100) : width,
                                  stretch ? r.S32(104) : height, &s))
      return false;
  }
  return blit_records::Draw(dc_, d, s, dib, rop);
}

// EMR_MASKBLT: where the mask's pixel is white the first raster operation,
// where it is black the second; destination pixels whose mask pixel lies
// outside the mask are left. Each operation is drawn through the target's
// clip narrowed to its part of the mask.
bool Player::MaskBltRecord(Record &r) {
  const int32_t x = r.S32(24), y = r.S32(28), width = r.S32(32), height = r.S32(36);
  const uint32_t rop4 = r.U32(40);
  const uint32_t fore = rop4 & 0x00FFFFFF, back = (rop4 >> 8) & 0x00FF0000;
  RecordDib source, mask;
  RECT d, s{0, 0, 1, 1};
  if (!ReadRecordDib(r, 84, &source) || !ReadRecordDib(r, 112, &mask) || !DestinationRect(x, y, width, height, &d))
    return false;
  if (source.Present() && (r.U32(80) != DIB_RGB_COLORS ||
                           !blit_records::SourceRect(ReadXform(r, 52), r.S32(44), r.S32(48), width, height, &s)))
    return false;
  if (!mask.Present()) return blit_records::Draw(dc_, d, s, source, fore);
  DibFormat f;
  if (r.U32(108) != DIB_RGB_COLORS || !ReadDibFormat(mask.info, mask.infoSize, true, &f) || f.bitCount != 1 ||
      mask.bitsSize / f.rowBytes < size_t(f.height))
    return false;
  if (width <= 0 || height <= 0) return true;

  // The parts of the mask, pixel (i, j) of the blit reading mask pixel
  // (xMask + i, yMask + j), each run mapped onto the target's device.
  const int64_t maskX = r.S32(100), maskY = r.S32(104);
  const int64_t firstColumn = std::max<int64_t>(0, -maskX), lastColumn = std::min<int64_t>(width, f.width - maskX);
  const int64_t firstRow = std::max<int64_t>(0, -maskY), lastRow = std::min<int64_t>(height, f.height - maskY);
  SpanSet parts[2];
  const auto addRun = [&](int bit, int64_t i0, int64_t i1, int64_t j) {
    const POINT a = TargetOf(DPoint{double(x + i0), double(y + j)});
    const POINT b = TargetOf(DPoint{double(x + i1), double(y + j + 1)});
    const RECT device = ToDeviceRect(target_, RECT{a.x, a.y, b.x, b.y});
    parts[bit].AddRect(device.left, device.top, device.right, device.bottom);
  };
  uint32_t pixels[256];
  for (int64_t j = firstRow; j < lastRow; ++j) {
    const int64_t seen = maskY + j;
    const uint8_t *line = mask.bits + size_t(f.topDown ? seen : f.height - 1 - seen) * f.rowBytes;
    int runBit = -1;
    int64_t runStart = firstColumn;
    for (int64_t i = firstColumn; i < lastColumn; i += 256) {
      const int count = int(std::min<int64_t>(256, lastColumn - i));
      DecodeDibRow(f, line, int(maskX + i), count, pixels);
      for (int k = 0; k < count; ++k) {
        const int bit = MonoOf(pixels[k]) ? 1 : 0;
        if (bit == runBit) continue;
        if (runBit >= 0) addRun(runBit, runStart, i + k, j);
        runBit = bit;
        runStart = i + k;
      }
    }
    if (runBit >= 0) addRun(runBit, runStart, lastColumn, j);
  }
  // The clip goes through SetClip, so that a recording target records it.
  const bool hadClip = target_.state.hasClip;
  const Region clip = target_.state.clip;
  bool drawn = true;
  for (int bit = 1; bit >= 0 && drawn; --bit) {
    Region part = parts[bit].Take();
    if (part.Empty()) continue;
    if (hadClip) part.Intersect(clip);
    drawn = SetClip(target_, &part) && blit_records::Draw(dc_, d, s, source, bit ? fore : back);
  }
  return SetClip(target_, hadClip ? &clip : nullptr) && drawn;
}

bool Player::AlphaBlendRecord(Record &r) {
  const uint32_t packed = r.U32(40);
  const BLENDFUNCTION blend{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24)};
  RecordDib dib;
  RECT d, s;
  if (!ReadRecordDib(r, 84, &dib) || !dib.Present() || r.U32(80) != DIB_RGB_COLORS ||
      !DestinationRect(r.S32(24), r.S32(28), r.S32(32), r.S32(36), &d) ||
      !blit_records::SourceRect(ReadXform(r, 52), r.S32(44), r.S32(48), r.S32(100), r.S32(104), &s))
    return false;
  blit_records::ImageContext image;
  if (!image.Load(dib, blend.AlphaFormat & AC_SRC_ALPHA)) return false;
  return AlphaBlend(dc_, d.left, d.top, d.right - d.left, d.bottom - d.top, image.dc(), s.left, s.top, s.right - s.left,
                    s.bottom - s.top, blend);
}

// EMR_STRETCHDIBITS: the source rect counts its rows as the image's own
// coordinates do, from the bottom row of a bottom-up image.
bool Player::StretchDibRecord(Record &r) {
  const int32_t sourceX = r.S32(32), sourceY = r.S32(36), sourceWidth = r.S32(40), sourceHeight = r.S32(44);
  const uint32_t rop = r.U32(68);
  RecordDib dib;
  RECT d, s{0, 0, 1, 1};
  if (!ReadRecordDib(r, 48, &dib) || !DestinationRect(r.S32(24), r.S32(28), r.S32(72), r.S32(76), &d)) return false;
  if (dib.Present()) {
    DibFormat f;
    if (r.U32(64) != DIB_RGB_COLORS || !ReadDibFormat(dib.info, dib.infoSize, false, &f)) return false;
    const int64_t top = f.topDown ? sourceY : int64_t(f.height) - sourceY - sourceHeight;
    if (top < INT32_MIN || top > INT32_MAX ||
        !blit_records::SourceRect(Xform{}, sourceX, int32_t(top), sourceWidth, sourceHeight, &s))
      return false;
  }
  return blit_records::Draw(dc_, d, s, dib, rop);
}

// EMR_SETDIBITSTODEVICE: the record holds scan lines [start, start +
// lines) of the image (counted from the bottom of a bottom-up one, from
// the top of a top-down one); the source rect's lines among them are drawn
// at their place in the destination, one image pixel a record unit.
bool Player::DibToDeviceRecord(Record &r) {
  const int64_t x = r.S32(24), y = r.S32(28), sourceX = r.S32(32), sourceY = r.S32(36);
  const int64_t width = r.S32(40), height = r.S32(44);
  const int64_t start = r.U32(68), lines = r.U32(72);
  RecordDib dib;
  DibFormat f;
  if (!ReadRecordDib(r, 48, &dib) || !dib.Present() || r.U32(64) != DIB_RGB_COLORS ||
      !ReadDibFormat(dib.info, dib.infoSize, false, &f) || width < 0 || height < 0)
    return false;
  const int64_t held = std::min<int64_t>(lines, std::max<int64_t>(0, f.height - start));
  if (dib.bitsSize / f.rowBytes < uint64_t(held)) return false;
  const int64_t low = std::max(sourceY, start), high = std::min(sourceY + height, start + held);
  if (low >= high || width == 0) return true;
  // Offsets of the visible lines in the destination and in the lines held,
  // both counted from the top.
  const int64_t intoDestination = f.topDown ? low - sourceY : sourceY + height - high;
  const int64_t intoHeld = f.topDown ? low - start : start + held - high;
  // A header for the lines held alone.
  std::vector<uint8_t> header(dib.info, dib.info + dib.infoSize);
  if (f.coreTable) {
    const uint16_t count = uint16_t(held);
    std::memcpy(header.data() + 6, &count, 2);
  } else {
    const int32_t count = f.topDown ? -int32_t(held) : int32_t(held);
    const uint32_t noSize = 0;
    std::memcpy(header.data() + 8, &count, 4);
    std::memcpy(header.data() + 20, &noSize, 4);
  }
  const int64_t destinationY = y + intoDestination;
  if (destinationY > INT32_MAX || x + width > INT32_MAX || sourceX > INT32_MAX) return false;
  RECT d, s;
  if (!DestinationRect(int32_t(x), int32_t(destinationY), int32_t(width), int32_t(high - low), &d) ||
      !blit_records::SourceRect(Xform{}, int32_t(sourceX), int32_t(intoHeld), int32_t(width), int32_t(high - low), &s))
    return false;
  const RecordDib band{header.data(), dib.infoSize, dib.bits, dib.bitsSize};
  return blit_records::Draw(dc_, d, s, band, SRCCOPY);
}

bool Player::BlitRecord(Record &r) {
  switch (r.Type()) {
    case EMR_BITBLT:
    case EMR_STRETCHBLT: return BitBltRecord(r);
    case EMR_MASKBLT: return MaskBltRecord(r);
    case EMR_ALPHABLEND: return AlphaBlendRecord(r);
    case EMR_STRETCHDIBITS: return StretchDibRecord(r);
    case EMR_SETDIBITSTODEVICE: return DibToDeviceRecord(r);
    default: return false;
  }
}
}  // namespace platform::gdi_detail::emf_play
