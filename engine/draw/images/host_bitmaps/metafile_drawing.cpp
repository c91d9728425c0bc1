// Drawing a metafile image (kind 16): played straight onto the port while
// printing or while the bitmap cache renders it, else drawn from the
// cache's rendering of the metafile at the target's size and the port's
// depth, rendered (with the mask of what it covers) when there is none.
#include <cstring>
#include <vector>

#include "draw/images/dib_blocks.h"
#include "draw/images/image_drawing.h"
#include "draw/images/metafile_cache.h"
#include "platform/metafile.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/regions.h"
#include "zr/window_port.h"

namespace {
constexpr uInt16 kPaletteVersion = 0x300;

// The metafile's palette as a logical palette, 0 when it carries none.
platform::HPALETTE MetafilePalette(platform::HENHMETAFILE metafile) {
  const uInt32 count = platform::GetEnhMetaFilePaletteEntries(metafile, 0, nullptr);
  if (count == 0 || count == 0xFFFFFFFF || count > 0xFFFF) return 0;
  std::vector<uInt8> block(sizeof(platform::LOGPALETTE) + count * sizeof(platform::PALETTEENTRY), 0);
  auto *palette = reinterpret_cast<platform::LOGPALETTE *>(block.data());
  palette->palVersion = kPaletteVersion;
  palette->palNumEntries = uInt16(count);
  if (platform::GetEnhMetaFilePaletteEntries(metafile, count, palette->palPalEntry) != count) return 0;
  return platform::CreatePalette(palette);
}

platform::RECT OSRect(const Rect &r) { return platform::RECT{r.left, r.top, r.right, r.bottom}; }

// Plays the metafile into the rect of the context with its palette.
void Play(platform::HDC dc, platform::HENHMETAFILE metafile, platform::HPALETTE palette, const Rect &rect) {
  platform::HPALETTE old = 0;
  if (palette) {
    old = platform::SelectPalette(dc, palette, false);
    (void)platform::RealizePalette(dc);
  }
  const platform::RECT r = OSRect(rect);
  (void)platform::PlayEnhMetaFile(dc, metafile, &r);
  if (old) (void)platform::SelectPalette(dc, old, false);
}

// The metafile rendered white-backed at the size into a pixmap made for
// the port's window, and turned into a device bitmap of the port through a
// device-independent copy read with the metafile's palette: 0 when the
// pixmap or the copy cannot be had.
platform::HBITMAP Render(platform::HENHMETAFILE metafile, platform::HPALETTE palette, const Rect &size) {
  ImageID pixmap = 0;
  if (ICreatePixmap(IGetPortWindow(), &size, 0, &pixmap, 0) != kErrNone) return 0;
  const int32 width = size.right, height = size.bottom;
  const platform::HDC dc = platform::CreateCompatibleDC(platform::HDC(gPort.hdc));
  platform::HBITMAP made = 0;
  if (dc) {
    const auto bitmap = platform::HBITMAP(IValidEntry(pixmap)->words[1]);
    const platform::HGDIOBJ old = platform::SelectObject(dc, bitmap);
    (void)platform::PatBlt(dc, 0, 0, width, height, platform::WHITENESS);
    Play(dc, metafile, palette, size);
    (void)platform::SelectObject(dc, old);
    platform::HPALETTE oldPalette = palette ? platform::SelectPalette(dc, palette, false) : 0;
    platform::BITMAPINFO info{};
    info.bmiHeader.biSize = platform::kInfoHeaderSize;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = platform::BI_RGB;
    std::vector<uInt8> rows(size_t(width) * size_t(height) * 4);
    if (platform::GetDIBits(dc, bitmap, 0, uInt32(height), rows.data(), rows.size(), &info, sizeof info.bmiHeader,
                            platform::DIB_RGB_COLORS) == height)
      made = IDIBToDevice(platform::HDC(gPort.hdc), &info, rows.data());
    if (oldPalette) (void)platform::SelectPalette(dc, oldPalette, false);
    (void)platform::DeleteDC(dc);
  }
  (void)IRelease(pixmap);
  return made;
}

// The one-bit pixmap of the pixels the metafile covers at the size, drawn
// in the caller's colours; 0 when it covers them all.
ImageID RenderMask(ImageID image, const Rect &size, DColor fore, DColor back, DColor foreBW, DColor backBW) {
  UHandle bits = nullptr;
  int32 solid = 1;
  const int32 before = ISetMetaCacheSwitch(0);
  const MgErr err = IIsSolid(image, &size, fore, back, foreBW, backBW, &bits, &solid);
  (void)ISetMetaCacheSwitch(before);
  ImageID mask = 0;
  if (err == kErrNone && !solid && bits && ICreatePixmap(IGetPortWindow(), &size, 1, &mask, 0) == kErrNone) {
    const int32 rowBytes = (size.right + 15) / 16 * 2;
    if (IPutHostBits(mask, 0, 1, &size, rowBytes, *bits, DSGetHandleSize(bits)) != kErrNone) {
      (void)IRelease(mask);
      mask = 0;
    }
  }
  if (bits) (void)DSDisposeHandle(bits);
  return mask;
}
}  // namespace

void IDrawMetafile(ImageID image, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor foreBW,
                   DColor backBW) {
  const ImageEntry *entry = IValidEntry(image);
  const auto metafile = platform::HENHMETAFILE(entry->words[0]);
  if (!metafile || !entry->words[1]) return;
  Rect target = dest ? *dest : IPictInfoOf(entry)->bounds;
  if (source && dest) {
    const Rect bounds = IPictInfoOf(entry)->bounds;
    target = Rect{0, 0, int16(bounds.bottom - bounds.top), int16(bounds.right - bounds.left)};
    DMapRect(&target, source, dest);
  }
  WClipState clip{};
  WLimitClip(dest ? dest : &target, &clip);
  const Rect onWindow = DMapRectToOS(&target);
  const int32 depth = gPort.depth;
  const bool cached = IMetaCacheSwitch() && !gPort.printing;
  const platform::HPALETTE palette = IMetaCacheSwitch() ? MetafilePalette(metafile) : 0;
  if (!cached) {
    if (gPort.hdc) Play(platform::HDC(gPort.hdc), metafile, palette, onWindow);
  } else {
    const Rect size{0, 0, int16(target.bottom - target.top), int16(target.right - target.left)};
    int32 index = IMetaCacheFind(uintptr_t(metafile), size);
    if (index >= 0 && IMetaCacheEntry(index)->depth != depth) {
      IFreeMetaBitmap(index);
      index = -1;
    }
    if (index >= 0) {
      IMetaCacheUse(index);
      const MetaBitmapEntry *hit = IMetaCacheEntry(index);
      ICopyImage(hit->bitmap, &size, &onWindow, kImageBlack, kImageWhite, hit->mask, depth);
    } else if (!DEmptyRect(&size)) {
      const platform::HBITMAP bitmap = Render(metafile, palette, size);
      if (bitmap) {
        const ImageID mask = RenderMask(image, size, fore, back, foreBW, backBW);
        const MetaBitmapEntry made{uintptr_t(metafile), bitmap, mask, size, depth, 1};
        ICopyImage(bitmap, &size, &onWindow, kImageBlack, kImageWhite, mask, depth);
        if (IMetaCacheStore(made) < 0) {
          // A cache that cannot grow: drawn once.
          (void)platform::DeleteObject(bitmap);
          if (mask) (void)IRelease(mask);
        }
      }
    }
    IMetaCacheAge();
  }
  if (palette) (void)platform::DeleteObject(palette);
  WRestoreClip(&clip);
}
