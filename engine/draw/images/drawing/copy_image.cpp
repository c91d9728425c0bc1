// The blitting core of image drawing: a host bitmap copied from a source
// rect (bitmap coordinates) to a destination rect (window coordinates) of
// the port's device context, scaled when the sizes differ, coloured and
// masked.
//
// One-bit host bitmaps hold an image's set pixels as 0 bits, and masks
// are one-bit bitmaps with 0 bits where the image shows. A blit of a
// one-bit bitmap onto a colour device turns 0 bits into the context's text
// colour and 1 bits into its background colour, so a pair (x, y) below
// paints set pixels in x and clear ones in y. The passes by case:
//
//   no mask, back white         SRCCOPY (fore, white)
//   no mask, back transparent   SRCAND (black, white); SRCPAINT (fore, black)
//   no mask, another back       the rect painted in back, then as transparent
//   mask, one-bit on one-bit    the mask MERGEPAINT; the image SRCAND
//   mask, one-bit, plain blit   MaskBlt in (fore, back)
//   mask, one-bit, otherwise    the mask SRCAND (black, white); the mask
//                               (brush and source) or dest in back; the
//                               image SRCAND (black, white) and SRCPAINT
//                               (fore, black)
//   mask, colour, plain blit    MaskBlt
//   mask, colour, otherwise     a copy of the image with its pixels outside
//                               the mask cleared; the mask SRCAND; unless the
//                               export mode is 2, the copy SRCPAINT
//
// A plain blit is one without stretching and without forceCorrectColors
// (and, for colour images, outside export mode 2); the platform always has
// MaskBlt. Under forceCorrectColors each bitmap is read once as
// device-independent rows, and each pass draws them with its pair as the
// two-entry colour table, so that the colours do not depend on how the
// device maps text and background colours.
//
// The masked colour case clears the pixels outside the mask in a copy of
// the source rect, never in the image's own bitmap: a pixmap's host bitmap
// is its pixels, which a masked drawing must not change.
//
// Printing ports of a job that does not print through bitmaps take the
// image's device-independent rows stretched with a plain copy; the colours
// and the mask are not used there.
#include <vector>

#include "draw/draw_services.h"
#include "draw/images/image_drawing.h"
#include "editor/print_state.h"
#include "ui/windows/force_correct_colors.h"
#include "zr/debug.h"
#include "zr/draw_port.h"

namespace {
using platform::COLORREF;
using platform::HBITMAP;
using platform::HDC;

constexpr COLORREF kBlackRef = platform::RGB(0, 0, 0);
constexpr COLORREF kWhiteRef = platform::RGB(255, 255, 255);
constexpr uint32_t kCopyWhereMasked = 0xCCAA0020;  // source where the mask selects, the destination elsewhere
constexpr uint32_t kBrushAndSourceOrDest = 0x00EA02E9;
constexpr uint32_t kDestAndNotSource = 0x00220326;

COLORREF RefOf(DColor colour) { return COLORREF(DColorToColorRef(colour)); }

// A bitmap's pixels as device-independent rows, top row first: one bit a
// pixel (the colour table set by each pass) or 32 bits.
struct DibPixels {
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
  int32 bitCount = 0;

  platform::BITMAPINFO *Info() { return reinterpret_cast<platform::BITMAPINFO *>(info.data()); }
  void SetPair(COLORREF x, COLORREF y) {
    if (bitCount != 1) return;
    const COLORREF pair[2] = {x, y};
    for (int i = 0; i < 2; ++i) {
      platform::RGBQUAD &q = Info()->bmiColors[i];
      q = platform::RGBQUAD{uint8_t(pair[i] >> 16), uint8_t(pair[i] >> 8), uint8_t(pair[i]), 0};
    }
  }
};

// Reads the bitmap through the context: false when it cannot be read.
bool ReadDib(HDC dc, HBITMAP bitmap, bool oneBit, DibPixels *out) {
  platform::BITMAP bm{};
  if (platform::GetObject(bitmap, sizeof bm, &bm) != int(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    return false;
  }
  out->bitCount = oneBit ? 1 : 32;
  const size_t rowBytes = (size_t(bm.bmWidth) * size_t(out->bitCount) + 31) / 32 * 4;
  out->info.assign(sizeof(platform::BITMAPINFOHEADER) + (oneBit ? 2 * sizeof(platform::RGBQUAD) : 0), 0);
  out->bits.assign(rowBytes * size_t(bm.bmHeight), 0);
  platform::BITMAPINFOHEADER &h = out->Info()->bmiHeader;
  h.biSize = platform::kInfoHeaderSize;
  h.biWidth = bm.bmWidth;
  h.biHeight = -bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(out->bitCount);
  h.biCompression = platform::BI_RGB;
  h.biClrUsed = oneBit ? 2 : 0;
  return platform::GetDIBits(dc, bitmap, 0, uint32_t(bm.bmHeight), out->bits.data(), out->bits.size(), out->Info(),
                             out->info.size(), platform::DIB_RGB_COLORS) == bm.bmHeight;
}

// Where a pass draws from: a memory context holding the bitmap, or its
// device-independent rows; `at` is the top-left of the source rect in it.
struct Surface {
  HDC dc = 0;
  DibPixels *dib = nullptr;
  Point at{};
};

class ImageCopy {
 public:
  ImageCopy(HDC port, const Rect &source, const Rect &dest) : port_(port), source_(source), dest_(dest) {
    oldText_ = platform::GetTextColor(port);
    oldBack_ = platform::GetBkColor(port);
  }
  ~ImageCopy() {
    (void)platform::SetTextColor(port_, oldText_);
    (void)platform::SetBkColor(port_, oldBack_);
  }
  bool Stretched() const { return Width(source_) != Width(dest_) || Height(source_) != Height(dest_); }

  // Draws the surface's source rect onto the destination in the pair.
  void Pass(Surface &from, COLORREF x, COLORREF y, uint32_t rop) {
    const int sw = Width(source_), sh = Height(source_), dw = Width(dest_), dh = Height(dest_);
    if (from.dib) {
      from.dib->SetPair(x, y);
      if (!platform::StretchDIBits(port_, dest_.left, dest_.top, dw, dh, from.at.h, from.at.v, sw, sh,
                                   from.dib->bits.data(), from.dib->bits.size(), from.dib->Info(),
                                   from.dib->info.size(), platform::DIB_RGB_COLORS, rop)) {
        DInternalWarn("StretchDIBits failed, because of smartheap?");
      }
      return;
    }
    (void)platform::SetTextColor(port_, x);
    (void)platform::SetBkColor(port_, y);
    if (Stretched()) {
      (void)platform::StretchBlt(port_, dest_.left, dest_.top, dw, dh, from.dc, from.at.h, from.at.v, sw, sh, rop);
    } else {
      (void)platform::BitBlt(port_, dest_.left, dest_.top, dw, dh, from.dc, from.at.h, from.at.v, rop);
    }
  }
  void MaskBlt(HDC image, HBITMAP mask, COLORREF x, COLORREF y) {
    (void)platform::SetTextColor(port_, x);
    (void)platform::SetBkColor(port_, y);
    (void)platform::MaskBlt(port_, dest_.left, dest_.top, Width(dest_), Height(dest_), image, source_.left, source_.top,
                            mask, source_.left, source_.top, kCopyWhereMasked);
  }
  // The destination painted in the colour with the normal pen.
  void PaintBack(DColor back) {
    const Rect engine = DMapRectToZR(&dest_);
    DSelectNormPen(back, kImageWhite);
    DPaintRect(&engine);
  }

 private:
  static int Width(const Rect &r) { return r.right - r.left; }
  static int Height(const Rect &r) { return r.bottom - r.top; }
  HDC port_;
  Rect source_, dest_;
  COLORREF oldText_, oldBack_;
};

// A memory context compatible with the port, holding the engine palette.
// Deleting it lets go of the bitmap and palette it selects, so they are
// not selected back out first.
class MemoryDC {
 public:
  explicit MemoryDC(HDC port) : dc_(platform::CreateCompatibleDC(port)) {
    if (dc_ && gDefaultWinPalette) {
      (void)platform::SelectPalette(dc_, platform::HPALETTE(gDefaultWinPalette), false);
      (void)platform::RealizePalette(dc_);
    }
  }
  ~MemoryDC() {
    if (dc_ && !platform::DeleteDC(dc_)) DInternalWarn("del maskdc(3)");
  }
  HDC dc() const { return dc_; }
  // Selects the bitmap: false when it could not be.
  bool Select(HBITMAP bitmap) { return platform::SelectObject(dc_, bitmap) != 0; }

 private:
  HDC dc_;
};

// A printer that does not print through bitmaps takes the image's rows
// stretched with a plain copy.
void PrintImage(HDC port, HBITMAP host, const Rect &source, const Rect &dest, int32 depth) {
  MemoryDC reader(0);
  DibPixels dib;
  if (!reader.dc() || !ReadDib(reader.dc(), host, depth == 1, &dib)) {
    DInternalWarn("GetDIBits failure");
    return;
  }
  dib.SetPair(kBlackRef, kWhiteRef);
  if (!platform::StretchDIBits(port, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.left,
                               source.top, source.right - source.left, source.bottom - source.top, dib.bits.data(),
                               dib.bits.size(), dib.Info(), dib.info.size(), platform::DIB_RGB_COLORS,
                               platform::SRCCOPY)) {
    DInternalWarn("StretchDIBits failed, because of smartheap?");
  }
}

// A one-bit image without a mask.
void CopyOneBit(ImageCopy &copy, Surface &image, DColor fore, DColor back) {
  if (back == kImageWhite) {
    copy.Pass(image, RefOf(fore), kWhiteRef, platform::SRCCOPY);
    return;
  }
  if (back != kDTransparent) copy.PaintBack(back);
  copy.Pass(image, kBlackRef, kWhiteRef, platform::SRCAND);
  copy.Pass(image, RefOf(fore), kBlackRef, platform::SRCPAINT);
}

// A one-bit image through its mask, pass by pass.
void CopyOneBitMasked(ImageCopy &copy, Surface &image, Surface &mask, DColor fore, DColor back) {
  if (DGetDepth() == 1) {
    copy.Pass(mask, kBlackRef, kWhiteRef, platform::MERGEPAINT);
    copy.Pass(image, kBlackRef, kWhiteRef, platform::SRCAND);
    return;
  }
  // A transparent back keeps the destination under clear pixels: only the
  // set pixels are drawn.
  if (back != kDTransparent) {
    copy.Pass(mask, kBlackRef, kWhiteRef, platform::SRCAND);
    const HDC port = HDC(gPort.hdc);
    const platform::HBRUSH brush = platform::CreateSolidBrush(RefOf(back));
    const platform::HGDIOBJ oldBrush = brush ? platform::SelectObject(port, brush) : 0;
    copy.Pass(mask, kWhiteRef, kBlackRef, kBrushAndSourceOrDest);
    if (oldBrush) (void)platform::SelectObject(port, oldBrush);
    if (brush) (void)platform::DeleteObject(brush);
  }
  copy.Pass(image, kBlackRef, kWhiteRef, platform::SRCAND);
  copy.Pass(image, RefOf(fore), kBlackRef, platform::SRCPAINT);
}

// A bitmap deleted when it goes out of scope.
struct OwnedBitmap {
  HBITMAP bitmap;
  ~OwnedBitmap() {
    if (bitmap) (void)platform::DeleteObject(bitmap);
  }
};

// A colour image through its mask: its pixels outside the mask are cleared
// in a copy of the source rect, which is painted over the mask's black
// silhouette.
void CopyColourMasked(ImageCopy &copy, HDC image, Surface &mask, const Rect &source, bool viaDib) {
  const HDC port = HDC(gPort.hdc);
  const int32 width = source.right - source.left, height = source.bottom - source.top;
  const OwnedBitmap copyBitmap{platform::CreateCompatibleBitmap(port, width, height)};
  MemoryDC cleared(port);
  if (!cleared.dc() || !copyBitmap.bitmap || !cleared.Select(copyBitmap.bitmap)) {
    DInternalWarn("ICopyImage: sel src failed (2)");
    return;
  }
  (void)platform::BitBlt(cleared.dc(), 0, 0, width, height, image, source.left, source.top, platform::SRCCOPY);
  (void)platform::SetTextColor(cleared.dc(), kBlackRef);
  (void)platform::SetBkColor(cleared.dc(), kWhiteRef);
  (void)platform::BitBlt(cleared.dc(), 0, 0, width, height, mask.dc, source.left, source.top, kDestAndNotSource);
  copy.Pass(mask, kBlackRef, kWhiteRef, platform::SRCAND);
  if (IGetExportMode() == kExportPanelImage) return;
  DibPixels clearedDib;
  Surface clearedSurface{cleared.dc(), nullptr, Point{0, 0}};
  if (viaDib) {
    if (ReadDib(cleared.dc(), copyBitmap.bitmap, false, &clearedDib)) {
      clearedSurface.dib = &clearedDib;
    } else {
      DPrintf("ICopyImage: GetDIBits failed!!!  Trying not forceCorrectColors.");
    }
  }
  copy.Pass(clearedSurface, kBlackRef, kWhiteRef, platform::SRCPAINT);
}
}  // namespace

void ICopyImage(platform::HBITMAP host, const Rect *source, const Rect *dest, DColor fore, DColor back, ImageID mask,
                int32 depth) {
  const HDC port = HDC(gPort.hdc);
  if (!port) {
    DWarn("no gPort.hdc");
    return;
  }
  if (gPort.printing && !ThePrintState().bitmapPrintMode) {
    PrintImage(port, host, *source, *dest, depth);
    return;
  }
  MemoryDC memory(port);
  if (!memory.dc()) {
    DPrintf("ICopyImage: no hMemoryDC.  Can't copy image.");
    return;
  }
  const bool oneBit = depth == 1;
  const HBITMAP maskBitmap = mask ? HBITMAP(IValidEntry(mask)->words[1]) : 0;
  // forceCorrectColors reads the bitmaps before they are selected.
  bool viaDib = WForceCorrectColors();
  DibPixels imageDib, maskDib;
  if (viaDib && (!ReadDib(memory.dc(), host, oneBit, &imageDib) ||
                 (maskBitmap && !ReadDib(memory.dc(), maskBitmap, true, &maskDib)))) {
    DPrintf("ICopyImage: GetDIBits failed!!!  Trying not forceCorrectColors.");
    viaDib = false;
  }
  if (!memory.Select(host)) {
    DInternalWarn("sel src failed (1)");
    return;
  }
  ImageCopy copy(port, *source, *dest);
  Surface image{memory.dc(), viaDib ? &imageDib : nullptr, Point{source->top, source->left}};
  if (!mask) {
    if (oneBit) {
      CopyOneBit(copy, image, fore, back);
      return;
    }
    // Colour images show their own pixels; another back fills the
    // destination first.
    if (back != kImageWhite && back != kDTransparent) copy.PaintBack(back);
    copy.Pass(image, kBlackRef, kWhiteRef, platform::SRCCOPY);
    return;
  }
  if (!maskBitmap) {
    DInternalWarn("couldn't select mask(3)");
    return;
  }
  const bool plain = !viaDib && !copy.Stretched();
  if (plain && oneBit && back != kDTransparent && DGetDepth() != 1) {
    copy.MaskBlt(memory.dc(), maskBitmap, RefOf(fore), RefOf(back));
    return;
  }
  if (plain && !oneBit && IGetExportMode() != kExportPanelImage) {
    copy.MaskBlt(memory.dc(), maskBitmap, kBlackRef, kWhiteRef);
    return;
  }
  MemoryDC maskDC(port);
  if (!maskDC.dc()) {
    DInternalWarn("couldn't get hMaskDC (3)");
    return;
  }
  if (!maskDC.Select(maskBitmap)) {
    DInternalWarn("couldn't select mask(3)");
    return;
  }
  Surface maskSurface{maskDC.dc(), viaDib ? &maskDib : nullptr, Point{source->top, source->left}};
  if (oneBit) {
    CopyOneBitMasked(copy, image, maskSurface, fore, back);
  } else {
    CopyColourMasked(copy, memory.dc(), maskSurface, *source, viaDib);
  }
}
