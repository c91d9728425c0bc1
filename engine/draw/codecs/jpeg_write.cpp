// The engine's pixels written as JPEG files. Pixels of depths 1, 4, 8 and
// 32 are first expanded into a temporary buffer of 24-bit R, G, B rows;
// 24-bit pixels are compressed as they stand.
#include <cstdio>
#include <cstring>

#include "draw/codecs/jpeg_codec.h"
#include "draw/codecs/jpeg_error_exit.h"
#include "files/file_manager/native_name_buffer.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {

void JPEGPutColour(DColor colour, uInt8 *rgb) {
  rgb[0] = uInt8(colour >> 16);
  rgb[1] = uInt8(colour >> 8);
  rgb[2] = uInt8(colour);
}

int32 JPEGSourceRowBytes(int32 depth, int32 width) {
  switch (depth) {
    case 1: return (width + 15) / 16 * 2;
    case 4: return (width + 3) / 4 * 2;
    case 8: return width + (width & 1);
    default: return width * 4;
  }
}

// One row of depth 1, 4, 8 or 32 as R, G, B bytes.
void JPEGExpandRow(int32 depth, const uInt8 *row, int32 width, const DColor *colours, uInt8 *rgb) {
  for (int32 x = 0; x < width; ++x, rgb += 3) {
    switch (depth) {
      case 1: std::memset(rgb, (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255, 3); break;
      case 4: JPEGPutColour(colours[(row[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF], rgb); break;
      case 8: JPEGPutColour(colours[row[x]], rgb); break;
      default: std::memcpy(rgb, row + 4 * x + 1, 3); break;
    }
  }
}

// Compresses the R, G, B rows into the open file; false after a libjpeg
// error. Holds no C++ object: a libjpeg error leaps back to its setjmp.
bool JPEGCompressRows(FILE *file, int32 quality, int32 width, int32 height, const uInt8 *rows) {
  jpeg_compress_struct info = {};
  jpeg_codec::ErrorExit exit;
  info.err = jpeg_codec::InstallErrorExit(&exit);
  if (setjmp(exit.leap)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE *>(rows + size_t(width) * 3 * info.next_scanline);
    (void)jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

int32 write_JPEG_file(Path path, int32 quality, int32 width, int32 height, const uInt8 *rows) {
  NativeName name;
  if (name.From(path) != kErrNone || !name.text[0]) return 0;
  FILE *file = std::fopen(name.text, "wb");
  if (!file) {
    DPrintf("write_JPEG_file can't open %s\n", name.text);
    return 0;
  }
  const bool written = JPEGCompressRows(file, quality, width, height, rows);
  return std::fclose(file) == 0 && written ? 1 : 0;
}

}  // namespace

int32 ZRImageDataToJPEG(Path path, int32 quality, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                        const DColor *colours) {
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) {
    DPrintf("unsupported image depth %ld\n", long(depth));
    return 0;
  }
  if (!pixels || width <= 0 || height <= 0 || int64(width) * height * 3 > kJPEGMaxImageBytes) {
    DPrintf("ZRImageDataToJPEG: no JPEG file of %ld x %ld pixels is written\n", long(width), long(height));
    return 0;
  }
  // The index depths need their colours; without them nothing is written.
  if ((depth == 4 || depth == 8) && !colours) {
    DPrintf("ZRImageDataToJPEG: depth %ld needs a colour table\n", long(depth));
    return 0;
  }
  if (depth == 24) return write_JPEG_file(path, quality, width, height, pixels);
  uInt8 *rgb = DSNewPtr(size_t(width) * size_t(height) * 3);
  if (!rgb) {
    DPrintf("can't allocate memory for temp buffer");
    return 0;
  }
  const int32 sourceRowBytes = JPEGSourceRowBytes(depth, width);
  for (int32 y = 0; y < height; ++y)
    JPEGExpandRow(depth, pixels + size_t(sourceRowBytes) * y, width, colours, rgb + size_t(width) * 3 * y);
  const int32 written = write_JPEG_file(path, quality, width, height, rgb);
  (void)DSDisposePtr(rgb);
  return written;
}
