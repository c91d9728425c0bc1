// Device-independent bitmaps in and out of bitmaps and onto contexts:
// GetDIBits, SetDIBits and StretchDIBits. Headers are read by
// ReadDibFormat before any pixel; the rows must all lie in the bytes given.
#include <climits>
#include <cstring>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform::gdi_detail {
void StoreDibLines(Surface &surface, const DibFormat &format, const uint8_t *bits, int first, int count) {
  const int width = std::min(format.width, surface.width);
  int top = INT_MAX, bottom = INT_MIN;
  for (int i = 0; i < count; ++i) {
    const int y = format.RowOfLine(first + i);
    // Skips rather than stops: in a bottom-up image taller than the surface, the first lines are
    // the ones that fall below it and later lines still land on it.
    if (y >= surface.height) continue;
    uint32_t *row = surface.Row(y);
    DecodeDibRow(format, bits + size_t(i) * format.rowBytes, 0, width, row);
    if (surface.depth == 1)
      for (int x = 0; x < width; ++x) row[x] = MonoOf(row[x]);
    top = std::min(top, y);
    bottom = std::max(bottom, y + 1);
  }
  // If no row was stored, top is still INT_MAX and bottom INT_MIN, and nothing is noted as drawn.
  if (top < bottom) surface.NoteDrawn(pixman_box32_t{0, top, width, bottom});
}
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

namespace {
// The scan lines of [start, start + lines) that the image has.
int LinesIn(const DibFormat &format, uint32_t start, uint32_t lines) {
  // This test keeps the subtraction below from wrapping. With a height of 10, start 8 and 5 lines
  // asked for, 2 remain.
  if (start >= uint32_t(format.height)) return 0;
  return int(std::min<uint64_t>(lines, uint64_t(format.height) - start));
}

bool RowsFit(const DibFormat &format, int lines, size_t bitsSize) {
  // Dividing avoids the overflow that lines * rowBytes could have. With rows of 12 bytes, 35 bytes
  // hold 2 whole rows, so 3 lines are refused.
  return bitsSize / format.rowBytes >= size_t(lines);
}

// The colour table GetDIBits writes: black and white at 1 bit, else the
// selected palette's first entries, black past its end.
void FillOutputTable(const Dc &dc, DibFormat *format) {
  // Deeper formats have no table to look pixels up in; WriteTable writes zeros for any entries
  // they declare.
  if (format->bitCount > 8) return;
  if (format->bitCount == 1) {
    format->table[0] = 0;
    format->table[1] = 0xFFFFFF;
    return;
  }
  const Palette *palette = Find<Palette>(dc.state.palette);
  if (!palette) palette = Find<Palette>(GetStockObject(DEFAULT_PALETTE));
  for (int i = 0; i < format->colours && size_t(i) < palette->entries.size(); ++i) {
    const PALETTEENTRY &e = palette->entries[size_t(i)];
    // Table entries are pixels of the form 0xRRGGBB, while a PALETTEENTRY keeps its channels
    // apart.
    format->table[i] = uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
  }
}

void WriteTable(const DibFormat &format, uint8_t *block) {
  // Core headers are followed by three-byte entries, the later headers by four-byte ones whose
  // last byte is reserved and set to 0.
  const size_t entryBytes = format.coreTable ? 3 : 4;
  for (int i = 0; i < format.colours; ++i) {
    uint8_t *e = block + format.tableOffset + size_t(i) * entryBytes;
    const uint32_t p = format.bitCount <= 8 ? format.table[i] : 0;
    // The bytes go out blue, green, red: 0x112233 is stored as 33 22 11.
    e[0] = uint8_t(p), e[1] = uint8_t(p >> 8), e[2] = uint8_t(p >> 16);
    if (entryBytes == 4) e[3] = 0;
  }
}

// The rows of an image as a blit reads them, one decoded row at a time.
class DibSource : public BlitSource {
 public:
  // The format is held by reference and the bits by pointer, so both must outlive the source.
  DibSource(const DibFormat &format, const uint8_t *bits) : format_(format), bits_(bits), row_(size_t(format.width)) {}
  int Width() const override { return format_.width; }
  int Height() const override { return format_.height; }
  const uint32_t *Row(int y) override {
    // Blit asks for the same row repeatedly when it stretches upwards or goes through several clip
    // boxes side by side; the row decoded last is kept for that. The returned pointer holds its
    // pixels only until another row is asked for. There is no range check here: Blit keeps y
    // within Height().
    if (y != decoded_) {
      const int line = format_.topDown ? y : format_.height - 1 - y;
      DecodeDibRow(format_, bits_ + size_t(line) * format_.rowBytes, 0, format_.width, row_.data());
      decoded_ = y;
    }
    return row_.data();
  }

 private:
  const DibFormat &format_;
  const uint8_t *bits_;
  std::vector<uint32_t> row_;
  // No row has the number -1, so the first call always decodes.
  int decoded_ = -1;
};
}  // namespace

int GetDIBits(HDC handle, HBITMAP bitmapHandle, uint32_t start, uint32_t lines, void *bits, size_t bitsSize,
              BITMAPINFO *info, size_t infoSize, uint32_t usage) {
  const Dc *dc = FindDc(handle);
  Bitmap *bitmap = Find<Bitmap>(bitmapHandle);
  DibFormat format;
  if (!dc || !bitmap || usage != DIB_RGB_COLORS || !ReadDibFormat(info, infoSize, false, &format)) return 0;
  const int count = LinesIn(format, start, lines);
  // Checked before the table is written, so a buffer too small for the lines fails without the
  // caller's table being changed.
  if (bits && !RowsFit(format, count, bitsSize)) return 0;
  FillOutputTable(*dc, &format);
  auto *block = reinterpret_cast<uint8_t *>(info);
  WriteTable(format, block);
  // A core header has no biSizeImage field. The size covers the whole image, even if fewer lines
  // were asked for.
  if (!format.coreTable) {
    const uint32_t imageSize = uint32_t(format.rowBytes * size_t(format.height));
    std::memcpy(block + offsetof(BITMAPINFOHEADER, biSizeImage), &imageSize, sizeof imageSize);
  }
  // With null bits the call only fills in the header and table and tells how many lines it would
  // give.
  if (!bits) return count;
  Surface &surface = *bitmap->surface;
  TakeMonoWrites(surface);
  std::vector<uint32_t> row(size_t(format.width));
  const int width = std::min(format.width, surface.width);
  for (int i = 0; i < count; ++i) {
    const int y = format.RowOfLine(int(start) + i);
    // Clearing the row for each line makes columns and rows past the bitmap's edges come out as 0
    // instead of the previous line's pixels.
    std::fill(row.begin(), row.end(), 0);
    if (y < surface.height) std::copy_n(surface.Row(y), width, row.begin());
    EncodeDibRow(format, row.data(), format.width, static_cast<uint8_t *>(bits) + size_t(i) * format.rowBytes);
  }
  return count;
}

int SetDIBits(HDC, HBITMAP bitmapHandle, uint32_t start, uint32_t lines, const void *bits, size_t bitsSize,
              const BITMAPINFO *info, size_t infoSize, uint32_t usage) {
  Bitmap *bitmap = Find<Bitmap>(bitmapHandle);
  DibFormat format;
  if (!bitmap || !bits || usage != DIB_RGB_COLORS || !ReadDibFormat(info, infoSize, true, &format)) return 0;
  const int count = LinesIn(format, start, lines);
  // Only the lines being set have to be in the buffer, not the whole image.
  if (!RowsFit(format, count, bitsSize)) return 0;
  TakeMonoWrites(*bitmap->surface);
  StoreDibLines(*bitmap->surface, format, static_cast<const uint8_t *>(bits), int(start), count);
  return count;
}

int StretchDIBits(HDC handle, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void *bits, size_t bitsSize, const BITMAPINFO *info, size_t infoSize,
                  uint32_t usage, uint32_t rop) {
  Dc *dc = FindDc(handle);
  DibFormat format;
  // Negative extents are refused, and the 64-bit sums ensure that the corners computed further
  // down fit an int.
  if (!dc || usage != DIB_RGB_COLORS || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0 ||
      int64_t(sourceX) + sourceWidth > INT_MAX || int64_t(sourceY) + sourceHeight > INT_MAX ||
      int64_t(x) + width > INT_MAX || int64_t(y) + height > INT_MAX)
    return 0;
  // Comes before the image is looked at, so a code that reads no source works with null bits and
  // header.
  if (!RopReadsSource(rop)) return PatBlt(handle, x, y, width, height, rop) ? sourceHeight : 0;
  // The whole image must be present even if a small part is drawn, because DibSource finds rows by
  // their place in the full image.
  if (!bits || !ReadDibFormat(info, infoSize, true, &format) || !RowsFit(format, format.height, bitsSize)) return 0;
  const POINT a = ToDevice(*dc, POINT{x, y}), b = ToDevice(*dc, POINT{x + width, y + height});
  if (b.x < a.x || b.y < a.y) return 0;
  if (dc->recorder) {
    DibRecord record{x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight};
    // The record borrows the caller's header and bits and points to the local format, so these
    // pointers hold only for the length of the RecordStretchDIBits call. Position and extents are
    // logical; the bounds are in device coordinates.
    record.info = info;
    record.bits = bits;
    record.format = &format;
    record.rop = rop;
    record.bounds = PixelBounds(RECT{a.x, a.y, b.x, b.y}, 0);
    return RecordStretchDIBits(*dc, record) ? sourceHeight : 0;
  }
  if (!dc->surface) return sourceHeight;
  TakeMonoWrites(*dc->surface);
  DibSource source(format, static_cast<const uint8_t *>(bits));
  Conversion conversion;
  // On a mono surface each pixel goes through MonoOf by itself. ConversionFor instead compares
  // with the source context's background colour, and an image has no such context.
  if (dc->surface->depth == 1) conversion.kind = SourceConversion::kNearestMono;
  const BlitRects rects{RECT{a.x, a.y, b.x, b.y},
                        RECT{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight}};
  // The destination rect is passed without the context's origin, which Blit adds.
  Blit(*dc, rects, source, conversion, rop, nullptr);
  return sourceHeight;
}
}  // namespace platform
