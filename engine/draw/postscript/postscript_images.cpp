// Images on PostScript pages. Every kind of stored pixels reaches
// PSCopyImage, which writes them as an image operator reading hex rows
// from the page itself: "colorimage" (three components a pixel) when
// colour PostScript is on, else "image" in grey; one-bit pixels are
// written as "imagemask" stencils painted in the fore and back colours.
#include <string>
#include <vector>

#include "draw/images/image_drawing.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_bitmap_draw.h"
#include "draw/postscript/postscript_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/geometry.h"
#include "zr/memory.h"
#include "zr/printf.h"

int32 gColorPostScript = 0;

namespace {
constexpr size_t kHexLineLimit = 250;

int32 Width(const Rect &r) { return r.right - r.left; }
int32 Height(const Rect &r) { return r.bottom - r.top; }

uInt8 Grey(uInt8 r, uInt8 g, uInt8 b) { return uInt8(r / 4 + r / 8 + g / 2 + b / 8); }

// Appends a byte as two hex digits, breaking the line after about 250
// characters.
void PutHex(std::string *text, uInt8 v, size_t *column) {
  static const char kDigits[] = "0123456789abcdef";
  *text += kDigits[v >> 4];
  *text += kDigits[v & 15];
  *column += 2;
  if (*column >= kHexLineLimit) {
    *text += kPSLineEnd;
    *column = 0;
  }
}

void FlushIfLong(std::string *text) {
  if (text->size() > 2048) {
    PSWrite(text->c_str());
    text->clear();
  }
}

// Writes the one-bit rows of the source rect, width bits each.
void WriteBitRows(const uInt8 *pixels, int32 rowBytes, const Rect &source, bool invert) {
  std::string text;
  const int32 width = Width(source);
  for (int32 y = source.top; y < source.bottom; ++y) {
    size_t column = 0;
    const uInt8 *row = pixels + size_t(y) * size_t(rowBytes);
    for (int32 x = 0; x < width; x += 8) {
      uInt8 v = 0;
      for (int32 k = 0; k < 8 && x + k < width; ++k) {
        const int32 bit = source.left + x + k;
        if (row[bit >> 3] & (0x80 >> (bit & 7))) v |= uInt8(0x80 >> k);
      }
      if (invert) v = uInt8(~v);
      PutHex(&text, v, &column);
    }
    if (column) text += kPSLineEnd;
    FlushIfLong(&text);
  }
  PSWrite(text.c_str());
}

// Stored one-bit pixels, a set bit the fore colour: with a transparent
// back they are the stencil of the fore colour; otherwise the fore colour
// fills the rect and the back colour paints the clear bits.
void SetOneBit(PSImage *image) {
  image->setBitsAreFore = true;
  image->mask = image->back == kDTransparent ? image->pixels : nullptr;
}

void WriteColour(DColor colour) {
  char text[96];
  PSColorText(colour, text, 1);
  PSWrite(text);
}
}  // namespace

int32 PSRowBytes(int32 depth, int32 width) {
  switch (depth) {
    case 16: return width * 2;
    case 24: return width * 3;
    case 32: return width * 4;
    default: return (depth * width + 15) / 16 * 2;
  }
}

void PSPixelValue(int32 depth, const uInt8 *row, int32 x, const ColorSpec *palette, int32 paletteCount, uInt8 rgb[3]) {
  switch (depth) {
    case 15:
    case 16: {
      const uInt16 p = uInt16(row[2 * x] | row[2 * x + 1] << 8);
      rgb[0] = uInt8(((p >> 10) & 31) * 255 / 31);
      rgb[1] = uInt8(((p >> 5) & 31) * 255 / 31);
      rgb[2] = uInt8((p & 31) * 255 / 31);
      return;
    }
    case 24: rgb[0] = row[3 * x], rgb[1] = row[3 * x + 1], rgb[2] = row[3 * x + 2]; return;
    case 32: rgb[0] = row[4 * x + 1], rgb[1] = row[4 * x + 2], rgb[2] = row[4 * x + 3]; return;
    case 8:
    case 4: {
      const int32 index = depth == 8 ? row[x] : (x & 1 ? row[x >> 1] & 15 : row[x >> 1] >> 4);
      if (palette && index < paletteCount) {
        rgb[0] = uInt8(palette[index].red >> 8);
        rgb[1] = uInt8(palette[index].green >> 8);
        rgb[2] = uInt8(palette[index].blue >> 8);
      } else {
        rgb[0] = rgb[1] = rgb[2] = uInt8(index);
      }
      return;
    }
    default:
      DWarn("unsupported depth %d", depth);
      rgb[0] = rgb[1] = rgb[2] = 0;
      return;
  }
}

void PSCopyImage(const PSImage &image) {
  const Rect &s = image.source, &d = image.destination;
  if (Width(s) < 1 || Height(s) < 1 || Width(d) < 1 || Height(d) < 1 || !image.pixels) return;
  const int32 width = Width(s), height = Height(s);
  const int32 rowBytes = image.rowBytes ? image.rowBytes : PSRowBytes(image.depth, image.rowWidth);
  const int32 emitted = image.depth == 1 ? (width + 7) / 8 : width;
  const bool colour = image.depth > 1 && gColorPostScript;
  PSWriteF("gsave%s", kPSLineEnd);
  PSWriteF("/pictstr %ld string def%s", long(colour ? emitted * 3 : emitted), kPSLineEnd);
  PSWriteF("%ld %ld translate ", long(d.left), long(d.top));
  if (image.depth > 1) {
    PSWriteF("%ld %ld scale%s", long(Width(d)), long(Height(d)), kPSLineEnd);
    PSWriteF("%ld %ld 8 ", long(width), long(height));
    PSWriteF("[%ld 0 0 %ld 0 0] ", long(width), long(height));
    PSWriteF("{currentfile pictstr readhexstring pop} %s%s", colour ? "false 3 colorimage" : "image", kPSLineEnd);
    std::string text;
    for (int32 y = s.top; y < s.bottom; ++y) {
      const uInt8 *row = image.pixels + size_t(y) * size_t(rowBytes);
      size_t column = 0;
      for (int32 x = s.left; x < s.right; ++x) {
        uInt8 rgb[3];
        PSPixelValue(image.depth, row, x, image.palette, image.paletteCount, rgb);
        if (colour) {
          for (uInt8 c : rgb) PutHex(&text, c, &column);
        } else {
          PutHex(&text, Grey(rgb[0], rgb[1], rgb[2]), &column);
        }
      }
      if (column) text += kPSLineEnd;
      FlushIfLong(&text);
    }
    PSWrite(text.c_str());
  } else {
    PSWriteF("%ld %ld scale%s", long(Width(d)), long(Height(d)), kPSLineEnd);
    if (image.fore != kDTransparent) {
      WriteColour(image.fore);
      if (image.mask) {
        PSWriteF("%ld %ld true ", long(width), long(height));
        PSWriteF("[%ld 0 0 %ld 0 0]%s", long(width), long(height), kPSLineEnd);
        PSWriteF("{currentfile pictstr readhexstring pop} imagemask%s", kPSLineEnd);
        WriteBitRows(image.mask, rowBytes, s, false);
      } else {
        PSWriteF("0 0 1 1 rect fill%s", kPSLineEnd);
      }
    }
    if (image.back != kDTransparent) {
      WriteColour(image.back);
      PSWriteF("%ld %ld true ", long(width), long(height));
      PSWriteF("[%ld 0 0 %ld 0 0]%s", long(width), long(height), kPSLineEnd);
      PSWriteF("{currentfile pictstr readhexstring pop} imagemask%s", kPSLineEnd);
      // A set bit of the device bitmap is a background pixel.
      WriteBitRows(image.pixels, rowBytes, s, image.setBitsAreFore);
    }
  }
  PSWriteF("grestore%s", kPSLineEnd);
}

void PSDrawBits(const void *record, const void *colourTable, const void *pixels) {
  if (!record || !pixels) return;
  const PictBitsRecord bits = *static_cast<const PictBitsRecord *>(record);
  if (bits.fore == kDTransparent && bits.back == kDTransparent) return;
  PSUpdateClip();
  PSImage image{};
  image.pixels = static_cast<const uInt8 *>(pixels);
  image.palette = static_cast<const ColorSpec *>(colourTable);
  image.paletteCount = bits.colourCount;
  image.source = Rect{0, 0, int16(Height(bits.source)), int16(Width(bits.source))};
  image.rowWidth = Width(bits.source);
  image.destination = bits.destination;
  image.depth = bits.depth;
  image.fore = bits.fore == kDTransparent || PSIsBW() ? kImageBlack : bits.fore;
  image.back = PSIsBW() ? kImageWhite : bits.back;
  if (image.depth == 1) SetOneBit(&image);
  PSCopyImage(image);
}

int32 PSDrawImage(ImageID id, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor, DColor, ImageID) {
  PSUpdateClip();
  ImageEntry *entry = IValidEntry(id);
  if (entry->kind == kSubImage) {
    id = ImageID(entry->words[0]);
    entry = IValidEntry(id);
  }
  if (entry->kind == kPictureImage || entry->kind == kProcImage)
    return IDrawHost(id, source, dest, fore, back, fore, back, 0);
  PSImage image{};
  image.fore = fore == kDTransparent || PSIsBW() ? kImageBlack : fore;
  image.back = PSIsBW() ? kImageWhite : back;
  if (source)
    image.source = *source;
  else
    (void)IGetRect(id, &image.source);
  if (!dest || DEmptyRect(&image.source) || DEmptyRect(dest)) return 0;
  image.destination = *dest;
  switch (entry->kind) {
    case kIconImage:
    case kIconMaskImage:
    case kIcl4Image:
    case kIcl8Image: {
      const UHandle data = IHandleWord(entry, 0);
      if (!data || !*data) {
        DWarn("no image *data?");
        return 0;
      }
      image.depth = entry->kind == kIcl4Image ? 4 : entry->kind == kIcl8Image ? 8 : 1;
      image.rowWidth = 32;
      image.pixels = *data;
      if (image.depth == 1) SetOneBit(&image);
      PSCopyImage(image);
      return 0;
    }
    case kPixmapImage: {
      const PixmapRecord *pixmap = IPixmapOf(entry);
      int32 depth = 0, rowBytes = 0, size = 0;
      Rect all{};
      if (IGetHostBits(id, 0, &depth, &all, &rowBytes, &size, nullptr, nullptr) != kErrNone || size <= 0) {
        DWarn("no image *data?");
        return 0;
      }
      std::vector<uInt8> bits(static_cast<size_t>(size));
      std::vector<DColor> colours(256);
      if (IGetHostBits(id, 0, &depth, &all, &rowBytes, &size, bits.data(), colours.data()) != kErrNone) return 0;
      std::vector<ColorSpec> table(256);
      for (int32 i = 0; i < 256; ++i)
        table[size_t(i)] =
            ColorSpec{uInt16(i), uInt16(((colours[size_t(i)] >> 16) & 0xFF) * 0x101),
                      uInt16(((colours[size_t(i)] >> 8) & 0xFF) * 0x101), uInt16((colours[size_t(i)] & 0xFF) * 0x101)};
      (void)pixmap;
      image.depth = depth;
      image.rowWidth = Width(all);
      image.rowBytes = rowBytes;
      image.pixels = bits.data();
      image.palette = table.data();
      image.paletteCount = 256;
      if (depth == 1) SetOneBit(&image);
      PSCopyImage(image);
      return 0;
    }
    default: return 0;
  }
}
