// Host bits: the pixels of a pixmap in the engine's own rows (see
// pixel_rows.cpp), read from and written to the pixmap's GDI bitmap
// through device-independent rows of the pixmap's depth, top row first,
// with the engine's palette selected.
//
// Callers hand in their own buffers with a row length and a byte count:
// both are checked against the rows the rect and depth need before a byte
// is written or read, so that a short buffer is refused rather than
// overrun.
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "draw/images/image_entries.h"
#include "platform/gdi/gdi.h"
#include "platform/metafile.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {
constexpr int32 kMaxTable = 256;

bool IsHostDepth(int32 depth) {
  return depth == 1 || depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// Bytes of one row of host bits.
int32 HostRowBytes(int32 width, int32 depth) {
  switch (depth) {
    case 15:
    case 16: return 2 * width;
    case 24: return 3 * width;
    case 32: return 4 * width;
    default: return (width * depth + 15) / 16 * 2;
  }
}

int32 DibRowBytes(int32 width, int32 depth) { return (width * depth + 31) / 32 * 4; }

// A device-independent header of the depth (top-down rows) with room for
// a full colour table.
struct DibHeader {
  platform::BITMAPINFOHEADER header;
  platform::RGBQUAD colours[kMaxTable];

  DibHeader(int32 width, int32 height, int32 depth) : header{}, colours{} {
    header.biSize = platform::kInfoHeaderSize;
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = uInt16(depth);
    header.biCompression = platform::BI_RGB;
    header.biClrUsed = depth <= 8 ? 1u << depth : 0;
  }
  platform::BITMAPINFO *Info() { return reinterpret_cast<platform::BITMAPINFO *>(this); }
  size_t InfoSize() const { return sizeof header + header.biClrUsed * sizeof(platform::RGBQUAD); }
  // The table as colours 0x00RRGGBB: an RGBQUAD read as a little-endian word.
  const DColor *Table() const { return reinterpret_cast<const DColor *>(colours); }
};
static_assert(sizeof(platform::RGBQUAD) == 4);

// A memory context with the engine's palette selected, given back when it
// goes.
class PaletteDC {
 public:
  PaletteDC() : dc_(platform::CreateCompatibleDC(0)) {
    if (dc_ && gDefaultWinPalette) old_ = platform::SelectPalette(dc_, platform::HPALETTE(gDefaultWinPalette), false);
  }
  ~PaletteDC() {
    if (!dc_) return;
    if (old_) (void)platform::SelectPalette(dc_, old_, false);
    (void)platform::DeleteDC(dc_);
  }
  platform::HDC dc() const { return dc_; }

 private:
  platform::HDC dc_;
  platform::HPALETTE old_ = 0;
};

// The pixmap's bitmap and the rect its pixels cover.
struct PixmapBitmap {
  platform::HBITMAP bitmap = 0;
  int32 depth = 0;
  Rect covered{};
};

// The bitmap of a pixmap entry: false without one.
bool BitmapOf(const ImageEntry *entry, PixmapBitmap *out) {
  platform::BITMAP info{};
  out->bitmap = platform::HBITMAP(entry->words[1]);
  if (!out->bitmap || platform::GetObject(out->bitmap, sizeof info, &info) != int(sizeof info)) return false;
  const Rect &bounds = IPixmapOf(entry)->bounds;
  out->depth = int32(info.bmPlanes) * info.bmBitsPixel;
  out->covered = Rect{bounds.top, bounds.left, int16(bounds.top + info.bmHeight), int16(bounds.left + info.bmWidth)};
  return true;
}

// Reads the whole bitmap at its depth into rows of DibRowBytes and turns
// them into host form: false when the bitmap cannot be read.
bool ReadHostRows(const PixmapBitmap &pixmap, const PaletteDC &dc, uInt8 *rows, size_t size) {
  const int32 width = pixmap.covered.right - pixmap.covered.left, height = pixmap.covered.bottom - pixmap.covered.top;
  DibHeader dib(width, height, pixmap.depth);
  if (platform::GetDIBits(dc.dc(), pixmap.bitmap, 0, uInt32(height), rows, size, dib.Info(), dib.InfoSize(),
                          platform::DIB_RGB_COLORS) != height)
    return false;
  const Rect all{0, 0, int16(height), int16(width)};
  WinBitsToDColorBits(rows, dib.Table(), &all, pixmap.depth, DibRowBytes(width, pixmap.depth));
  return true;
}

// Reads the bitmap into rows for the caller: 0, or 1 after the warning.
MgErr ReadForCaller(const PixmapBitmap &pixmap, const PaletteDC &dc, uInt8 *rows, size_t size) {
  if (ReadHostRows(pixmap, dc, rows, size)) return kErrNone;
  DInternalWarn("GetHostBits: GetDIBits failure!!!");
  return kErrArg;
}

MgErr GetMetafileBits(const ImageEntry *entry, int32 *size, UPtr buffer) {
  if (!size || *size < 0) return kErrArg;
  const auto metafile = platform::HENHMETAFILE(entry->words[0]);
  const uInt32 count = buffer ? platform::GetEnhMetaFileBits(metafile, uInt32(*size), buffer)
                              : platform::GetEnhMetaFileBits(metafile, 0, nullptr);
  *size = int32(count);
  if (count == 0) {
    DInternalWarn("error in GetEnhMetaFileBits: invalid-sized handle");
    return kErrArg;
  }
  return kErrNone;
}

MgErr GetPixmapBits(const ImageEntry *entry, int32 *depth, Rect *rect, int32 *rowBytes, int32 *size, UPtr buffer,
                    DColor *colours) {
  if (!depth || !rect || !rowBytes || !size) return kErrArg;
  const PixmapRecord *record = IPixmapOf(entry);
  const int32 pixmapDepth = record->depth;
  const int32 wanted = *depth ? *depth : pixmapDepth;
  if (!IsHostDepth(wanted)) return kErrArg;
  *depth = wanted;
  if (DEmptyRect(rect)) *rect = record->bounds;
  if (!DRectInRect(rect, &record->bounds)) return kErrArg;
  const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  const int32 least = HostRowBytes(width, wanted);
  if (*rowBytes == 0) *rowBytes = least;
  if (*rowBytes < least) return kErrArg;
  const int64_t needed = int64_t(height) * *rowBytes;
  if (needed > 0x7FFFFFFF) return kErrArg;
  if (*size == 0) *size = int32(needed);
  if (*size < needed) return kErrArg;
  if (colours) (void)IGetDefaultColorTable(wanted, colours);
  if (!buffer) return kErrNone;

  PixmapBitmap pixmap;
  if (!BitmapOf(entry, &pixmap)) return kErrNoImageRecord;
  // A pixmap made from image data has a bitmap of the device (32 bits)
  // whatever its record's depth: it is read at the record's depth.
  if (pixmap.depth != pixmapDepth) {
    if (!record->data) return kErrNoImageRecord;
    pixmap.depth = pixmapDepth;
  }
  if (!DRectInRect(rect, &pixmap.covered)) return kErrArg;
  const PaletteDC dc;
  if (!dc.dc()) return kErrMemFull;
  const int32 dibRowBytes = DibRowBytes(pixmap.covered.right - pixmap.covered.left, pixmapDepth);
  const int32 dibHeight = pixmap.covered.bottom - pixmap.covered.top;
  // The whole bitmap at its own depth in rows as long as the caller's is
  // read straight into the caller's buffer.
  if (wanted == pixmapDepth && DEqualRect(rect, &pixmap.covered) && *rowBytes == dibRowBytes)
    return ReadForCaller(pixmap, dc, buffer, size_t(*size));
  std::vector<uInt8> rows;
  try {
    rows.resize(size_t(dibRowBytes) * size_t(dibHeight));
  } catch (const std::bad_alloc &) {
    DPrintf("GetPixmapBits: theDIB is null");
    return kErrNoImageRecord;
  }
  if (const MgErr err = ReadForCaller(pixmap, dc, rows.data(), rows.size())) return err;
  ConvertPixelRows(rows.data(), buffer, &pixmap.covered, rect, pixmapDepth, wanted, dibRowBytes, *rowBytes);
  return kErrNone;
}

// Places the caller's rows over the rect's rows of the pixmap's own rows.
void PutBits(uInt8 *rows, int32 dibRowBytes, const Rect &covered, const Rect &rect, int32 depth, int32 sourceDepth,
             const uInt8 *bits, int32 rowBytes) {
  if (sourceDepth != depth) {
    DPrintf("PutBits: this case is not done yet so no bits put");
    return;
  }
  const int32 width = rect.right - rect.left, height = rect.bottom - rect.top;
  const bool fullRows = rect.left == covered.left && rect.right == covered.right;
  if (!fullRows && depth < 8) {
    DPrintf("PutBits: this case is not done yet so no bits put");
    return;
  }
  if (!fullRows) DPrintf("PutBits: depths are same and are >=8 ");
  // Rows of the pixmap's width hold whole host rows; narrower ones whole
  // pixels of 8 bits and more.
  const size_t bytes = size_t(fullRows ? HostRowBytes(width, depth) : width * depth / 8);
  const int32 start = (rect.left - covered.left) * depth / 8;
  for (int32 y = 0; y < height; ++y)
    std::memcpy(rows + (rect.top - covered.top + y) * dibRowBytes + start, bits + y * rowBytes, bytes);
}

// Host rows back to the device's form: inverting, swapping and
// reversing undo themselves; indices are M indices, so the table is the
// engine's M-index colours.
void ToDeviceRows(uInt8 *rows, DibHeader *dib, int32 width, int32 height, int32 depth, int32 dibRowBytes) {
  if (depth == 4 || depth == 8) {
    for (int32 i = 0; i < 1 << depth; ++i) {
      const DColor c = MIndexToDColor(i, depth);
      dib->colours[i] = platform::RGBQUAD{uInt8(c), uInt8(c >> 8), uInt8(c >> 16), 0};
    }
    return;
  }
  if (depth == 1) {
    dib->colours[0] = platform::RGBQUAD{0, 0, 0, 0};
    dib->colours[1] = platform::RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  }
  const Rect all{0, 0, int16(height), int16(width)};
  WinBitsToDColorBits(rows, nullptr, &all, depth, dibRowBytes);
}
}  // namespace

MgErr IGetHostBits(ImageID image, int32, int32 *depth, Rect *rect, int32 *rowBytes, int32 *size, UPtr buffer,
                   DColor *colours) {
  const ImageEntry *entry = IValidEntry(image);
  if (entry->kind == kEMFImage) return GetMetafileBits(entry, size, buffer);
  if (entry->kind != kPixmapImage) return kErrArg;
  return GetPixmapBits(entry, depth, rect, rowBytes, size, buffer, colours);
}

MgErr IPutHostBits(ImageID image, int32, int32 depth, const Rect *rect, int32 rowBytes, const void *bits, int32 size) {
  const ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kPixmapImage || !rect || !bits || !IsHostDepth(depth)) return kErrArg;
  const PixmapRecord *record = IPixmapOf(entry);
  PixmapBitmap pixmap;
  if (DEmptyRect(rect) || !DRectInRect(rect, &record->bounds) || !BitmapOf(entry, &pixmap) ||
      !DRectInRect(rect, &pixmap.covered))
    return kErrArg;
  if (record->depth != pixmap.depth) {
    DWarn("destDepth doesn't match bitmap depth!");
    return kErrArg;
  }
  const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (rowBytes < HostRowBytes(width, depth) || (size != 0 && size < int64_t(height) * rowBytes)) return kErrArg;
  const PaletteDC dc;
  if (!dc.dc()) return kErrMemFull;
  const int32 dibWidth = pixmap.covered.right - pixmap.covered.left;
  const int32 dibHeight = pixmap.covered.bottom - pixmap.covered.top;
  const int32 dibRowBytes = DibRowBytes(dibWidth, pixmap.depth);
  std::vector<uInt8> rows;
  try {
    rows.resize(size_t(dibRowBytes) * size_t(dibHeight));
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
  const auto *source = static_cast<const uInt8 *>(bits);
  if (depth == pixmap.depth && DEqualRect(rect, &pixmap.covered)) {
    const int32 bytes = HostRowBytes(width, depth);
    for (int32 y = 0; y < height; ++y) std::memcpy(&rows[size_t(y) * dibRowBytes], source + y * rowBytes, bytes);
  } else {
    // Rows that cannot be read are not written back blank.
    if (!ReadHostRows(pixmap, dc, rows.data(), rows.size())) {
      DInternalWarn("GetDIBits failed");
      return kErrArg;
    }
    PutBits(rows.data(), dibRowBytes, pixmap.covered, *rect, pixmap.depth, depth == 15 ? 16 : depth, source, rowBytes);
  }
  DibHeader dib(dibWidth, dibHeight, pixmap.depth);
  ToDeviceRows(rows.data(), &dib, dibWidth, dibHeight, pixmap.depth, dibRowBytes);
  if (platform::SetDIBits(dc.dc(), pixmap.bitmap, 0, uInt32(dibHeight), rows.data(), rows.size(), dib.Info(),
                          dib.InfoSize(), platform::DIB_RGB_COLORS) != dibHeight) {
    DInternalWarn("PutBits: SetDIBits failed");
    return kErrArg;
  }
  return kErrNone;
}
