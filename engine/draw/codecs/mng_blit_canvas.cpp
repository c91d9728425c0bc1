// The blit of a 32-bit canvas: the destination's pixels are read from the
// port into a scratch buffer when blending, each destination pixel takes
// its source pixel by nearest neighbour (row i from source row
// top + i x sourceHeight / destinationHeight, likewise columns), and the
// buffer goes back to the port. The port's pixel exchange runs bottom row
// first, in B, G, R, A order.
#include "draw/codecs/mng_blit_canvas.h"

#include <new>
#include <vector>

#include "zr/errors.h"
#include "zr/images.h"

namespace {
// The scratch buffer, kept for the next blit.
std::vector<uInt8> gCanvasScratch;

struct CanvasPixel {
  uInt8 a, r, g, b;
};

CanvasPixel ReadCanvasPixel(const uInt8 *p, int32 flags) {
  if (flags & (kCanvasAlphaFirst | kCanvasTopDownARGB)) return CanvasPixel{p[0], p[1], p[2], p[3]};
  return CanvasPixel{p[3], p[0], p[1], p[2]};
}

uInt8 BlendChannel(uInt8 source, uInt8 destination, int32 alpha) {
  return uInt8(destination + alpha * (int32(source) - int32(destination)) / 255);
}
}  // namespace

MgErr MNGBlitCanvas(const Rect *source, const Rect *destination, const uInt8 *pixels, int32 pixelBytes, int32 blend,
                    uInt32, uInt32, uInt32, uInt32, int32 flags, int32 rowLength) {
  if (!source || !destination) return kErrArg;
  const int32 sw = source->right - source->left, sh = source->bottom - source->top;
  const int32 dw = destination->right - destination->left, dh = destination->bottom - destination->top;
  if (sw <= 0 || sh <= 0) return kErrArg;
  if (dw <= 0 || dh <= 0) return kErrNone;
  try {
    if (gCanvasScratch.size() < size_t(dw) * size_t(dh) * 4) gCanvasScratch.resize(size_t(dw) * size_t(dh) * 4);
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
  if (!pixels) return kErrNone;
  // The source rect lies in the canvas's rows: never read past them.
  const int64_t rowBytes = int64_t(rowLength) * 4;
  const int64_t rows = rowBytes > 0 ? pixelBytes / rowBytes : 0;
  if (source->left < 0 || source->top < 0 || source->right > rowLength || source->bottom > rows) return kErrArg;
  uInt8 *scratch = gCanvasScratch.data();
  if (blend) {
    if (const MgErr err = IMesaBuffer(destination, scratch, kGetRawMesaBuffer, dw * 4, nullptr, nullptr)) return err;
  }
  // Flags 1 and 4 address the canvas's rows from the bottom: row r of the
  // source rect is stored row (rows - 1 - top - r).
  const bool fromBottom = flags & (kCanvasBottomUp | kCanvasTopDownARGB);
  for (int32 k = 0; k < dh; ++k) {  // scratch row k, bottom first
    const int32 r = int32(int64_t(k) * sh / dh);
    const int64_t stored = fromBottom ? rows - 1 - source->top - r : source->top + r;
    const uInt8 *row = pixels + stored * rowBytes;
    uInt8 *out = scratch + size_t(k) * size_t(dw) * 4;
    for (int32 j = 0; j < dw; ++j, out += 4) {
      const int32 column = source->left + int32(int64_t(j) * sw / dw);
      const CanvasPixel s = ReadCanvasPixel(row + int64_t(column) * 4, flags);
      if (!blend || s.a == 255) {
        out[0] = s.b, out[1] = s.g, out[2] = s.r, out[3] = 0xFF;
      } else if (s.a != 0) {
        out[0] = BlendChannel(s.b, out[0], s.a);
        out[1] = BlendChannel(s.g, out[1], s.a);
        out[2] = BlendChannel(s.r, out[2], s.a);
      }
    }
  }
  return IMesaBuffer(destination, scratch, kPutRawMesaBuffer, dw * 4, nullptr, nullptr);
}
