// Fading a rectangle of the port toward a colour: the port's pixels are
// read tile by tile through the 3-D pixel exchange, mixed with the colour
// and written back. Only what the port's clip rect shows is touched.
#include <cmath>

#include "draw/render/render.h"
#include "draw/render/render_context.h"
#include "draw/render/render_pixels.h"
#include "draw/render/render_tiles.h"
#include "zr/draw_port.h"
#include "zr/images.h"

namespace {
uInt8 FadeChannel(uInt8 channel, uInt8 towards, double keep) {
  if (channel == towards) return channel;
  return RMChannelByte(std::floor(channel * keep + towards * (1 - keep) + 0.5));
}

// What FadeChannel gives for every value of each of the three channels, so
// that a pixel costs three lookups and no rounding of a double. The table of
// the last colour and factor is kept: fades repeat them (the gray-out's).
struct FadeTable {
  uInt8 rgb[3] = {};
  double keep = 0;
  bool made = false;
  uInt8 channel[3][256];
};

const FadeTable &FadeTableFor(const uInt8 rgb[3], double keep) {
  static FadeTable table;
  if (table.made && table.keep == keep && table.rgb[0] == rgb[0] && table.rgb[1] == rgb[1] && table.rgb[2] == rgb[2])
    return table;
  for (int c = 0; c < 3; ++c) {
    table.rgb[c] = rgb[c];
    for (int value = 0; value < 256; ++value) table.channel[c][value] = FadeChannel(uInt8(value), rgb[c], keep);
  }
  table.keep = keep;
  table.made = true;
  return table;
}

void FadeTile(const Rect &tile, const FadeTable &fade) {
  const int32 width = RectWidth(&tile), height = RectHeight(&tile);
  uInt32 *dest = RMDestPixels(width * height);
  if (!dest) return;
  if (IMesaBuffer(&tile, dest, kGetMesaBuffer, 4 * width, nullptr, nullptr) != kErrNone) return;
  uInt8 *bytes = reinterpret_cast<uInt8 *>(dest);
  for (int32 i = 0; i < width * height; ++i, bytes += 4) {
    bytes[0] = fade.channel[0][bytes[0]];
    bytes[1] = fade.channel[1][bytes[1]];
    bytes[2] = fade.channel[2][bytes[2]];
  }
  (void)IMesaBuffer(&tile, dest, kPutMesaBuffer, 4 * width, nullptr, nullptr);
}
}  // namespace

int32 RMFadeRect(const Rect *rect, DColor colour, double keep) {
  Rect shown;
  if (!rect || !DSectRect(rect, &gPort.clipRect, &shown)) return 1;
  (void)DResolveColor(&colour);
  const uInt8 rgb[3] = {uInt8(colour >> 16), uInt8(colour >> 8), uInt8(colour)};
  const FadeTable &fade = FadeTableFor(rgb, keep);
  const int32 columns = RMTileCount(RectWidth(&shown)), rows = RMTileCount(RectHeight(&shown));
  for (int32 row = 0; row < rows; ++row)
    for (int32 column = 0; column < columns; ++column)
      FadeTile(RMTileOf(shown, columns, rows, column, row, false), fade);
  return 1;
}
