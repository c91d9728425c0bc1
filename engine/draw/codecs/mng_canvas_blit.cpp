// 32-bit pixels with alpha onto the current port through the 3-D pixel
// exchange.
//
// Row order. The exchange and the scratch buffer hold their rows
// bottom-up: memory row 0 is the destination's bottom row. Composition
// therefore walks the destination from the bottom, and destination row i
// takes the source rect's row k = floor(i x sourceHeight / height) counted
// from the rect's bottom, that is image row (rect.bottom - 1 - k). Where
// that image row is stored depends on the source: an MNG canvas stores
// image row y at row (rows - 1 - y), a picture's bitmap at row y. Columns
// run left to right on both sides: column j takes the rect's column
// floor(j x sourceWidth / width). The products are taken in 64 bits, so
// the division is exact.
#include "draw/codecs/mng_canvas_blit.h"

#include <cstddef>
#include <cstdint>

#include "draw/codecs/png_chunk_check.h"
#include "zr/geometry.h"
#include "zr/images.h"
#include "zr/memory.h"

namespace {
int32 gUsers = 0;
UPtr gScratch = nullptr;
int32 gScratchSize = 0;

void FreeScratch() {
  if (gScratch) (void)AZDisposePtr(gScratch);
  gScratch = nullptr;
  gScratchSize = 0;
}

// Makes the scratch buffer hold at least bytes: 0 or 2.
MgErr EnsureScratch(uint64_t bytes) {
  if (bytes > kMaxImageBytes) return kErrMemFull;
  if (gScratch && uint64_t(gScratchSize) >= bytes) return kErrNone;
  FreeScratch();
  gScratch = AZNewPtr(size_t(bytes));
  if (!gScratch) return kErrMemFull;
  gScratchSize = int32(bytes);
  return kErrNone;
}

// One source pixel onto one destination pixel (B, G, R, A).
inline void BlendPixel(const uInt8 *s, uInt8 *d, int32 mode, int32 order) {
  uInt8 b, g, r, a;
  if (order == kMNGBlitARGB) {
    a = s[0], r = s[1], g = s[2], b = s[3];
  } else if (order == kMNGBlitRGBA) {
    r = s[0], g = s[1], b = s[2], a = s[3];
  } else {
    b = s[0], g = s[1], r = s[2], a = s[3];
  }
  if (mode == kMNGCopy || a == 255) {
    d[0] = b, d[1] = g, d[2] = r, d[3] = a;
    return;
  }
  if (a == 0) return;
  // Truncated toward zero: the result lies between d and s.
  d[0] = uInt8(int32(d[0]) + int32(a) * (int32(b) - int32(d[0])) / 255);
  d[1] = uInt8(int32(d[1]) + int32(a) * (int32(g) - int32(d[1])) / 255);
  d[2] = uInt8(int32(d[2]) + int32(a) * (int32(r) - int32(d[2])) / 255);
}

// The byte order of the source's pixels: kMNGBlitARGB, kMNGBlitRGBA or 0
// (B, G, R, A).
int32 ByteOrder(int32 flags) {
  if (flags & (kMNGBlitARGB | kMNGBlitARGBRowsFromTop)) return kMNGBlitARGB;
  return flags & kMNGBlitRGBA;
}

// The stored row of the source rect's row k counted from its bottom.
const uInt8 *SourceRow(const MNGSourcePixels &source, int32 k) {
  const int32 imageRow = source.rect.bottom - 1 - k;
  const bool fromTop = source.flags & (kMNGBlitRowsFromTop | kMNGBlitARGBRowsFromTop);
  const int32 stored = fromTop ? imageRow : source.rows - 1 - imageRow;
  return source.pixels + ptrdiff_t(stored) * source.rowLength * 4;
}
}  // namespace

void MNGBlendRows(const uInt8 *source, uInt8 *destination, int32 width, int32 mode, int32 flags) {
  const int32 order = ByteOrder(flags);
  for (int32 x = 0; x < width; ++x, source += 4, destination += 4) BlendPixel(source, destination, mode, order);
}

void MNGScaleBlend(const MNGSourcePixels &source, uInt8 *destination, int32 width, int32 height, int32 mode) {
  const int64_t sourceWidth = RectWidth(&source.rect), sourceHeight = RectHeight(&source.rect);
  const int32 order = ByteOrder(source.flags);
  for (int32 i = 0; i < height; ++i) {
    const uInt8 *row = SourceRow(source, int32(i * sourceHeight / height)) + ptrdiff_t(source.rect.left) * 4;
    uInt8 *to = destination + ptrdiff_t(i) * width * 4;
    for (int32 j = 0; j < width; ++j, to += 4) BlendPixel(row + (j * sourceWidth / width) * 4, to, mode, order);
  }
}

void MNGBlendOverDest(const MNGSourcePixels &source, uInt8 *destination) {
  const int32 width = RectWidth(&source.rect), height = RectHeight(&source.rect);
  for (int32 i = 0; i < height; ++i)
    MNGBlendRows(SourceRow(source, i) + ptrdiff_t(source.rect.left) * 4, destination + ptrdiff_t(i) * width * 4, width,
                 kMNGOverDest, source.flags);
}

namespace {
// The blit once the scratch buffer is there.
MgErr Compose(const Rect *source, const Rect *dest, const uInt8 *pixels, int32 pixelBytes, int32 blend, int32 flags,
              int32 sourceRowLength) {
  if (!pixels) return kErrNone;
  // The rect must lie in the stored pixels.
  const int64_t rows = sourceRowLength > 0 && pixelBytes > 0 ? pixelBytes / (int64_t(sourceRowLength) * 4) : 0;
  if (source->left < 0 || source->top < 0 || source->right > sourceRowLength || source->bottom > rows) return kErrArg;
  const MNGSourcePixels from{pixels, sourceRowLength, int32(rows), *source, flags};
  const int32 width = RectWidth(dest), height = RectHeight(dest);
  const int32 mode = blend ? kMNGOverDest : kMNGCopy;
  const bool scaled = RectWidth(source) != width || RectHeight(source) != height;
  auto *scratch = reinterpret_cast<uInt8 *>(gScratch);
  if (mode == kMNGOverDest)
    if (const MgErr err = IMesaBuffer(dest, scratch, kGetRawMesaBuffer, width * 4, nullptr, nullptr)) return err;
  if (!scaled && mode == kMNGCopy && (flags == 0 || flags == kMNGBlitRGBA)) {
    // Rows bottom-up in an order the exchange takes: they go as they are.
    const uInt8 *bottomRow = SourceRow(from, 0) + ptrdiff_t(source->left) * 4;
    return IMesaBuffer(dest, const_cast<uInt8 *>(bottomRow), flags ? kPutMesaBuffer : kPutRawMesaBuffer,
                       sourceRowLength * 4, nullptr, nullptr);
  }
  if (scaled || mode == kMNGCopy) {
    MNGScaleBlend(from, scratch, width, height, mode);
  } else {
    MNGBlendOverDest(from, scratch);
  }
  return IMesaBuffer(dest, scratch, kPutRawMesaBuffer, width * 4, nullptr, nullptr);
}
}  // namespace

MgErr MNGBlitCanvas(const Rect *source, const Rect *dest, const void *pixels, int32 pixelBytes, int32 blend, uInt32,
                    uInt32, uInt32, uInt32, int32 flags, int32 sourceRowLength) {
  if (!source || !dest) return kErrArg;
  if (RectWidth(source) <= 0 || RectHeight(source) <= 0) return kErrArg;
  const int32 width = RectWidth(dest), height = RectHeight(dest);
  if (width <= 0 || height <= 0) return kErrNone;
  MgErr err = EnsureScratch(uint64_t(width) * uint64_t(height) * 4);
  if (!err) err = Compose(source, dest, static_cast<const uInt8 *>(pixels), pixelBytes, blend, flags, sourceRowLength);
  // Without an image object alive nobody keeps the buffer.
  if (gUsers <= 0) FreeScratch();
  return err;
}

void MNGBlitAddUser(void) { ++gUsers; }

void MNGBlitRemoveUser(void) {
  if (--gUsers <= 0) {
    gUsers = 0;
    FreeScratch();
  }
}

int32 MNGBlitUsers(void) { return gUsers; }

int32 MNGBlitScratchSize(void) { return gScratchSize; }
