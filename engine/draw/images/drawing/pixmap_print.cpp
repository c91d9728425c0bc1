// Printing a pixmap band by band: its pixels are read as 32-bit
// device-independent rows and stretched onto each graphics band the
// printer hands out, at the printer's resolution divided by the print
// job's scale (72 pixels of the pixmap make an inch at scale 1).
#include <new>
#include <vector>

#include "draw/images/image_drawing.h"
#include "editor/print_state.h"
#include "platform/printer.h"
#include "zr/debug.h"
#include "zr/draw_port.h"

namespace {
constexpr float kPixmapDpi = 72;

// The pixmap's rows read through a screen context with the engine
// palette; false (told) when they cannot be had.
bool ReadRows(platform::HBITMAP bitmap, const platform::BITMAP &bm, std::vector<uint8_t> *rows,
              platform::BITMAPINFO *info) {
  try {
    rows->resize(size_t(bm.bmWidth) * size_t(bm.bmHeight) * 4);
  } catch (const std::bad_alloc &) {
    DInternalWarn("theDIB is null");
    return false;
  }
  info->bmiHeader = platform::BITMAPINFOHEADER{
      platform::kInfoHeaderSize, bm.bmWidth, -bm.bmHeight, 1, 32, platform::BI_RGB, 0, 0, 0, 0, 0};
  const platform::HDC screen = platform::GetDC(0);
  if (!screen) {
    DInternalWarn("GetDIBits failure");
    return false;
  }
  const platform::HPALETTE old =
      gDefaultWinPalette ? platform::SelectPalette(screen, platform::HPALETTE(gDefaultWinPalette), false) : 0;
  if (old) (void)platform::RealizePalette(screen);
  const int lines = platform::GetDIBits(screen, bitmap, 0, uint32_t(bm.bmHeight), rows->data(), rows->size(), info,
                                        sizeof *info, platform::DIB_RGB_COLORS);
  if (old) (void)platform::SelectPalette(screen, old, false);
  (void)platform::ReleaseDC(0, screen);
  if (lines != bm.bmHeight) {
    DInternalWarn("GetDIBits failure");
    return false;
  }
  return true;
}

bool Supports(platform::HDC printer, int32_t escape) {
  return platform::Escape(printer, platform::QUERYESCSUPPORT, sizeof escape, &escape, nullptr) > 0;
}
}  // namespace

void IPrintPixmap(ImageID image, platform::HDC printer) {
  const ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kPixmapImage) return;
  const auto bitmap = platform::HBITMAP(entry->words[1]);
  platform::BITMAP bm{};
  if (platform::GetObject(bitmap, sizeof bm, &bm) != int(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    DInternalWarn("GetObject failed");
    return;
  }
  std::vector<uint8_t> rows;
  platform::BITMAPINFO info{};
  if (!ReadRows(bitmap, bm, &rows, &info)) return;

  const uintptr_t portDC = gPort.hdc;
  gPort.hdc = uintptr_t(printer);
  (void)platform::SetStretchBltMode(printer, platform::COLORONCOLOR);
  // A scale that is not positive would print nothing or divide by zero:
  // such a job prints at scale 1.
  const float scale = ThePrintState().jobScale > 0 ? ThePrintState().jobScale : 1;
  const int width =
      int(bm.bmWidth * float(platform::GetDeviceCaps(printer, platform::LOGPIXELSX)) / kPixmapDpi / scale);
  const int height =
      int(bm.bmHeight * float(platform::GetDeviceCaps(printer, platform::LOGPIXELSY)) / kPixmapDpi / scale);
  // The platform's printers have no band-information escape: every band
  // they hand out takes graphics.
  if (Supports(printer, platform::NEXTBAND)) {
    platform::RECT band{};
    while (platform::Escape(printer, platform::NEXTBAND, 0, nullptr, &band) > 0 && band.right > band.left &&
           band.bottom > band.top) {
      if (!platform::StretchDIBits(printer, 0, 0, width, height, 0, 0, bm.bmWidth, bm.bmHeight, rows.data(),
                                   rows.size(), &info, sizeof info, platform::DIB_RGB_COLORS, platform::SRCCOPY)) {
        DInternalWarn("StretchDIBits failed, because of smartheap?");
      }
    }
  }
  gPort.hdc = portDC;
}
