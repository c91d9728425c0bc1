// Playing bitmap records.
//
// A record's fields are read once (PictReadBitmap checks that its table,
// pixels and mask lie inside it and that the pixels hold the rect's rows);
// PNG data is decoded into pixels of its own and must hold the mask's rows
// too. The stored colour table is big-endian and is turned into native
// ColorSpecs before anything draws with it.
//
// Where the pixels go:
//   - a port that records, and masked bitmaps: through temporary pixmap
//     images and IDraw / IDrawMasked. The temporary entries are marked as
//     shared, so a recording picture stores copies it owns and never an
//     image freed when the draw returns;
//   - 32-bit pixels that came from PNG data, and record 47: blended by
//     their alpha through the canvas blit;
//   - everything else: the port's drawBits operation.
#include "draw/pictures/picture_bitmap_draw.h"

#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "draw/codecs/mng_canvas_blit.h"
#include "draw/images/image_drawing.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_owned.h"
#include "draw/pictures/picture_png.h"
#include "draw/pictures/picture_record_read.h"
#include "platform/big_endian.h"
#include "ui/windows/window_palette.h"
#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/except.h"
#include "zr/memory.h"
#include "zr/regions.h"
#include "zr/startup_prefs.h"

namespace {
constexpr DColor kBitsBlack = 0x000000, kBitsWhite = 0xFFFFFF;
constexpr uInt32 kSourceCopy = 0x00CC0020;
constexpr int kColourOnColour = 3;

int32 BitsWidth(const Rect &r) { return r.right - r.left; }
int32 BitsHeight(const Rect &r) { return r.bottom - r.top; }

// Mask rows: ceil(width / 8) bytes rounded up to even.
int32 MaskRowBytes(int32 width) { return ((width + 15) / 16) * 2; }

// The stored table in native ColorSpecs.
std::vector<ColorSpec> NativeTable(const uInt8 *stored, int32 count) {
  std::vector<ColorSpec> table(static_cast<size_t>(count));
  for (int32 i = 0; i < count; ++i) {
    const uInt8 *e = stored + 8 * i;
    table[size_t(i)] = ColorSpec{platform::LoadBig16(e), platform::LoadBig16(e + 2), platform::LoadBig16(e + 4),
                                 platform::LoadBig16(e + 6)};
  }
  return table;
}

// A handle of the 14-byte pixmap header and the bytes: null without
// memory.
UHandle PixmapData(const uInt8 *bytes, int32 size, int32 rowBytes, int32 height, int32 width) {
  UHandle h = AZNewHandle(size_t(kPixmapBitsHeader) + size_t(size));
  if (!h) return nullptr;
  PixmapBitsHeader(*h, rowBytes, height, width);
  std::memcpy(*h + kPixmapBitsHeader, bytes, size_t(size));
  return h;
}

// A temporary pixmap entry: the slot, its record and data (all freed by
// Free, whatever was made).
struct TemporaryPixmap {
  int32 slot = 0;
  UHandle record = nullptr;
  UHandle data = nullptr;
  ImageID image() const { return ImageID(slot); }
  void Free() {
    if (slot) {
      const ImageEntry *entry = ISlot(slot);
      if (entry->kind == kPixmapImage && entry->words[1])
        (void)platform::DeleteObject(platform::HGDIOBJ(entry->words[1]));
      IFreeImageSlot(slot);
    }
    if (record) AZDisposeHandle(record);
    if (data) AZDisposeHandle(data);
    *this = TemporaryPixmap{};
  }
  // Fills the slot as a pixmap of the data: false when its record cannot
  // be had.
  bool Fill(const ColorSpec *table, int32 count, const Rect &bounds, int32 depth, uInt16 flags) {
    record = AZNewHClr(sizeof(PixmapRecord));
    if (!record) return false;
    auto *pixmap = reinterpret_cast<PixmapRecord *>(*record);
    pixmap->data = data;
    pixmap->colorTable = const_cast<ColorSpec *>(table);
    pixmap->colorCount = int16(count);
    pixmap->bounds = bounds;
    pixmap->depth = depth;
    ImageEntry *entry = ISlot(slot);
    entry->kind = kPixmapImage;
    entry->flags = flags;
    entry->words[0] = reinterpret_cast<uintptr_t>(record);
    entry->words[1] = entry->words[2] = entry->words[3] = 0;
    return true;
  }
};

// One-bit pixels of colour pixels, dithered (rows of the width rounded up
// to 16, as one-bit rows are stored); empty when they cannot be had.
std::vector<uInt8> Dithered(const PictBitsRecord &bits, const ColorSpec *table, const uInt8 *pixels) {
  std::vector<uInt8> out;
  const int32 width = BitsWidth(bits.source), height = BitsHeight(bits.source);
  try {
    std::vector<DColor> colours(static_cast<size_t>(bits.colourCount));
    if (bits.colourCount) ColorSpecsToDColors(table, bits.colourCount, colours.data());
    out.assign(size_t((width + 15) & ~15) / 8 * size_t(height), 0);
    DitherToBW(bits.depth, pixels, out.data(), width, height, colours.data(), bits.colourCount);
  } catch (const std::bad_alloc &) {
    out.clear();
  }
  return out;
}

// Whether the drawing settings dither colour bitmaps on this port.
bool DitherHere(int32 depth) {
  // The depths the ditherer reads.
  if (depth != 4 && depth != 8 && depth != 24) return false;
  if (DGetDepth() != 1) return false;
  const DrawingPrefs *prefs = TheDrawingPrefs();
  return gPort.printing ? prefs->ditherBWPrinting : prefs->ditherBW;
}
}  // namespace

void DrawPCData(const void *pixels, void *header, const Rect *source, const Rect *destination, DColor fore, DColor back,
                int32 depth) {
  if (!gPort.hdc) {
    DWarn("DrawPCData - no gPort.hdc");
    return;
  }
  auto *info = static_cast<platform::BITMAPINFO *>(header);
  if (depth == 1) {
    // The device-independent rows of one-bit pixels are inverted: a set
    // engine bit (the foreground) is entry 0.
    auto *colours = reinterpret_cast<platform::RGBQUAD *>(static_cast<uInt8 *>(header) + platform::kInfoHeaderSize);
    colours[0] = platform::RGBQUAD{uInt8(fore), uInt8(fore >> 8), uInt8(fore >> 16), 0};
    colours[1] = platform::RGBQUAD{uInt8(back), uInt8(back >> 8), uInt8(back >> 16), 0};
  }
  const auto dc = platform::HDC(gPort.hdc);
  (void)platform::SetStretchBltMode(dc, kColourOnColour);
  const int32 height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  const int32 bitCount = info->bmiHeader.biBitCount;
  const size_t rowBytes = (size_t(info->bmiHeader.biWidth) * size_t(bitCount) + 31) / 32 * 4;
  const size_t colours = info->bmiHeader.biClrUsed;
  const int result = platform::StretchDIBits(
      dc, destination->left, destination->top, BitsWidth(*destination), BitsHeight(*destination), source->left,
      source->top, BitsWidth(*source), BitsHeight(*source), pixels, rowBytes * size_t(height), info,
      platform::kInfoHeaderSize + colours * sizeof(platform::RGBQUAD), platform::DIB_RGB_COLORS, kSourceCopy);
  if (result < 1) DInternalWarn("StretchDIBits failed, because of smartheap?");
}

void DDrawBits(const void *bitsRecord, const void *colourTable, const void *pixelBytes) {
  if (!bitsRecord) return;
  PictBitsRecord bits = *static_cast<const PictBitsRecord *>(bitsRecord);
  const auto *table = static_cast<const ColorSpec *>(colourTable);
  const auto *pixels = static_cast<const uInt8 *>(pixelBytes);
  if ((bits.fore == kDTransparent && bits.back == kDTransparent) || gPort.recording || !pixels) return;
  const DColor fore = IBWColor(bits.fore, kBitsBlack, 1), back = IBWColor(bits.back, kBitsWhite, 0);
  std::vector<uInt8> dithered;
  if (bits.depth >= 2 && DitherHere(bits.depth)) {
    dithered = Dithered(bits, table, pixels);
    if (!dithered.empty()) {
      pixels = dithered.data();
      bits.depth = 1;
      bits.colourCount = 2;
    }
  }
  const Rect destination = DMapRectToOS(&bits.destination);
  const int32 width = BitsWidth(bits.source), height = BitsHeight(bits.source);
  if (BitsWidth(destination) < 1 || BitsHeight(destination) < 1 || width < 1 || height < 1) {
    DPrintf("DDrawBits: width &/or height <= 0. Can't create pcdata.");
    return;
  }
  bool host;
  if (bits.depth == 1)
    host = true;
  else if (WPaletteInBackground())
    host = bits.depth > 8 && DGetDepth() == 8;
  else
    host = width == BitsWidth(destination) && height == BitsHeight(destination);
  const ColorSpec *drawTable = bits.depth == 1 ? nullptr : table;
  const int32 drawCount = bits.depth == 1 ? 0 : bits.colourCount;
  if (host) {
    const platform::HBITMAP made = CreateHostData(pixels, width, height, bits.depth, drawTable, drawCount);
    if (!made) return;
    ICopyImage(made, &bits.source, &destination, fore, back, 0, bits.depth);
    (void)platform::DeleteObject(made);
    return;
  }
  void *dibBits = nullptr;
  platform::BITMAPINFO *header = nullptr;
  if (PreparePCData(pixels, drawTable, width, height, bits.depth, drawCount, &dibBits, &header) == 0)
    DrawPCData(dibBits, header, &bits.source, &destination, fore, back, bits.depth);
  if (dibBits) (void)AZDisposePtr(static_cast<UPtr>(dibBits));
  if (header) (void)AZDisposePtr(reinterpret_cast<UPtr>(header));
}

void DDrawBitsViaIDraw(const PictBitsRecord *bits, const ColorSpec *colourTable, const uInt8 *pixels, const uInt8 *mask,
                       int32 maskSize) {
  const int32 width = BitsWidth(bits->source), height = BitsHeight(bits->source);
  // Shared entries: a recording picture keeps copies of its own.
  const uInt16 flags = gPort.recording ? uInt16(kPictSharedImage) : 0;
  TemporaryPixmap image, maskImage;
  image.data = PixmapData(pixels, bits->pixelSize, PictRowBytes(width, bits->depth), height, width);
  if (!image.data) return;
  if (!(image.slot = IAllocImageSlot())) {
    DInternalWarn("DDrawBitsViaIDraw - failed to allocate pixmap");
    return image.Free();
  }
  if (mask) {
    maskImage.data = PixmapData(mask, maskSize, MaskRowBytes(width), height, width);
    if (!maskImage.data) return image.Free();
    if (!(maskImage.slot = IAllocImageSlot())) {
      DInternalWarn("DDrawBitsViaIDraw - failed to allocate pixmap mask");
      maskImage.Free();
      return image.Free();
    }
  }
  if (!image.Fill(colourTable, bits->colourCount, bits->source, bits->depth, flags)) {
    maskImage.Free();
    return image.Free();
  }
  const bool masked = mask && maskImage.Fill(nullptr, 0, bits->source, 1, flags);
  if (masked)
    (void)IDrawMasked(image.image(), &bits->source, &bits->destination, bits->fore, bits->back, 0, 0xFFFFFF,
                      maskImage.image());
  else
    (void)IDraw(image.image(), &bits->source, &bits->destination, bits->fore, bits->back, 0, 0xFFFFFF);
  maskImage.Free();
  image.Free();
}

void PictPlayBitmap(const PictRecordReader &record, const Rect &source, const Rect &destination, DColor fore,
                    DColor back) {
  PictBitmap bitmap{};
  if (!PictReadBitmap(record, &bitmap)) return;
  PictBitsRecord bits{};
  bits.fore = DValidColor(bitmap.fore, nullptr, fore);
  bits.back = DValidColor(bitmap.back, nullptr, back);
  bits.tableFlags = int16(bitmap.tableFlags);
  Rect bounds = bitmap.bounds;
  const uInt8 *pixels = bitmap.pixels;
  std::vector<ColorSpec> table;
  std::optional<DecompressedPNG> decoded;
  try {
    if (bitmap.png) {
      decoded.emplace(bitmap.pixels, bitmap.pixelBytes);
      bounds.bottom = int16(bounds.top + decoded->height);
      bounds.right = int16(bounds.left + decoded->width);
      pixels = decoded->pixels;
      bits.pixelSize = decoded->pixelSize;
      bits.depth = int16(decoded->depth);
      table.assign(decoded->colourTable, decoded->colourTable + decoded->colourCount);
    } else {
      bits.pixelSize = bitmap.pixelBytes;
      bits.depth = int16(bitmap.depth);
      table = NativeTable(bitmap.colourTable, bitmap.colourCount);
    }
  } catch (const ZRExcept &e) {
    DInternalWarn("Decompress error(%ld) in IDrawPicture", long(e.Error()));
    return;
  } catch (const std::bad_alloc &) {
    return;
  }
  bits.colourCount = int16(table.size());
  const int32 width = BitsWidth(bounds), height = BitsHeight(bounds);
  bits.source = Rect{0, 0, int16(height), int16(width)};
  bits.destination = bounds;
  DMapRect(&bits.destination, &source, &destination);
  const int32 opcode = record.opcode();
  int32 maskSize = 0;
  bool drawable = true;
  if (opcode == kOpCopyMaskedBits) {
    maskSize = height * MaskRowBytes(width);
    // The mask of PNG pixels is checked against the decoded size here.
    drawable = int64_t(maskSize) <= bitmap.maskBytes;
  }
  if (drawable) {
    const bool blended = opcode == kOpCopyAlphaBits || (bitmap.png && bits.depth == 32);
    if (opcode == kOpCopyMaskedBits || gPort.recording)
      DDrawBitsViaIDraw(&bits, table.empty() ? nullptr : table.data(), pixels,
                        opcode == kOpCopyMaskedBits ? bitmap.mask : nullptr, maskSize);
    else if (blended && bits.depth == 32)
      (void)MNGBlitCanvas(&bits.source, &bits.destination, pixels, bits.pixelSize, 1, 0, 0xFFFFFF, 0, 0xFFFFFF,
                          kMNGBlitARGBRowsFromTop, width);
    else
      DDrawBitsEntry(&bits, table.empty() ? nullptr : table.data(), pixels);
  }
}
