// Host bitmaps: the GDI bitmaps icons and pixmaps are drawn from, made on
// first use from the entry's pixel data (ILockHost, CreateHostData), the
// device-independent form of engine pixel rows (PreparePCData), and copies
// of a host bitmap for another device context (ICopyHostBitmap).
//
// Engine pixel rows run top-down, one-bit rows with 1 black and rows up to
// 8 bits padded to 16 bits; device-independent rows run bottom-up (but for
// 32 bits, kept top-down) padded to 32 bits.
#include <cstring>
#include <vector>

#include "draw/images/dib_blocks.h"
#include "draw/images/image_drawing.h"
#include "draw/images/image_manager_steps.h"
#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"

namespace {
constexpr int32 kHBPixmapDataOffset = 14;  // pixel bits of a pixmap's data handle

int32 HBEngineRowBytes(int32 width, int32 depth) {
  switch (depth) {
    case 16: return 2 * width;
    case 24: return 3 * width;
    case 32: return 4 * width;
    default: return (depth * width + 15) / 16 * 2;
  }
}
int32 HBDibRowBytes(int32 width, int32 depth) { return (depth * width + 31) / 32 * 4; }

// The depth of an icon kind, and the bytes its bits take.
int32 HBIconDepth(int32 kind) { return kind == kIcl4Image ? 4 : kind == kIcl8Image ? 8 : 1; }
int32 HBIconBytes(int32 kind) { return 32 * HBEngineRowBytes(32, HBIconDepth(kind)); }

// The bytes of a data handle, 0 for an empty or purged one. A purgeable
// entry whose data is gone would be reloaded from its resource file; the
// resource reload (RLoad) of this engine always fails, so an empty handle
// stays empty.
int32 HBDataSize(UHandle data) { return (data && *data) ? IAnyZoneSize(data) : 0; }

// The given context, or for callers without one a memory context of the
// screen holding a bitmap of the screen's kind (a new memory context holds
// a one-bit bitmap, and would make one-bit bitmaps).
class HBScreenDC {
 public:
  explicit HBScreenDC(platform::HDC dc) : dc_(dc) {
    if (dc_) return;
    dc_ = owned_ = platform::CreateCompatibleDC(0);
    if (dc_ && (pixel_ = platform::CreateBitmap(1, 1, 1, 32, nullptr))) old_ = platform::SelectObject(dc_, pixel_);
  }
  ~HBScreenDC() {
    if (old_) (void)platform::SelectObject(owned_, old_);
    if (owned_) (void)platform::DeleteDC(owned_);
    if (pixel_) (void)platform::DeleteObject(pixel_);
  }
  HBScreenDC(const HBScreenDC &) = delete;
  HBScreenDC &operator=(const HBScreenDC &) = delete;
  platform::HDC dc() const { return dc_; }

 private:
  platform::HDC dc_ = 0, owned_ = 0;
  platform::HBITMAP pixel_ = 0;
  platform::HGDIOBJ old_ = 0;
};

// The bitmap of the bits of an icon entry, made and counted: 0 when its
// data is missing, empty or shorter than the kind needs.
platform::HBITMAP HBIconHost(ImageEntry *entry, int32 depth) {
  const UHandle bits = IHandleWord(entry, 0);
  if (!bits) {
    DWarn("no image *data?");
    return 0;
  }
  // Mend: the bits are read as 32 rows of the kind's depth; a shorter
  // handle would be read past its end.
  if (HBDataSize(bits) < HBIconBytes(entry->kind)) {
    DWarn("no image *data?");
    return 0;
  }
  const platform::HBITMAP made = CreateHostData(*bits, 32, 32, depth, nullptr, 0);
  if (made) {
    entry->words[1] = made;
    INoteIconHostBitmap();
  }
  return made;
}

platform::HBITMAP HBPixmapHost(ImageEntry *entry, int32 depth) {
  const PixmapRecord *record = IPixmapOf(entry);
  const UHandle data = record->data;
  if (!data) {
    DWarn("no image *data?");
    return 0;
  }
  const int32 size = HBDataSize(data);
  if (size == 0) {
    DWarn("no image *data?");
    return 0;
  }
  const int32 width = record->bounds.right - record->bounds.left;
  const int32 height = record->bounds.bottom - record->bounds.top;
  if (width <= 0 || height <= 0) {
    DPrintf("ILockHost: width &/or height <= 0. Can't create hostData.");
    return 0;
  }
  // Mend: the rows are read from 14 bytes in; a shorter handle would be
  // read past its end.
  if (int64_t(size) < kHBPixmapDataOffset + int64_t(height) * HBEngineRowBytes(width, depth)) {
    DWarn("no image *data?");
    return 0;
  }
  const platform::HBITMAP made =
      CreateHostData(*data + kHBPixmapDataOffset, width, height, depth, record->colorTable, record->colorCount);
  if (made) entry->words[1] = made;
  return made;
}

// A depth rounded up to one a device-independent bitmap holds.
int32 HBRoundedBitCount(int32 bits) {
  for (const int32 d : {1, 4, 8, 16, 24}) {
    if (bits <= d) return d;
  }
  return 32;
}
}  // namespace

// ---- Device-independent blocks ------------------------------------------

int32 IDIBColourCount(const platform::BITMAPINFO *info) {
  const platform::BITMAPINFOHEADER &h = info->bmiHeader;
  int32 bits = h.biBitCount;
  if (h.biSize == platform::kCoreHeaderSize) {
    platform::BITMAPCOREHEADER core;
    std::memcpy(&core, info, sizeof core);
    bits = core.bcBitCount;
  } else if (h.biClrUsed) {
    return int32(h.biClrUsed);
  }
  return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
}

size_t IDIBInfoSize(const platform::BITMAPINFO *info) {
  const bool core = info->bmiHeader.biSize == platform::kCoreHeaderSize;
  return size_t(info->bmiHeader.biSize) + size_t(IDIBColourCount(info)) * (core ? 3 : 4);
}

size_t IDIBBitsSize(const platform::BITMAPINFO *info) {
  int32 width, height, bits;
  if (info->bmiHeader.biSize == platform::kCoreHeaderSize) {
    platform::BITMAPCOREHEADER core;
    std::memcpy(&core, info, sizeof core);
    width = core.bcWidth, height = core.bcHeight, bits = core.bcBitCount;
  } else {
    width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight, bits = info->bmiHeader.biBitCount;
  }
  if (height < 0) height = -height;
  return size_t(HBDibRowBytes(width, bits)) * size_t(height);
}

platform::HBITMAP IDIBToDevice(platform::HDC dc, const platform::BITMAPINFO *info, const void *bits) {
  const HBScreenDC screen(dc);
  const size_t infoSize = IDIBInfoSize(info), bitsSize = IDIBBitsSize(info);
  platform::HBITMAP made = platform::CreateDIBitmap(screen.dc(), info, infoSize, platform::CBM_INIT, bits, bitsSize,
                                                    platform::DIB_RGB_COLORS);
  if (made) return made;
  // Once more from a fresh copy of the blocks.
  UPtr infoCopy = AZNewPtr(infoSize);
  UPtr bitsCopy = AZNewPtr(bitsSize ? bitsSize : 1);
  if (infoCopy && bitsCopy) {
    std::memcpy(infoCopy, info, infoSize);
    std::memcpy(bitsCopy, bits, bitsSize);
    made = platform::CreateDIBitmap(screen.dc(), reinterpret_cast<const platform::BITMAPINFO *>(infoCopy), infoSize,
                                    platform::CBM_INIT, bitsCopy, bitsSize, platform::DIB_RGB_COLORS);
  }
  if (infoCopy) (void)AZDisposePtr(infoCopy);
  if (bitsCopy) (void)AZDisposePtr(bitsCopy);
  if (!made) DInternalWarn("still failed to CreateDIBitmap");
  return made;
}

// ---- Host bitmaps ----------------------------------------------------------

platform::HBITMAP ILockHost(ImageID image, Rect *source, int32 *depth) {
  ImageEntry *entry = IEntryOf(image);
  if (!entry || entry->kind == 0) return 0;
  int32 ignored = 0;
  if (!depth) depth = &ignored;
  switch (entry->kind) {
    case kIconImage:
    case kIcl4Image:
    case kIcl8Image:
    case kIconMaskImage:
      *depth = HBIconDepth(entry->kind);
      if (entry->words[1]) return platform::HBITMAP(entry->words[1]);
      return HBIconHost(entry, *depth);
    case kPixmapImage: {
      const PixmapRecord *record = IPixmapOf(entry);
      *depth = record->depth;
      if (source) DOffsetRect(source, int16(-record->bounds.left), int16(-record->bounds.top));
      if (entry->words[1]) return platform::HBITMAP(entry->words[1]);
      return HBPixmapHost(entry, *depth);
    }
    default: return 0;
  }
}

platform::HBITMAP CreateHostData(const void *bits, int32 width, int32 height, int32 depth, const ColorSpec *table,
                                 int32 colourCount) {
  if (!bits || width <= 0 || height <= 0) return 0;
  if (depth == 1) {
    // One-bit bitmaps hold 1 for white: the rows inverted (in a copy; the
    // caller's rows are left as they were).
    const size_t bytes = size_t(HBEngineRowBytes(width, 1)) * size_t(height);
    UPtr inverted = AZNewPtr(bytes);
    if (!inverted) return 0;
    const auto *from = static_cast<const uInt8 *>(bits);
    for (size_t i = 0; i < bytes; ++i) inverted[i] = uInt8(~from[i]);
    const platform::HBITMAP made = platform::CreateBitmap(width, height, 1, 1, inverted);
    (void)AZDisposePtr(inverted);
    return made;
  }
  void *dibBits = nullptr;
  platform::BITMAPINFO *dibHeader = nullptr;
  if (PreparePCData(bits, table, width, height, depth, colourCount, &dibBits, &dibHeader) != 0) {
    DPrintf("CreateHostData: CreatePCData failed. No hostData created.");
    return 0;
  }
  const platform::HBITMAP made = IDIBToDevice(platform::HDC(gPort.hdc), dibHeader, dibBits);
  if (!made) DInternalWarn("CreateHostData failed, probably due to SmartHeap Ptrs");
  (void)AZDisposePtr(static_cast<UPtr>(dibBits));
  (void)AZDisposePtr(reinterpret_cast<UPtr>(dibHeader));
  return made;
}

int32 PreparePCData(const void *bits, const ColorSpec *table, int32 width, int32 height, int32 depth, int32 colourCount,
                    void **dibBits, platform::BITMAPINFO **dibHeader) {
  if (dibBits) *dibBits = nullptr;
  if (dibHeader) *dibHeader = nullptr;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) {
    DPrintf("PreparePCData: Invalid depth of %ld. No pcData created.", long(depth));
    return 1;
  }
  if (!bits || !dibBits || !dibHeader || width <= 0 || height <= 0) return 2;
  // The table: the given entries (at most the depth's), else the depth's
  // own.
  const int32 most = depth <= 8 ? 1 << depth : 0;
  const bool given = table && colourCount > 0 && depth > 1 && depth <= 8;
  const int32 entries = depth == 1 ? 2 : given ? (colourCount < most ? colourCount : most) : most;
  const size_t infoSize = platform::kInfoHeaderSize + size_t(entries) * sizeof(platform::RGBQUAD);
  const int32 rowBytes = HBDibRowBytes(width, depth), sourceRowBytes = HBEngineRowBytes(width, depth);
  const size_t bitsSize = depth == 32 ? size_t(4) * size_t(width) * size_t(height) : size_t(rowBytes) * size_t(height);
  UPtr header = AZNewPClr(infoSize);
  UPtr out = AZNewPClr(bitsSize);
  if (!header || !out) {
    if (header) (void)AZDisposePtr(header);
    if (out) (void)AZDisposePtr(out);
    return 2;
  }
  auto *info = reinterpret_cast<platform::BITMAPINFO *>(header);
  info->bmiHeader.biSize = platform::kInfoHeaderSize;
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = depth == 32 ? -height : height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = uInt16(depth);
  info->bmiHeader.biCompression = platform::BI_RGB;
  info->bmiHeader.biClrUsed = uInt32(entries);
  auto *colours = reinterpret_cast<platform::RGBQUAD *>(header + platform::kInfoHeaderSize);
  const auto *from = static_cast<const uInt8 *>(bits);
  switch (depth) {
    case 1:
      colours[0] = platform::RGBQUAD{0, 0, 0, 0};
      colours[1] = platform::RGBQUAD{0xFF, 0xFF, 0xFF, 0};
      for (int32 y = 0; y < height; ++y) {
        const uInt8 *row = from + size_t(y) * size_t(sourceRowBytes);
        uInt8 *to = out + size_t(height - 1 - y) * size_t(rowBytes);
        for (int32 i = 0; i < sourceRowBytes; ++i) to[i] = uInt8(~row[i]);
      }
      break;
    case 4:
    case 8:
      for (int32 i = 0; i < entries; ++i) {
        if (given) {
          colours[i] =
              platform::RGBQUAD{uInt8(table[i].blue >> 8), uInt8(table[i].green >> 8), uInt8(table[i].red >> 8), 0};
        } else {
          const DColor c = MIndexToDColor(i, depth);
          colours[i] = platform::RGBQUAD{uInt8(c), uInt8(c >> 8), uInt8(c >> 16), 0};
        }
      }
      for (int32 y = 0; y < height; ++y)
        std::memcpy(out + size_t(height - 1 - y) * size_t(rowBytes), from + size_t(y) * size_t(sourceRowBytes),
                    size_t(sourceRowBytes));
      break;
    case 24:
      for (int32 y = 0; y < height; ++y) {
        const uInt8 *row = from + size_t(y) * size_t(sourceRowBytes);
        uInt8 *to = out + size_t(height - 1 - y) * size_t(rowBytes);
        for (int32 x = 0; x < width; ++x) {
          to[3 * x] = row[3 * x + 2];
          to[3 * x + 1] = row[3 * x + 1];
          to[3 * x + 2] = row[3 * x];
        }
      }
      break;
    case 32:
      for (size_t i = 0; i < bitsSize; i += 4) {
        out[i] = from[i + 3];
        out[i + 1] = from[i + 2];
        out[i + 2] = from[i + 1];
        out[i + 3] = from[i];
      }
      DPrintf("PreparePCData: created data for depth of %ld", long(depth));
      break;
    default: break;
  }
  *dibBits = out;
  *dibHeader = info;
  return 0;
}

int32 ICopyHostBitmap(ImageID *image, platform::HBITMAP *out, platform::HDC dc, Rect *rect, int32 *depth) {
  if (out) *out = 0;
  if (!image || !out) return 1;
  const platform::HBITMAP host = ILockHost(*image, rect, depth);
  if (!host) return 1;
  platform::BITMAP bitmap{};
  if (platform::GetObject(host, sizeof bitmap, &bitmap) != int(sizeof bitmap)) return 1;
  const int32 bitCount = HBRoundedBitCount(int32(bitmap.bmPlanes) * bitmap.bmBitsPixel);
  const int32 entries = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : bitCount == 16 ? 65536 : 0;
  const size_t imageSize = size_t(HBDibRowBytes(bitmap.bmWidth, bitCount)) * size_t(bitmap.bmHeight);
  // Room for the table of the count; the platform is told only of the
  // entries of depths up to 8 (16 bits takes none).
  std::vector<uInt8> header(platform::kInfoHeaderSize + size_t(entries) * sizeof(platform::RGBQUAD), 0);
  auto *info = reinterpret_cast<platform::BITMAPINFO *>(header.data());
  info->bmiHeader.biSize = platform::kInfoHeaderSize;
  info->bmiHeader.biWidth = bitmap.bmWidth;
  info->bmiHeader.biHeight = bitmap.bmHeight;
  info->bmiHeader.biPlanes = bitmap.bmPlanes;
  info->bmiHeader.biBitCount = uInt16(bitCount);
  info->bmiHeader.biCompression = platform::BI_RGB;
  info->bmiHeader.biSizeImage = uInt32(imageSize);
  UPtr bits = AZNewPClr(imageSize ? imageSize : 1);
  const HBScreenDC target(dc);
  platform::HBITMAP made = 0;
  if (bits && platform::GetDIBits(target.dc(), host, 0, uInt32(bitmap.bmHeight), bits, imageSize, info, header.size(),
                                  platform::DIB_RGB_COLORS) == bitmap.bmHeight)
    made = platform::CreateDIBitmap(target.dc(), info, header.size(), platform::CBM_INIT, bits, imageSize,
                                    platform::DIB_RGB_COLORS);
  if (bits) (void)AZDisposePtr(bits);
  if (!made) {
    DInternalWarn("GetDIBits or CreateDIBitmap may have failed due to smartheap");
    return 2;
  }
  *out = made;
  return 0;
}
