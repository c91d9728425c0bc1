// Decoding the PNG data of picture bitmaps and image resources.
//
// The decoder asks the PNG reader for the header first and sizes the
// pixel block from it; the size is computed in 64 bits and refused past
// the reader's own limit for image buffers, so a header can never make
// the block come out short of what decoding writes. The reader writes its
// colours as DColors into a work table, which is then turned into the
// ColorSpec form the picture format stores.
#include "draw/pictures/picture_png.h"

#include <cstring>

#include "draw/codecs/png_chunk_check.h"
#include "draw/codecs/png_codec.h"
#include "draw/images/image_entries.h"
#include "zr/debug.h"
#include "zr/except.h"
#include "zr/memory.h"

namespace {
constexpr MgErr kPngDecodeFailed = 1;

// The DColor work table, freed on every path out of the decoder.
struct WorkTable {
  DColor *colours = nullptr;
  ~WorkTable() {
    if (colours) (void)AZDisposePtr(reinterpret_cast<UPtr>(colours));
  }
};
}  // namespace

DecompressedPNG::DecompressedPNG(const uInt8 *png, int32 size) {
  int16 pngDepth = 0;
  if (PNGMemToZRImageDataPreflight(png, size, &width, &height, &pngDepth, &rowBytes, &colourCount, true) ||
      width <= 0 || height <= 0 || rowBytes <= 0 || colourCount < 0 || colourCount > 256) {
    DPrintf("DecompressedPNG:  Error getting info from PNG");
    ZR_THROW(kErrBadData, "DecompressedPNG:  Error getting info from PNG");
  }
  depth = pngDepth;
  const uint64_t bytes = uint64_t(uInt32(height)) * uint64_t(uInt32(rowBytes));
  if (bytes > kMaxImageBytes) {
    DPrintf("DecompressedPNG:  Error getting info from PNG");
    ZR_THROW(kErrBadData, "DecompressedPNG:  Error getting info from PNG");
  }
  pixelSize = int32(bytes);
  // Cleared: the reader leaves the padding bytes of rows as it finds them.
  pixels = reinterpret_cast<uInt8 *>(DSNewPClr(size_t(pixelSize)));
  if (!pixels) {
    DPrintf("DecompressedPNG:  unable to allocate decompressed image buffer");
    ZR_THROW(kErrMemFull, "DecompressedPNG:  unable to allocate decompressed image buffer");
  }
  WorkTable work;
  if (colourCount) {
    work.colours = reinterpret_cast<DColor *>(AZNewPtr(sizeof(DColor) * size_t(colourCount)));
    if (!work.colours) {
      DPrintf("DecompressedPNG:  unable to allocate DColor table for compression size = %d", int(colourCount));
      Release();
      ZR_THROW(kErrMemFull, "DecompressedPNG:  unable to allocate DColor table");
    }
    colourTable = reinterpret_cast<ColorSpec *>(AZNewPtr(sizeof(ColorSpec) * size_t(colourCount)));
    if (!colourTable) {
      DPrintf("DecompressedPNG:  unable to allocate ColorSpec table for compression size = %d", int(colourCount));
      Release();
      ZR_THROW(kErrMemFull, "DecompressedPNG:  unable to allocate ColorSpec table");
    }
  }
  int32 w = 0, h = 0, stride = 0, count = 0;
  int16 d = 0;
  if (PNGMemToZRImageData(png, size, &w, &h, &d, &stride, pixels, work.colours, &count, true) || w != width ||
      h != height || d != depth || stride != rowBytes || count != colourCount) {
    DPrintf("DecompressedPNG:  Error calling pngLibrary");
    Release();
    ZR_THROW(kPngDecodeFailed, "DecompressedPNG:  Error calling pngLibrary");
  }
  for (int32 i = 0; i < colourCount; ++i) {
    const DColor c = work.colours[i];
    colourTable[i] = ColorSpec{uInt16(i), uInt16(((c >> 16) & 0xFF) * 257), uInt16(((c >> 8) & 0xFF) * 257),
                               uInt16((c & 0xFF) * 257)};
  }
}

DecompressedPNG::~DecompressedPNG() { Release(); }

void DecompressedPNG::Release() {
  if (pixels) (void)DSDisposePtr(reinterpret_cast<UPtr>(pixels));
  if (colourTable) (void)AZDisposePtr(reinterpret_cast<UPtr>(colourTable));
  pixels = nullptr;
  colourTable = nullptr;
}

ColorSpec *DecompressedPNG::TakeColourTable() {
  ColorSpec *table = colourTable;
  colourTable = nullptr;
  return table;
}

void PixmapBitsHeader(uInt8 *header, int32 rowBytes, int32 height, int32 width) {
  std::memset(header, 0, kPixmapBitsHeader);
  const int16 fields[3] = {int16(rowBytes), int16(height), int16(width)};
  std::memcpy(header + 4, &fields[0], 2);
  std::memcpy(header + 10, &fields[1], 2);
  std::memcpy(header + 12, &fields[2], 2);
}

namespace {
// Frees the entry and, when it owned it, the PNG: the error.
MgErr FailPixmapFromPNG(ImageID *image, UHandle png, bool ownedPng, MgErr err) {
  IFreeImageSlot(int32(*image & 0xFFFF));
  *image = 0;
  if (ownedPng && png) IDisposeAnyZone(png);
  return err;
}
}  // namespace

MgErr IMakePixmapFromPNG(ImageID *image, UHandle png) {
  if (!image) return kErrArg;
  ImageEntry *entry = *image ? IEntryOf(*image) : nullptr;
  if (!entry) return kErrArg;
  const bool ownedPng = entry->flags & kImageOwned;
  const int32 pngSize = png && *png ? IAnyZoneSize(png) : 0;
  if (pngSize <= 0) return FailPixmapFromPNG(image, png, ownedPng, kErrBadData);
  UHandle data = nullptr, record = nullptr;
  ColorSpec *table = nullptr;
  int32 colourCount = 0, depth = 0, width = 0, height = 0;
  try {
    DecompressedPNG decoded(*png, pngSize);
    data = AZNewHandle(size_t(kPixmapBitsHeader) + size_t(decoded.pixelSize));
    record = AZNewHClr(sizeof(PixmapRecord));
    if (!data || !record) {
      if (data) AZDisposeHandle(data);
      if (record) AZDisposeHandle(record);
      return FailPixmapFromPNG(image, png, ownedPng, kErrNoImageRecord);
    }
    PixmapBitsHeader(*data, decoded.rowBytes, decoded.height, decoded.width);
    std::memcpy(*data + kPixmapBitsHeader, decoded.pixels, size_t(decoded.pixelSize));
    colourCount = decoded.colourCount;
    depth = decoded.depth;
    width = decoded.width;
    height = decoded.height;
    table = decoded.TakeColourTable();
  } catch (const ZRExcept &e) {
    return FailPixmapFromPNG(image, png, ownedPng, e.Error());
  }
  auto *pixmap = reinterpret_cast<PixmapRecord *>(*record);
  pixmap->data = data;
  pixmap->colorTable = table;
  pixmap->colorCount = int16(colourCount);
  pixmap->bounds = Rect{0, 0, int16(height), int16(width)};
  pixmap->depth = depth;
  // The table may have moved since the entry was found.
  entry = IEntryOf(*image);
  entry->kind = kPixmapImage;
  // Its pixels are its own now: nothing is reloaded from a resource file.
  entry->flags = uInt16((entry->flags & ~kImagePurgeable) | kImageOwned);
  entry->words[0] = reinterpret_cast<uintptr_t>(record);
  entry->words[1] = 0;
  if (ownedPng) IDisposeAnyZone(png);
  return kErrNone;
}
