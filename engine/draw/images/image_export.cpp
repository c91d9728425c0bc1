// A pixmap's pixels handed out: as host bits with their colour table in
// DS handles of {count, items}, and written as JPEG or PNG files.
#include <cstring>

#include "draw/codecs/image_codecs.h"
#include "draw/codecs/jpeg_codec.h"
#include "draw/images/image_entries.h"
#include "zr/memory.h"

namespace {
// The image's rect at the depth in handles made for the purpose.
struct ExportedPixels {
  UHandle bits = DSNewHandle(0);
  UHandle colours = DSNewHandle(0);
  int32 depth;
  int32 count = 0;
  Rect rect{0, 0, 0, 0};
  MgErr err;

  // The default initialisers run first, so both handles exist or are null before the body tests
  // them. One null handle gives kErrMemFull without asking for the pixels.
  ExportedPixels(ImageID image, int32 depth) : depth(depth) {
    err = bits && colours ? IGetImageData(image, &this->depth, bits, nullptr, colours, &count, &rect) : kErrMemFull;
  }
  ~ExportedPixels() {
    if (bits) (void)DSDisposeHandle(bits);
    if (colours) (void)DSDisposeHandle(colours);
  }
  // Skips the 4-byte size in front of the bits; valid only while err is kErrNone, since the handle
  // starts with no bytes.
  const uInt8 *Pixels() const { return *bits + 4; }
  const DColor *Colours() const { return reinterpret_cast<const DColor *>(*colours + 4); }
};
}  // namespace

MgErr IGetImageData(ImageID image, int32 *depth, UHandle bits, Point *corner, UHandle colours, int32 *count,
                    Rect *rect) {
  // Only corner may be null.
  if (!depth || !bits || !colours || !count || !rect || !DSIsHandle(bits) || !DSIsHandle(colours)) return kErrArg;
  *count = INumColorsForDepth(depth);
  int32 rowBytes = 0, size = 0;
  // With null buffers this first pass only yields the size that the handles must be given.
  if (const MgErr err = IGetHostBits(image, 0, depth, rect, &rowBytes, &size, nullptr, nullptr)) return err;
  // Each handle has 4 bytes for its count in front: 256 colours take 1,028 bytes. Both are resized
  // before either is dereferenced, as resizing can move a block.
  if (DSSetHandleSize(bits, size + 4) != kErrNone || DSSetHandleSize(colours, 4 * *count + 4) != kErrNone)
    return kErrMemFull;
  std::memcpy(*bits, &size, 4);
  std::memcpy(*colours, count, 4);
  const MgErr err =
      IGetHostBits(image, 0, depth, rect, &rowBytes, &size, *bits + 4, reinterpret_cast<DColor *>(*colours + 4));
  if (err != kErrNone) return err;
  // Taken before the rect is moved to 0, 0: top 10, left 20, bottom 50, right 100 gives corner
  // {10, 20} and a rect with right 80 and bottom 40, which the file writers pass as width and
  // height.
  if (corner) *corner = Point{rect->top, rect->left};
  DOffsetRect(rect, int16(-rect->left), int16(-rect->top));
  return kErrNone;
}

MgErr IImageToJPEG(Path path, ImageID image, int32 depth, int32 quality) {
  const ExportedPixels pixels(image, depth);
  if (pixels.err != kErrNone) return pixels.err;
  // The JPEG writer answers true or false, so every failure becomes kErrGeneric; the PNG writer's
  // own error is returned unchanged.
  return ZRImageDataToJPEG(path, quality, pixels.rect.right, pixels.rect.bottom, pixels.depth, pixels.Pixels(),
                           pixels.Colours())
             ? kErrNone
             : kErrGeneric;
}

MgErr IImageToPNG(Path path, ImageID image, int32 depth, int32 level) {
  const ExportedPixels pixels(image, depth);
  if (pixels.err != kErrNone) return pixels.err;
  return ZRImageDataToPNG(path, level, pixels.rect.right, pixels.rect.bottom, pixels.depth, pixels.Pixels(),
                          pixels.Colours(), pixels.count);
}
