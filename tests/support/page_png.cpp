// Page files read back with libpng.
#include "tests/support/page_png.h"

#include <csetjmp>
#include <cstdio>

namespace page_png {
namespace {
// Fills `out` from the structures libpng read.
void TakePng(png_structp png, png_infop info, PagePng *out) {
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  out->colourType = png_get_color_type(png, info);
  // Without a pHYs chunk the three fields keep the defaults they came with.
  png_get_pHYs(png, info, &out->xPerMetre, &out->yPerMetre, &out->unit);
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) {
    if (std::string(texts[i].key) != "Title") continue;
    out->hasTitle = true;
    // libpng gives this value to uncompressed iTXt chunks, whereas a plain tEXt chunk has another,
    // so it tells the two apart.
    out->titleInternational = texts[i].compression == PNG_ITXT_COMPRESSION_NONE;
    out->title = texts[i].text;
  }
  // The loop below steps three bytes a pixel, so other formats leave pixels empty.
  if (out->bitDepth != 8 || out->colourType != PNG_COLOR_TYPE_RGB) return;
  png_bytepp rows = png_get_rows(png, info);
  for (png_uint_32 y = 0; y < out->height; ++y)
    for (png_uint_32 x = 0; x < out->width; ++x) {
      // Bytes 0x12, 0x34, 0x56 become 0x123456.
      const png_bytep p = rows[y] + 3 * x;
      out->pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
}

}  // namespace

bool ReadPagePng(const std::string &path, PagePng *out) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool read = false;
  if (info) {
    // An error inside libpng jumps back here with a nonzero value; read then stays false and the
    // cleanup below still runs.
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_init_io(png, file);
      png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
      TakePng(png, info, out);
      read = true;
    }
  }
  // The rows belong to these structures, which is why TakePng copies the pixels first.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return read;
}

}  // namespace page_png
