// Resizing a pixmap: its bitmap is replaced by one of the new rect's size
// compatible with the port's context, keeping (when asked) the pixels the
// old and new rects share.
#include <vector>

#include "draw/images/image_entries.h"
#include "platform/gdi/gdi.h"
#include "zr/draw_port.h"

namespace {
// Host rows of the part of rect the pixmap holds, at the depth.
struct KeptBits {
  Rect rect{};
  int32 depth = 0;
  int32 rowBytes = 0;
  std::vector<uInt8> bits;
};

void KeepBits(ImageID image, const Rect &rect, int32 depth, KeptBits *kept) {
  Rect shared;
  if (!DSectRect(&rect, &IPixmapOf(IValidEntry(image))->bounds, &shared)) return;
  int32 size = 0;
  kept->depth = depth;
  kept->rect = shared;
  if (IGetHostBits(image, 0, &kept->depth, &kept->rect, &kept->rowBytes, &size, nullptr, nullptr) != kErrNone) return;
  kept->bits.resize(size_t(size));
  if (IGetHostBits(image, 0, &kept->depth, &kept->rect, &kept->rowBytes, &size, kept->bits.data(), nullptr) != kErrNone)
    kept->bits.clear();
}
}  // namespace

MgErr IResizePixmap(ImageID image, WindHandle window, const Rect *rect, int32 depth, int32 keep) {
  ImageEntry *entry = IValidEntry(image);
  if (entry->kind != kPixmapImage || !rect) return kErrArg;
  if (!window) return kErrNoWindow;
  if (!gPort.hdc) return kErrNone;
  PixmapRecord *record = IPixmapOf(entry);
  if (depth == 0) depth = gPort.depth;
  if (depth == -1) depth = record->depth;
  if (depth == record->depth && DEqualRect(rect, &record->bounds) && entry->words[1]) return kErrNone;
  const platform::HBITMAP bitmap =
      platform::CreateCompatibleBitmap(platform::HDC(gPort.hdc), rect->right - rect->left, rect->bottom - rect->top);
  platform::BITMAP info{};
  if (bitmap) (void)platform::GetObject(bitmap, sizeof info, &info);
  // The pixels are kept at the depth the new bitmap has, so that they can
  // be put back into it.
  KeptBits kept;
  if (keep && entry->words[1] && bitmap) KeepBits(image, *rect, int32(info.bmPlanes) * info.bmBitsPixel, &kept);
  entry = IValidEntry(image);
  if (entry->words[1]) (void)platform::DeleteObject(platform::HGDIOBJ(entry->words[1]));
  entry->words[1] = bitmap;
  if (!bitmap) return kErrNoImageRecord;
  record = IPixmapOf(entry);
  record->bounds = *rect;
  record->depth = int32(info.bmPlanes) * info.bmBitsPixel;
  if (!kept.bits.empty())
    (void)IPutHostBits(image, 0, kept.depth, &kept.rect, kept.rowBytes, kept.bits.data(), int32(kept.bits.size()));
  return kErrNone;
}
