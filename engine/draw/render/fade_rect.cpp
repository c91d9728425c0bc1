// Fading a rectangle of the port toward a colour: the port's pixels are
// read tile by tile through the 3-D pixel exchange, mixed with the colour
// and written back. Only what the port's clip rect shows is touched.
#include <cmath>

#include "draw/render/render.h"
#include "draw/render/render_context.h"
#include "draw/render/render_tiles.h"
#include "zr/draw_port.h"
#include "zr/images.h"

namespace {
uInt8 FadeChannel(uInt8 channel, uInt8 towards, double keep) {
  if (channel == towards) return channel;
  return uInt8(std::floor(channel * keep + towards * (1 - keep) + 0.5));
}

void FadeTile(const Rect &tile, const uInt8 rgb[3], double keep) {
  const int32 width = RectWidth(&tile), height = RectHeight(&tile);
  uInt32 *dest = RMDestPixels(width * height);
  if (!dest) return;
  if (IMesaBuffer(&tile, dest, kGetMesaBuffer, 4 * width, nullptr, nullptr) != kErrNone) return;
  uInt8 *bytes = reinterpret_cast<uInt8 *>(dest);
  for (int32 i = 0; i < width * height; ++i, bytes += 4)
    for (int c = 0; c < 3; ++c) bytes[c] = FadeChannel(bytes[c], rgb[c], keep);
  (void)IMesaBuffer(&tile, dest, kPutMesaBuffer, 4 * width, nullptr, nullptr);
}
}  // namespace

int32 RMFadeRect(const Rect *rect, DColor colour, double keep) {
  Rect shown;
  if (!rect || !DSectRect(rect, &gPort.clipRect, &shown)) return 1;
  (void)DResolveColor(&colour);
  const uInt8 rgb[3] = {uInt8(colour >> 16), uInt8(colour >> 8), uInt8(colour)};
  const int32 columns = RMTileCount(RectWidth(&shown)), rows = RMTileCount(RectHeight(&shown));
  for (int32 row = 0; row < rows; ++row)
    for (int32 column = 0; column < columns; ++column)
      FadeTile(RMTileOf(shown, columns, rows, column, row, false), rgb, keep);
  return 1;
}
