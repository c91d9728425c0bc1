// Images on PostScript pages. Every kind of stored pixels reaches
// PSCopyImage, which writes them as an image operator reading hex rows
// from the page itself: "colorimage" (three components a pixel) when
// colour PostScript is on, else "image" in grey; one-bit pixels are
// written as "imagemask" stencils painted in the fore and back colours.
#include <string>
#include <vector>

#include "draw/draw_services.h"
#include "draw/images/image_drawing.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_bitmap_draw.h"
#include "draw/postscript/postscript_internal.h"
#include "editor/print_state.h"
#include "editor/printer_port_record.h"
#include "platform/gdi/gdi.h"
#include "platform/metafile.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/geometry.h"
#include "zr/memory.h"
#include "zr/printf.h"
#include "zr/startup_prefs.h"

bool PSColorPostScript(void) { return TheShellSettings()->tokens[kColorPostScriptToken] != 0; }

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

// Where one-bit rows are read: the bits, the bytes of a row, and the rect
// the rows cover in the image's coordinates (rows start at its top left).
struct BitRows {
  const uInt8 *bits;
  int32 rowBytes;
  Rect at;
  bool Set(int32 x, int32 y) const {
    if (x < at.left || x >= at.right || y < at.top || y >= at.bottom) return false;
    const int32 bit = x - at.left;
    return (bits[size_t(y - at.top) * size_t(rowBytes) + size_t(bit >> 3)] & (0x80 >> (bit & 7))) != 0;
  }
};

// Writes the one-bit rows of the source rect, width bits each.
void WriteBitRows(const BitRows &rows, const Rect &source, bool invert) {
  std::string text;
  const int32 width = Width(source);
  for (int32 y = source.top; y < source.bottom; ++y) {
    size_t column = 0;
    for (int32 x = 0; x < width; x += 8) {
      uInt8 v = 0;
      for (int32 k = 0; k < 8 && x + k < width; ++k)
        if (rows.Set(source.left + x + k, y)) v |= uInt8(0x80 >> k);
      if (invert) v = uInt8(~v);
      PutHex(&text, v, &column);
    }
    if (column) text += kPSLineEnd;
    FlushIfLong(&text);
  }
  PSWrite(text.c_str());
}

// The image's own rows and its mask's, both in the image's coordinates.
BitRows ImageRows(const PSImage &image, int32 rowBytes) {
  return BitRows{image.pixels, rowBytes, Rect{0, 0, 0x7FFF, int16(image.rowWidth)}};
}
BitRows MaskRows(const PSImage &image, int32 rowBytes) {
  if (DEmptyRect(&image.maskRect)) {
    BitRows rows = ImageRows(image, rowBytes);
    rows.bits = image.mask;
    if (image.maskRowWidth) rows.rowBytes = PSRowBytes(1, image.maskRowWidth);
    return rows;
  }
  const int32 width = image.maskRowWidth ? image.maskRowWidth : Width(image.maskRect);
  return BitRows{image.mask, PSRowBytes(1, width), image.maskRect};
}

// The smallest rect holding every set bit of the rows inside the source;
// empty when none is set.
Rect SetBitsBox(const BitRows &rows, const Rect &source) {
  Rect box{0, 0, 0, 0};
  bool any = false;
  for (int32 y = source.top; y < source.bottom; ++y)
    for (int32 x = source.left; x < source.right; ++x) {
      if (!rows.Set(x, y)) continue;
      if (!any) {
        box = Rect{int16(y), int16(x), int16(y + 1), int16(x + 1)};
        any = true;
        continue;
      }
      if (x < box.left) box.left = int16(x);
      if (x >= box.right) box.right = int16(x + 1);
      box.bottom = int16(y + 1);
    }
  return box;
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

void PSCopyImage(const PSImage &given) {
  PSImage image = given;
  Rect &s = image.source, &d = image.destination;
  if (Width(s) < 1 || Height(s) < 1 || Width(d) < 1 || Height(d) < 1 || !image.pixels) return;
  // Clip bits of another size than the source: only the part of the
  // source they cover is drawn, at its place in the destination.
  if (image.mask && !DEmptyRect(&image.maskRect) &&
      (Width(image.maskRect) != Width(s) || Height(image.maskRect) != Height(s))) {
    Rect covered{};
    if (!DSectRect(&s, &image.maskRect, &covered)) return;
    Rect to = covered;
    DMapRect(&to, &s, &d);
    s = covered;
    d = to;
    if (Width(d) < 1 || Height(d) < 1) return;
  }
  const int32 width = Width(s), height = Height(s);
  const int32 rowBytes = image.rowBytes ? image.rowBytes : PSRowBytes(image.depth, image.rowWidth);
  const int32 emitted = image.depth == 1 ? (width + 7) / 8 : width;
  const bool colour = image.depth > 1 && PSColorPostScript();
  // Deeper images are clipped to the box of their mask's set bits. The
  // clip goes inside the image's gsave, before its translation (it is in
  // page coordinates), and the clip in force after the grestore is the
  // one before it.
  bool maskClip = false;
  Rect clipBox{};
  if (image.depth > 1 && image.mask) {
    const int32 maskWidth = image.maskRowWidth ? image.maskRowWidth : image.rowWidth;
    if (maskWidth > image.rowWidth) {
      DPrintf("PSCopyImage: clip bits wider than the image are not supported");
    } else if (maskWidth == image.rowWidth) {
      clipBox = SetBitsBox(MaskRows(image, rowBytes), s);
      if (DEmptyRect(&clipBox)) return;  // nothing of the image shows
      DMapRect(&clipBox, &s, &d);
      maskClip = true;
    }
  }
  PSWriteF("gsave%s", kPSLineEnd);
  PSWriteF("/pictstr %ld string def%s", long(colour ? emitted * 3 : emitted), kPSLineEnd);
  DrawFuncTable *table = DCurrentDrawFuncTable();
  const Rect keptClip = table->clipRect, keptPSClip = table->psClip;
  if (maskClip) {
    if (!DEmptyRect(&keptClip) && !DSectRect(&clipBox, &keptClip, &clipBox)) DSetRect(&clipBox, 0, 0, 0, 0);
    table->clipRect = clipBox;
    PSUpdateClip();
  }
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
        WriteBitRows(MaskRows(image, rowBytes), s, false);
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
      WriteBitRows(ImageRows(image, rowBytes), s, image.setBitsAreFore);
    }
  }
  PSWriteF("grestore%s", kPSLineEnd);
  if (maskClip) {
    table->clipRect = keptClip;
    table->psClip = keptPSClip;
  }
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

namespace {
// The one-bit rows of a mask image: an icon or icon mask, the mask member
// of an icon family, or a one-bit pixmap (whose host bits are copied into
// kept). False when the image holds no one-bit rows.
bool MaskBits(ImageID mask, PSImage *image, std::vector<uInt8> *kept) {
  ImageEntry *entry = IValidEntry(mask);
  if (entry->kind == kSubImage) {
    mask = ImageID(entry->words[0] & 0xFFFF);
    entry = IValidEntry(mask);
  }
  if (entry->kind == kIconFamilyImage) {
    if (!entry->words[3]) return false;
    mask = ImageID(entry->words[3]);
    entry = IValidEntry(mask);
  }
  (void)IGetRect(mask, &image->maskRect);
  if (entry->kind == kIconImage || entry->kind == kIconMaskImage) {
    const UHandle data = IHandleWord(entry, 0);
    if (!data || !*data) return false;
    image->mask = *data;
    image->maskRowWidth = 32;
    return true;
  }
  if (entry->kind != kPixmapImage) return false;
  int32 depth = 0, rowBytes = 0, size = 0;
  Rect all{};
  if (IGetHostBits(mask, 0, &depth, &all, &rowBytes, &size, nullptr, nullptr) != kErrNone || size <= 0 || depth != 1)
    return false;
  kept->resize(size_t(size));
  std::vector<DColor> colours(256);
  if (IGetHostBits(mask, 0, &depth, &all, &rowBytes, &size, kept->data(), colours.data()) != kErrNone) return false;
  // A pixmap's rows are padded to 16 bits, as PSRowBytes reckons them.
  image->mask = kept->data();
  image->maskRowWidth = Width(all);
  return rowBytes == PSRowBytes(1, Width(all));
}

// The member of an icon family a page of this depth prints: the eight-bit
// one on pages of 8 bits or more, else the four-bit one, else the one-bit.
ImageID FamilyMember(const ImageEntry *family) {
  if (PSGetDepth() >= 8 && family->words[2]) return ImageID(family->words[2]);
  if (family->words[1]) return ImageID(family->words[1]);
  return ImageID(family->words[0]);
}

// A metafile on a page printed to a file: played into an off-screen pixmap
// of twice the destination's size (white where it draws nothing), which is
// drawn at 144 dots per inch.
void MetafileThroughPixmap(ImageID metafile, const Rect &dest) {
  const Rect twice{0, 0, int16(2 * Height(dest)), int16(2 * Width(dest))};
  ImageID pixmap = 0;
  if (ICreatePixmap(0, &twice, 32, &pixmap, 0) != kErrNone) return;
  const auto bitmap = platform::HBITMAP(IValidEntry(pixmap)->words[1]);
  const platform::HDC dc = platform::CreateCompatibleDC(0);
  bool played = false;
  if (dc && bitmap) {
    const platform::HGDIOBJ old = platform::SelectObject(dc, bitmap);
    (void)platform::PatBlt(dc, 0, 0, twice.right, twice.bottom, platform::WHITENESS);
    const platform::RECT all{0, 0, twice.right, twice.bottom};
    played = platform::PlayEnhMetaFile(dc, platform::HENHMETAFILE(IValidEntry(metafile)->words[0]), &all);
    (void)platform::SelectObject(dc, old);
  }
  if (dc) (void)platform::DeleteDC(dc);
  if (played && DSetResolution(144, 144) == kErrNone) {
    const Rect at{int16(2 * dest.top), int16(2 * dest.left), int16(2 * dest.bottom), int16(2 * dest.right)};
    (void)IDraw(pixmap, &twice, &at, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
    int32 h = 0, v = 0;
    if (DRestoreResolution(&h, &v) != kErrNone) {
      // No resolution was set before this one, so none is restored: the
      // page's change is undone here and the resolution is unset again.
      PSRestoreResolution();
      DResetResolution();
    }
  }
  (void)IRelease(pixmap);
}

// A metafile on a page printed to the printer: the page so far is
// delivered and the metafile played straight into the printer's context,
// clipped to the port's clip and scaled as the page is; a fresh prolog
// then continues the page.
void MetafileIntoPrinter(ImageID metafile, const Rect &dest) {
  DrawFuncTable *table = DCurrentDrawFuncTable();
  const UHandle port = IHandleWord(IValidEntry(table->drawable), 0);
  const PrintSetupRecord setup = PrinterPortSetup(port);
  PSClose(PrinterPortOf(port)->value, 1);
  const auto dc = platform::HDC(ThePrintState().printDC);
  if (!dc) return;
  float scale = setup.scale, tx = 0, ty = 0;
  PSSectionScaleState(&scale, &tx, &ty);
  const auto place = [&](int32 c, float shift) { return int(float(c) * scale + shift * setup.scale); };
  const platform::RECT to{place(dest.left, tx), place(dest.top, ty), place(dest.right, tx), place(dest.bottom, ty)};
  const int kept = platform::SaveDC(dc);
  const Rect clip = table->clipRect;
  platform::HRGN region = 0;
  if (!DEmptyRect(&clip)) {
    region = platform::CreateRectRgn(place(clip.left, tx), place(clip.top, ty), place(clip.right, tx),
                                     place(clip.bottom, ty));
    if (region) (void)platform::SelectClipRgn(dc, region);
  }
  const ImageEntry *entry = IValidEntry(metafile);
  (void)platform::PlayEnhMetaFile(dc, platform::HENHMETAFILE(entry->words[0]), &to);
  if (kept) (void)platform::RestoreDC(dc, kept);
  if (region) (void)platform::DeleteObject(region);
}
}  // namespace

int32 PSDrawImage(ImageID id, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor, DColor,
                  ImageID mask) {
  PSUpdateClip();
  ImageEntry *entry = IValidEntry(id);
  if (entry->kind == kSubImage) {
    id = ImageID(entry->words[0] & 0xFFFF);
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
  if (entry->kind == kIconFamilyImage) {
    id = FamilyMember(entry);
    if (!id) {
      DWarn("no image *data?");
      return 0;
    }
    entry = IValidEntry(id);
  }
  std::vector<uInt8> maskBits;
  PSImage masked{};
  const bool withMask = mask && MaskBits(mask, &masked, &maskBits);
  const auto setMask = [&] {
    if (!withMask) return;
    image.mask = masked.mask;
    image.maskRect = masked.maskRect;
    image.maskRowWidth = masked.maskRowWidth;
  };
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
      setMask();
      PSCopyImage(image);
      return 0;
    }
    case kPixmapImage: {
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
      image.depth = depth;
      image.rowWidth = Width(all);
      image.rowBytes = rowBytes;
      image.pixels = bits.data();
      image.palette = table.data();
      image.paletteCount = 256;
      if (depth == 1) SetOneBit(&image);
      setMask();
      PSCopyImage(image);
      return 0;
    }
    case kEMFImage:
      if (!entry->words[0]) {
        DWarn("no image *data?");
        return 0;
      }
      if (ThePrintState().printToFile)
        MetafileThroughPixmap(id, *dest);
      else
        MetafileIntoPrinter(id, *dest);
      return 0;
    default: return 0;
  }
}
