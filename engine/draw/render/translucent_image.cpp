// Drawing an image translucently: the image, as a pixmap of the rect's
// size, is laid over the port with the opacity 1 - transparency, tile by
// tile, either by the system's alpha blend or blended here over the
// port's pixels.
#include <cmath>
#include <cstring>

#include "draw/images/image_entries.h"
#include "draw/render/render.h"
#include "draw/render/render_context.h"
#include "draw/render/render_pixels.h"
#include "draw/render/render_tiles.h"
#include "zr/draw_port.h"
#include "zr/images.h"

namespace {
uInt8 FillOf(double transparency) { return RMChannelByte(std::floor((1 - transparency) * 255)); }

// The image tile's pixels into rows whose alpha bytes already hold the
// opacity: the image is the port while it is read.
void ReadImageTile(ImageID image, const Rect &imageTile, uInt8 *rows, int32 rowLength) {
  ImagePortSave save{};
  IOpen(image, &save);
  (void)IMesaBuffer(&imageTile, rows, kGetMesaBuffer, rowLength, nullptr, nullptr);
  (void)IClose(image, &save);
}

void ImageTileTranslucent(const Rect &destTile, const Rect &imageTile, ImageID image, double transparency) {
  if (IGetType(image) != kPixmapImage) return;
  const uInt8 fill = FillOf(transparency);
  const int32 width = RectWidth(&destTile), height = RectHeight(&destTile);
  const int32 count = width * height;
  uInt32 *dest = RMDestPixels(count);
  if (!dest) return;
  uInt8 *destBytes = reinterpret_cast<uInt8 *>(dest);
  if (RMUseAlphaBlend()) {
    std::memset(destBytes, fill, size_t(count) * 4);
    ReadImageTile(image, imageTile, destBytes, 4 * width);
    (void)IMesaBuffer(&destTile, dest, kPutAlphaMesaBuffer, 4 * width, nullptr, nullptr);
    return;
  }
  uInt8 *render = RMRenderScratch(width, height);
  dest = RMDestPixels(count);  // the scratch may have moved memory about
  if (!render || !dest) return;
  destBytes = reinterpret_cast<uInt8 *>(dest);
  std::memset(render, fill, size_t(count) * 4);
  ReadImageTile(image, imageTile, render, 4 * width);
  if (IMesaBuffer(&destTile, dest, kGetMesaBuffer, 4 * width, nullptr, nullptr) != kErrNone) return;
  RMBlendPixels(destBytes, render, count);
  (void)IMesaBuffer(&destTile, dest, kPutMesaBuffer, 4 * width, nullptr, nullptr);
}

// The image as a pixmap of the rect's size: the image itself when it is
// one, else a new one it is drawn into (*made set), or 0.
ImageID PixmapOfSize(const Rect &rect, ImageID image, bool *made) {
  *made = false;
  Rect bounds{};
  if (IGetType(image) == kPixmapImage && IGetRect(image, &bounds) && RectWidth(&bounds) == RectWidth(&rect) &&
      RectHeight(&bounds) == RectHeight(&rect))
    return image;
  ImageID pixmap = 0;
  if (ICreatePixmap(IGetPortWindow(), &rect, 0, &pixmap, 0) != kErrNone) return 0;
  ImagePortSave save{};
  IOpen(pixmap, &save);
  (void)IDraw(image, nullptr, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
  (void)IClose(pixmap, &save);
  *made = true;
  return pixmap;
}
}  // namespace

int32 RMDrawImageTranslucent(const Rect *rect, ImageID image, double transparency) {
  if (!rect || DEmptyRect(rect) || !IEntryOf(image)) return 1;
  bool made = false;
  const ImageID pixmap = PixmapOfSize(*rect, image, &made);
  if (!pixmap) return 0;
  Rect visible;
  Rect imageRect{};
  (void)IGetRect(pixmap, &imageRect);
  if (DSectRect(rect, &gPort.clipRect, &visible)) {
    // The image loses as many pixels on each side as the rect did.
    ScaleRect(rect, &visible, &imageRect);
    const int32 columns = RMTileCount(RectWidth(&visible)), rows = RMTileCount(RectHeight(&visible));
    for (int32 row = 0; row < rows; ++row)
      for (int32 column = 0; column < columns; ++column)
        ImageTileTranslucent(RMTileOf(visible, columns, rows, column, row, false),
                             RMTileOf(imageRect, columns, rows, column, row, false), pixmap, transparency);
  }
  if (made) (void)IRelease(pixmap);
  return 1;
}
