// PNG conversion of 512 x 512 24-bit pixels against libpng at the same
// zlib level (zlib's default) and filter (None), in one run:
// - ZRImageDataToPNGHandle against libpng writing into memory (goal: at
//   most 1.3 times);
// - PNGMemToZRImageData against libpng reading the same PNG from memory
//   (goal: at most 1.5 times).
#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio_main.h"
#include "draw/codecs/png_codec.h"
#include "zr/memory.h"

namespace {
// Encodes and decodes one generated picture in memory, once with the engine and once with libpng.
// Both writers start from Pixels, and both readers get a PNG made by LibpngWrite, so neither side
// has easier input. The libpng side works on vectors through the Append and ReadFrom callbacks,
// and its errors come back as false by way of setjmp. MemInit has to succeed in the set-up before
// a benchmark asks for a handle.
constexpr int32 kSide = 512;
constexpr int kZlibDefaultLevel = 6;
using Bytes = std::vector<uInt8>;

// A photograph-like picture: smooth gradients with a little noise.
const Bytes &Pixels() {
  static const Bytes pixels = [] {
    Bytes p(size_t(kSide) * kSide * 3);
    // The fixed seed makes the pixels, and so the work and the size of the PNG, the same on every
    // run.
    std::mt19937 random{3};
    for (int32 y = 0; y < kSide; y++)
      for (int32 x = 0; x < kSide; x++) {
        uInt8 *px = &p[(size_t(y) * kSide + x) * 3];
        px[0] = uInt8(x / 2 + random() % 8);
        px[1] = uInt8(y / 2 + random() % 8);
        // No channel wraps: the largest value is 510 / 4 = 127 plus 7, so 134.
        px[2] = uInt8((x + y) / 4 + random() % 8);
      }
    return p;
  }();
  return pixels;
}

// Receives the PNG in pieces, in file order, and adds each to the vector that LibpngWrite passed
// as io pointer.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}

// The pixels as libpng writes them: false on a libpng error.
bool LibpngWrite(Bytes *out) {
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, where setjmp then returns nonzero.
  // Calls that can fail must come after it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, Append, NoFlush);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Level and filter are set before the first row is written, so they hold for the whole image.
  png_set_compression_level(png, kZlibDefaultLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int32 y = 0; y < kSide; y++) png_write_row(png, Pixels().data() + size_t(y) * kSide * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Borrows the PNG bytes and remembers the next one to read; at never passes the size of in.
struct ReadPosition {
  const Bytes *in;
  size_t at;
};
void ReadFrom(png_structp png, png_bytep data, png_size_t length) {
  auto *from = static_cast<ReadPosition *>(png_get_io_ptr(png));
  // The subtraction cannot wrap, as at stays within the size. png_error does not return but jumps
  // to the setjmp in LibpngRead, so a short input never reaches the copy.
  if (from->in->size() - from->at < length) png_error(png, "past the end");
  std::memcpy(data, from->in->data() + from->at, length);
  from->at += length;
}

// The PNG read with libpng into rows of 3 bytes a pixel.
bool LibpngRead(const Bytes &in, Bytes *pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // libpng keeps only the address of this local, which is enough because the reading ends before
  // the function returns.
  ReadPosition from{&in, 0};
  png_set_read_fn(png, &from, ReadFrom);
  png_read_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // For these pixels a row is 512 x 3 = 1,536 bytes. The caller must have sized pixels for height
  // times this, since nothing here grows it.
  const size_t rowBytes = png_get_rowbytes(png, info);
  for (png_uint_32 y = 0; y < height; y++) png_read_row(png, pixels->data() + y * rowBytes, nullptr);
  // Reads on to the end of the PNG, so the chunks after the pixels are part of the time too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void EngineWritesHandle(benchmark::State &state) {
  // Only a starting size: the three random bits in each of the 786,432 pixel bytes alone need
  // about 295,000 bytes, so the handle has to grow during the call.
  UHandle out = AZNewHandle(12000);
  if (!out) return state.SkipWithError("no handle");
  int32 bytes = 0;
  for (auto _ : state) {
    if (ZRImageDataToPNGHandle(out, -1, kSide, kSide, 24, Pixels().data(), nullptr, 0, &bytes) != kErrNone)
      return state.SkipWithError("ZRImageDataToPNGHandle failed");
  }
  state.counters["bytes"] = bytes;
  (void)AZDisposeHandle(out);
}

void LibpngWritesMemory(benchmark::State &state) {
  Bytes out;
  // 1,048,576 bytes exceed the 786,432 of raw pixels, so the vector need not grow while timed.
  out.reserve(1 << 20);
  for (auto _ : state)
    if (!LibpngWrite(&out)) return state.SkipWithError("libpng failed");
  state.counters["bytes"] = double(out.size());
}

void EngineReadsMemory(benchmark::State &state) {
  Bytes png;
  // Made before the loop, so only the decoding is timed.
  if (!LibpngWrite(&png)) return state.SkipWithError("libpng failed");
  Bytes pixels(size_t(kSide) * kSide * 3);
  int32 width = 0, height = 0, rowBytes = 0, colours = 0;
  int16 depth = 0;
  for (auto _ : state)
    if (PNGMemToZRImageData(png.data(), int32(png.size()), &width, &height, &depth, &rowBytes, pixels.data(), nullptr,
                            &colours, false) != kErrNone)
      return state.SkipWithError("PNGMemToZRImageData failed");
  // PNG is lossless, so the last decoded pixels must equal the source byte for byte; a fast but
  // wrong decoder shows up as an error. The comparison is outside the timed loop.
  if (pixels != Pixels()) state.SkipWithError("the engine read other pixels");
}

void LibpngReadsMemory(benchmark::State &state) {
  Bytes png;
  if (!LibpngWrite(&png)) return state.SkipWithError("libpng failed");
  Bytes pixels(size_t(kSide) * kSide * 3);
  for (auto _ : state)
    if (!LibpngRead(png, &pixels)) return state.SkipWithError("libpng failed");
}

BENCHMARK(EngineWritesHandle)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngWritesMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineReadsMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngReadsMemory)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = [] { return MemInit() == kErrNone; },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                // The two names must match the functions registered with
                                // BENCHMARK, so renaming one means changing its string here.
                                reporter.PrintRatio("ZRImageDataToPNGHandle 512 x 512 24-bit / libpng write ratio",
                                                    "EngineWritesHandle", "LibpngWritesMemory", 1.3);
                                reporter.PrintRatio("PNGMemToZRImageData 512 x 512 24-bit / libpng read ratio",
                                                    "EngineReadsMemory", "LibpngReadsMemory", 1.5);
                              }});
}
