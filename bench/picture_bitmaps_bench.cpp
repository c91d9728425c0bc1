// A picture of ten 256 x 256 24-bit bitmaps, in one run:
// - its bitmaps compressed in place (CompressDecompressBitMapsInZRPict)
//   against libpng encoding the same pixels at the same zlib level and
//   filter (goal: at most 1.3 times);
// - the picture played into a pixmap compressed against uncompressed (the
//   ratio printed: each compressed bitmap is decoded at every playback).
#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <random>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "draw/pictures/picture_bitmap_compress.h"
#include "platform/big_endian.h"
#include "zr/images.h"
#include "zr/memory.h"

namespace {
// Builds one picture in memory from seeded pixels and measures compressing it and playing it.
// PictureBytes wraps the pixels of AllPixels in records, and both are built once and then shared,
// so the engine and libpng work on the same pixels. Refill copies the picture into a handle, which
// the engine then compresses in place. Play hands such a handle to ICreatePict and draws the
// result into gPixmap, which must exist before the benchmarks run and is released before the port
// closes.
constexpr int32 kSide = 256;
constexpr int32 kBitmaps = 10;
constexpr int kZlibDefaultLevel = 6;
constexpr Rect kFrame{0, 0, kSide, kSide};
using Bytes = std::vector<uInt8>;

// Photograph-like pixels: gradients with a little noise, another seed for
// each bitmap.
Bytes BitmapPixels(int32 seed) {
  Bytes p(size_t(kSide) * kSide * 3);
  std::mt19937 random{uint32_t(seed)};
  for (int32 y = 0; y < kSide; y++)
    for (int32 x = 0; x < kSide; x++) {
      uInt8 *px = &p[(size_t(y) * kSide + x) * 3];
      px[0] = uInt8(x / 2 + random() % 8);
      px[1] = uInt8(y / 2 + random() % 8);
      // The sums stay within a byte: at x and y 255 with seed 9 this is (510 + 144) / 4 = 163,
      // plus at most 7, so 170.
      px[2] = uInt8((x + y + seed * 16) / 4 + random() % 8);
    }
  return p;
}

const std::vector<Bytes> &AllPixels() {
  static const std::vector<Bytes> all = [] {
    std::vector<Bytes> out;
    for (int32 i = 0; i < kBitmaps; ++i) out.push_back(BitmapPixels(i));
    return out;
  }();
  return all;
}

// Appends the low 16 bits of v, high byte first, so 29 becomes 00 1D. The address is taken after
// the resize, which may move the buffer.
void Put16(Bytes *out, int32 v) {
  out->resize(out->size() + 2);
  platform::StoreBig16(out->data() + out->size() - 2, uInt16(v));
}
void Put32(Bytes *out, int32 v) {
  out->resize(out->size() + 4);
  platform::StoreBig32(out->data() + out->size() - 4, uInt32(v));
}

// The picture: a length word and ten CopyBits records at the frame.
const Bytes &PictureBytes() {
  static const Bytes bytes = [] {
    Bytes records;
    for (const Bytes &pixels : AllPixels()) {
      Put16(&records, 29);
      // Counts what follows this field: 4 bytes of pixel size, 8 of rectangle, 2 + 4 + 4 + 2 of
      // the other fields, together 24, then the pixels. For 196,608 pixel bytes it is 196,632. A
      // field added below must be added to the 24 too.
      Put32(&records, 24 + int32(pixels.size()));
      Put32(&records, int32(pixels.size()));
      for (int32 v : {0, 0, kSide, kSide}) Put16(&records, v);
      Put16(&records, 24);
      Put32(&records, 0);
      Put32(&records, 0xFFFFFF);
      Put16(&records, 0);
      records.insert(records.end(), pixels.begin(), pixels.end());
    }
    Bytes out(4);
    const int32 length = int32(records.size());
    // The length goes in with the machine's own byte order, unlike the big-endian fields of the
    // records, and leaves out its own 4 bytes: ten records of 196,638 bytes make 1,966,380.
    std::memcpy(out.data(), &length, 4);
    out.insert(out.end(), records.begin(), records.end());
    return out;
  }();
  return bytes;
}

// libpng calls this for each piece of output; the io pointer is the vector given to
// png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// A vector has nothing to flush, but a null flush function would make libpng use its default,
// which takes the io pointer for a FILE.
void NoFlush(png_structp) {}

bool LibpngWrite(const Bytes &pixels, Bytes *out) {
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error inside libpng jumps back here with a nonzero value, so the structs are freed at this
  // one place; out may then hold part of a PNG.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, Append, NoFlush);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kZlibDefaultLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int32 y = 0; y < kSide; y++) png_write_row(png, const_cast<uInt8 *>(pixels.data()) + size_t(y) * kSide * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Fills the handle with the uncompressed picture: false without memory.
bool Refill(UHandle h) {
  // Compression may have left the handle at another size, so it is set again on every refill. The
  // handle is dereferenced only afterwards, since resizing can move its block.
  if (AZSetHandleSize(h, int32(PictureBytes().size())) != kErrNone) return false;
  std::memcpy(*h, PictureBytes().data(), PictureBytes().size());
  return true;
}

void EngineCompressesPicture(benchmark::State &state) {
  UHandle h = AZNewHandle(PictureBytes().size());
  if (!h) return state.SkipWithError("no handle");
  int32 length = 0;
  for (auto _ : state) {
    // The refill has to be inside the loop, because the call before left the picture compressed.
    // The measured time therefore includes copying nearly 2 MB.
    if (!Refill(h) || CompressDecompressBitMapsInZRPict(h, 0, 1, &length) != kErrNone)
      return state.SkipWithError("compression failed");
  }
  // Adds the 4 bytes of the length word in front of the records, to set the size beside libpng's
  // total.
  state.counters["bytes"] = length + 4;
  AZDisposeHandle(h);
}

void LibpngEncodesBitmaps(benchmark::State &state) {
  Bytes out;
  // 262,144 bytes are more than the 196,608 of one bitmap's raw pixels, and clear keeps the
  // capacity, so Append need not grow the buffer while timed.
  out.reserve(1 << 18);
  size_t bytes = 0;
  for (auto _ : state) {
    // Starts again on each pass, so the counter shows the size of ten PNGs and not a sum over the
    // passes.
    bytes = 0;
    for (const Bytes &pixels : AllPixels()) {
      if (!LibpngWrite(pixels, &out)) return state.SkipWithError("libpng failed");
      bytes += out.size();
    }
  }
  state.counters["bytes"] = double(bytes);
}

ImageID gPixmap = 0;

// Plays the picture (compressed or not) into the pixmap.
void Play(benchmark::State &state, bool compressed) {
  UHandle h = AZNewHandle(PictureBytes().size());
  if (!h) return state.SkipWithError("no handle");
  ImageID picture = 0;
  // The order matters: fill, compress if asked, then make the picture from the handle. If a step
  // fails the handle is disposed of here; after success only the picture is released.
  if (!Refill(h) || (compressed && CompressDecompressBitMapsInZRPict(h, 0, 1, nullptr) != kErrNone) ||
      ICreatePict(drawing_port::gWindow, &kFrame, 0, h, kImageAZPict, &picture) != kErrNone) {
    AZDisposeHandle(h);
    return state.SkipWithError("no picture");
  }
  for (auto _ : state) {
    ImagePortSave save{};
    // Opening and closing the pixmap is timed as well, equally for both kinds of picture.
    IOpen(gPixmap, &save);
    (void)IDraw(picture, nullptr, &kFrame, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
    (void)IClose(gPixmap, &save);
  }
  (void)IRelease(picture);
}

void PlayCompressed(benchmark::State &state) { Play(state, true); }
void PlayUncompressed(benchmark::State &state) { Play(state, false); }

BENCHMARK(EngineCompressesPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngEncodesBitmaps)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayUncompressed)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                return drawing_port::Open(Rect{50, 50, 350, 350}, drawing_port::AppPalette) &&
                                       ICreatePixmap(drawing_port::gWindow, &kFrame, 32, &gPixmap, 0) == kErrNone;
                              },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio(
                                    "ten 256 x 256 24-bit bitmaps compressed in a picture / encoded by libpng ratio",
                                    "EngineCompressesPicture", "LibpngEncodesBitmaps", 1.3);
                                reporter.PrintRatio("the picture played compressed / uncompressed ratio",
                                                    "PlayCompressed", "PlayUncompressed", 0);
                              },
                          .tearDown =
                              [] {
                                (void)IRelease(gPixmap);
                                drawing_port::Close();
                              }});
}
