// JPEG files decoded into the engine's pixels: 24-bit R, G, B rows, or
// with eightBit one index a pixel into up to 256 colours that libjpeg
// chooses for the image.
#include <cstdio>
#include <cstring>

#include "draw/codecs/jpeg_codec.h"
#include "draw/codecs/jpeg_error_exit.h"
#include "files/file_manager/native_name_buffer.h"
#include "zr/debug.h"

namespace {

struct JPEGReadRequest {
  int32 *width;
  int32 *height;
  uInt8 *pixels;
  DColor *colours;
  bool preflight;
  bool padRows;
  bool eightBit;
};

// Reads the open file as the request says; false after a libjpeg error or
// for an image too large. Holds no C++ object: a libjpeg error leaps back
// to its setjmp.
bool JPEGDecompressFile(FILE *file, const JPEGReadRequest *request) {
  jpeg_decompress_struct info = {};
  jpeg_codec::ErrorExit exit;
  info.err = jpeg_codec::InstallErrorExit(&exit);
  if (setjmp(exit.leap)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  (void)jpeg_read_header(&info, TRUE);
  *request->width = int32(info.image_width);
  *request->height = int32(info.image_height);
  // Sizes are checked in 64 bits before anything is allocated for them.
  const bool tooLarge = int64(info.image_width) * info.image_height * 3 > kJPEGMaxImageBytes;
  if (tooLarge)
    DPrintf("JPEGToZRImageDataCore: an image of %lu x %lu pixels is too large\n",
            static_cast<unsigned long>(info.image_width), static_cast<unsigned long>(info.image_height));
  if (tooLarge || request->preflight) {
    jpeg_destroy_decompress(&info);
    return !tooLarge;
  }
  info.out_color_space = JCS_RGB;
  info.colormap = nullptr;
  info.quantize_colors = request->eightBit ? TRUE : FALSE;
  // Whole-image buffers (progressive scans, two-pass colour choice) are
  // held to the same limit: a small file may claim a large image.
  info.mem->max_memory_to_use = long(kJPEGMaxImageBytes);
  jpeg_start_decompress(&info);
  const size_t width = info.output_width;
  const size_t stride = request->eightBit ? width + (request->padRows ? width & 1 : 0) : width * 3;
  const size_t rowBytes = width * size_t(info.output_components);
  JSAMPARRAY row =
      (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, JDIMENSION(rowBytes), 1);
  while (info.output_scanline < info.output_height) {
    const size_t line = info.output_scanline;
    if (jpeg_read_scanlines(&info, row, 1) != 1) break;
    std::memcpy(request->pixels + stride * line, row[0], rowBytes);
  }
  if (request->eightBit) {
    for (int i = 0; i < info.actual_number_of_colors; ++i)
      request->colours[i] = DColor(info.colormap[0][i]) << 16 | DColor(info.colormap[1][i]) << 8 | info.colormap[2][i];
  }
  (void)jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

int32 JPEGToZRImageDataCore(Path path, int32 *width, int32 *height, uInt8 *pixels, DColor *colours, bool preflight,
                            bool padRows, bool eightBit) {
  if (!width || !height || (!preflight && (!pixels || (eightBit && !colours)))) {
    DPrintf("JPEGToZRImageDataCore: an output is missing\n");
    return 0;
  }
  NativeName name;
  if (name.From(path) != kErrNone) {
    DPrintf("something bad happened converting path in JPEGToZRImageDataCore");
    return 0;
  }
  FILE *file = name.text[0] ? std::fopen(name.text, "rb") : nullptr;
  if (!file) {
    DPrintf("cannot open %s\n", name.text);
    return 0;
  }
  const JPEGReadRequest request{width, height, pixels, colours, preflight, padRows, eightBit};
  const bool read = JPEGDecompressFile(file, &request);
  std::fclose(file);
  return read ? 1 : 0;
}

}  // namespace

int32 JPEGToZRImageDataPreflight(Path path, int32 *width, int32 *height) {
  return JPEGToZRImageDataCore(path, width, height, nullptr, nullptr, true, false, false);
}

int32 JPEGToZRImageData(Path path, int32 *width, int32 *height, uInt8 *pixels, DColor *colours, Bool32 padRows,
                        Bool32 eightBit) {
  return JPEGToZRImageDataCore(path, width, height, pixels, colours, false, padRows != 0, eightBit != 0);
}
