// The image layer's side of the system clipboard. Pictures are never read
// from it, so that only text crosses from other programs (the window layer
// reads it); images put on it are copies in this process's drawing
// objects, which stay inside the engine.
#include <cstring>
#include <vector>

#include "draw/codecs/picture_files.h"
#include "draw/images/image_entries.h"
#include "platform/clipboard/clipboard.h"
#include "platform/metafile.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/clipboard.h"
#include "zr/debug.h"
#include "zr/image_clipboard.h"
#include "zr/memory.h"

namespace {
// The version number that Windows expects in every LOGPALETTE handed to CreatePalette.
constexpr uint16_t kClipPaletteVersion = 0x300;
constexpr uint32_t kClipSourceCopy = 0x00CC0020;

// A copy of the pixmap's bitmap, same size, planes and bits per pixel.
platform::HBITMAP CopyPixmapBitmap(platform::HBITMAP source) {
  // The bitmap's own size and format are read first, so the copy gets the same planes and bits per
  // pixel and the blit needs no colour conversion. Every failure returns 0 with nothing left
  // allocated; on success the caller owns the copy.
  platform::BITMAP info{};
  if (!platform::GetObject(source, sizeof info, &info)) return 0;
  const platform::HBITMAP copy =
      platform::CreateBitmap(info.bmWidth, info.bmHeight, info.bmPlanes, info.bmBitsPixel, nullptr);
  if (!copy) return 0;
  const platform::HDC from = platform::CreateCompatibleDC(0), to = platform::CreateCompatibleDC(0);
  bool copied = false;
  if (from && to) {
    // A bitmap can be read or drawn through a DC only while selected into it. The old objects go
    // back before the DCs are deleted, which also leaves the copy unselected, as it must be before
    // it is handed to the clipboard or deleted.
    const platform::HGDIOBJ oldFrom = platform::SelectObject(from, source);
    const platform::HGDIOBJ oldTo = platform::SelectObject(to, copy);
    copied = platform::BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, kClipSourceCopy);
    (void)platform::SelectObject(from, oldFrom);
    (void)platform::SelectObject(to, oldTo);
  }
  if (from) (void)platform::DeleteDC(from);
  if (to) (void)platform::DeleteDC(to);
  if (!copied) {
    (void)platform::DeleteObject(copy);
    return 0;
  }
  return copy;
}

// A logical palette holding every entry of the engine's palette.
platform::HPALETTE CopyEnginePalette() {
  const auto engine = platform::HPALETTE(gDefaultWinPalette);
  if (!engine) return 0;
  // With a null buffer the call only reports how many entries there are, which sizes the block for
  // the second call.
  const unsigned count = platform::GetPaletteEntries(engine, 0, 0, nullptr);
  if (!count) return 0;
  // LOGPALETTE ends in an array already declared with one entry, so adding count entries to its
  // size leaves room for one more than is filled.
  std::vector<uint8_t> block(sizeof(platform::LOGPALETTE) + count * sizeof(platform::PALETTEENTRY));
  auto *palette = reinterpret_cast<platform::LOGPALETTE *>(block.data());
  palette->palVersion = kClipPaletteVersion;
  palette->palNumEntries = uint16_t(count);
  (void)platform::GetPaletteEntries(engine, 0, count, palette->palPalEntry);
  return platform::CreatePalette(palette);
}
}  // namespace

MgErr IGetClipboard(ImageID *image) {
  // The caller's image is cleared, so it holds no stale ID beside the kErrNotFound that every call
  // returns. A null pointer is accepted.
  if (image) *image = 0;
  return kErrNotFound;
}

MgErr ISetClipboard(ImageID image) {
  const ImageEntry *entry = IValidEntry(image);
  if (!platform::OpenClipboard(platform::HWND(WRootOSWindow()))) return kErrNone;
  (void)platform::EmptyClipboard();
  if (entry->kind == kPixmapImage) {
    const PixmapRecord *pixmap = IPixmapOf(entry);
    const int32 depth = pixmap->depth;
    // SetClipboardData passes ownership to the system when it succeeds, which is why each copy
    // below is deleted only when that call fails. The engine's own bitmap is never handed over, so
    // the image stays usable.
    if (const platform::HBITMAP copy = CopyPixmapBitmap(platform::HBITMAP(entry->words[1]))) {
      if (!platform::SetClipboardData(platform::CF_BITMAP, copy)) (void)platform::DeleteObject(copy);
      // Pixels of 8 bits or less are indexes into a palette, so the palette goes along for the
      // receiving program to find the right colours. Deeper pixels hold their colours themselves.
      if (depth <= 8)
        if (const platform::HPALETTE palette = CopyEnginePalette())
          if (!platform::SetClipboardData(platform::CF_PALETTE, palette)) (void)platform::DeleteObject(palette);
    }
  } else if (entry->kind == kEMFImage) {
    // A null file name makes the copy a metafile held in memory.
    const platform::HENHMETAFILE copy = platform::CopyEnhMetaFileA(platform::HENHMETAFILE(entry->words[0]), nullptr);
    if (!copy) {
      DPrintf("ISetClipboard: Copying Enhanced Metafile for Clipboard failed!!");
    } else if (!platform::SetClipboardData(platform::CF_ENHMETAFILE, copy)) {
      (void)platform::DeleteEnhMetaFile(copy);
    }
  }
  (void)platform::CloseClipboard();
  WClipboardMarkCurrent();
  return kErrNone;
}

// Turns a bitmap into one block holding header, colour table and rows, as IFillBitmapInfoHeader
// lays them out. The caller owns the block and frees it with AZDisposePtr; null means failure.
// GetDIBits needs a bitmap that is not selected into a DC.
UPtr IBitmapToDIB(platform::HBITMAP bitmap, platform::HPALETTE palette) {
  platform::BITMAP info{};
  if (!bitmap || !platform::GetObject(bitmap, sizeof info, &info)) return nullptr;
  int32 depth = int32(info.bmPlanes) * info.bmBitsPixel;
  // Anything deeper than 8 bits is converted to 24, which needs no colour table: a 32-bit bitmap 5
  // wide and 2 high gives rows of 16 bytes, 32 bytes of pixels after a 40-byte header.
  if (depth > 8) depth = 24;
  platform::BITMAPINFOHEADER header{};
  IFillBitmapInfoHeader(&header, info.bmWidth, info.bmHeight, depth);
  const size_t colours = depth <= 8 ? size_t(1) << depth : 0;
  const size_t infoSize = sizeof header + colours * sizeof(platform::RGBQUAD);
  UPtr dib = AZNewPClr(infoSize + header.biSizeImage);
  if (!dib) return nullptr;
  // The header must be in place before GetDIBits, which reads the wanted size and format from it
  // and writes the colour table behind it.
  std::memcpy(dib, &header, sizeof header);
  const platform::HDC screen = platform::GetDC(0);
  const platform::HPALETTE used = palette ? palette : platform::HPALETTE(gDefaultWinPalette);
  const platform::HPALETTE old = screen && used ? platform::SelectPalette(screen, used, false) : 0;
  if (screen && used) (void)platform::RealizePalette(screen);
  const int lines =
      screen ? platform::GetDIBits(screen, bitmap, 0, uint32_t(info.bmHeight), dib + infoSize, header.biSizeImage,
                                   reinterpret_cast<platform::BITMAPINFO *>(dib), infoSize, platform::DIB_RGB_COLORS)
             : 0;
  // The previous palette goes back before the screen DC is released, since that DC is shared with
  // other users.
  if (old) (void)platform::SelectPalette(screen, old, false);
  if (screen) (void)platform::ReleaseDC(0, screen);
  if (!lines) {
    DInternalWarn("GetDIBits failure");
    (void)AZDisposePtr(dib);
    return nullptr;
  }
  return dib;
}
