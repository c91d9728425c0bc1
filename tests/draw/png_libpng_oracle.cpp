// libpng in memory, for the PNG tests and nothing else.
#include "tests/draw/png_libpng_oracle.h"

#include <csetjmp>
#include <cstring>

namespace png_oracle {
namespace {
// Samples per pixel. Grey and palette pictures both take the default of 1, since an indexed pixel
// stores a single index.
int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

// libpng hands over its output piece by piece; the io pointer is the Bytes that WriteWithLibpng
// registered, and each piece goes on its end.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Passing a null flush function instead would let libpng fall back on its stdio flush, which takes
// the io pointer for a FILE.
void NoFlush(png_structp) {}

struct Reader {
  const Bytes *in;
  size_t at;
};
void ReadFromBytes(png_structp png, png_bytep data, png_size_t length) {
  auto *reader = static_cast<Reader *>(png_get_io_ptr(png));
  // at never exceeds the size, so the subtraction cannot wrap. png_error does not return: it jumps
  // to the setjmp in ReadWithLibpng, so the copy below stays in bounds.
  if (reader->in->size() - reader->at < length) png_error(png, "read past the end");
  std::memcpy(data, reader->in->data() + reader->at, length);
  reader->at += length;
}
}  // namespace

PngPicture RandomPicture(uint32_t width, uint32_t height, int bitDepth, int colourType, bool interlaced,
                         uint32_t seed) {
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bitDepth = bitDepth;
  picture.colourType = colourType;
  picture.interlaced = interlaced;
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of a generator modulo 2^32 repeat after short
    // periods.
    return static_cast<uint8_t>(state >> 24);
  };
  // Runs of equal bytes among the random ones give the filters something
  // to predict.
  const size_t rowBytes = (size_t{width} * bitDepth * Channels(colourType) + 7) / 8;
  for (uint32_t y = 0; y < height; y++) {
    Bytes row(rowBytes);
    // Bytes 4, 9, 14 and so on copy the byte before them. Unused bits at the end of a row are
    // random too.
    for (size_t i = 0; i < rowBytes; i++) row[i] = (i % 5 == 4 && i > 0) ? row[i - 1] : next();
    picture.rows.push_back(row);
  }
  // Drawn after the rows from the same generator; the braces fix the order of the three calls, so
  // a seed gives one palette.
  if (colourType == PNG_COLOR_TYPE_PALETTE)
    for (int i = 0; i < (1 << bitDepth); i++) picture.palette.push_back({next(), next(), next()});
  return picture;
}

Bytes WriteWithLibpng(const PngPicture &picture, int level, int filters) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Any libpng error below lands here, and the caller gets an empty result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendToBytes, NoFlush);
  png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const auto &c : picture.palette) palette.push_back({c[0], c[1], c[2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_set_compression_level(png, level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // The cast only satisfies the signature; libpng copies a row before it filters it.
  for (const Bytes &row : picture.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  // Takes whole rows even for an interlaced picture and makes the seven passes itself.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool ReadWithLibpng(const Bytes &in, LibpngSamples *out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  // An error at any later step returns false, possibly with out partly filled.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  Reader reader{&in, 0};
  png_set_read_fn(png, &reader, ReadFromBytes);
  png_read_info(png, info);
  // One byte a sample without scaling: a 2-bit 3 stays 3.
  png_set_packing(png);
  png_set_strip_16(png);
  png_set_interlace_handling(png);
  // Applies the requests above to info, so they must precede it and the channel and row size
  // queries must follow. A 2-bit grey row 13 wide goes from 4 bytes to 13.
  png_read_update_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  out->samples.assign(rowBytes * out->height, 0);
  // These point into samples, which must not be resized until the image is read.
  for (uint32_t y = 0; y < out->height; y++) rows.push_back(out->samples.data() + y * rowBytes);
  png_read_image(png, rows.data());
  png_colorp palette = nullptr;
  int count = 0;
  out->palette.clear();
  // The entries belong to libpng, so they are copied out before the read struct is destroyed.
  if (png_get_PLTE(png, info, &palette, &count))
    for (int i = 0; i < count; i++)
      out->palette.push_back(uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 | palette[i].blue);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}
}  // namespace png_oracle
