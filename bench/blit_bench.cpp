// Blits of the drawing layer against pixman compositing the same 512 x 512
// destination pixels, in one run:
// - BitBlt(SRCCOPY) against a pixman SRC composite (goal: 1.2 times);
// - StretchBlt of 256 x 256 to 512 x 512 against a pixman SRC composite
//   scaled by the nearest pixel (goal: 1.5 times);
// - AlphaBlend of premultiplied pixels against a pixman OVER composite
//   (goal: 1.5 times).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <vector>

#include "bench/ratio_main.h"
#include "platform/gdi/gdi.h"

namespace {
using namespace platform;

constexpr int kSide = 512;

// A memory context holding a bitmap of 32 bits a pixel of random pixels.
struct Canvas {
  // Seeding with the side makes the pixels repeatable: a Canvas and an x8r8g8b8 PixmanImage of the
  // same side draw the same sequence, so both sides of a ratio work on equal values. The mask
  // leaves the top byte zero.
  explicit Canvas(int side) {
    dc = CreateCompatibleDC(0);
    std::vector<uint32_t> pixels(size_t(side) * side);
    std::mt19937 random{uint32_t(side)};
    for (uint32_t &p : pixels) p = random() & 0xFFFFFF;
    bitmap = CreateBitmap(side, side, 1, 32, pixels.data());
    previous = SelectObject(dc, bitmap);
    // COLORONCOLOR picks existing pixels without averaging them, which matches the nearest filter
    // on the pixman side. StretchBlt takes the mode from the destination context.
    SetStretchBltMode(dc, COLORONCOLOR);
  }
  ~Canvas() {
    // By GDI's rules a bitmap must not be deleted while it is selected, so the old object goes
    // back in first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

// Premultiplied pixels of random alpha: colours no larger than their alpha.
void FillPremultiplied(uint32_t *pixels, size_t count) {
  // The fixed seed gives the GDI section and the pixman source the same pixels for the same count.
  std::mt19937 random(3);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = random() & 255;
    uint32_t p = a << 24;
    // The remainder by a + 1 keeps each colour within 0 to a: with a = 100 the largest is 100, and
    // with a = 0 the divisor is 1 and the colour is 0.
    for (int shift : {0, 8, 16}) p |= (random() % (a + 1)) << shift;
    pixels[i] = p;
  }
}

// A memory context holding a top-down section of premultiplied pixels.
struct PremultipliedCanvas {
  PremultipliedCanvas() {
    BITMAPINFO info{};
    // At 32 bits a pixel rows need no padding, so the section can be filled as one run of kSide *
    // kSide values.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc = CreateCompatibleDC(0);
    void *bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, sizeof info.bmiHeader, DIB_RGB_COLORS, &bits);
    // The pixels belong to the section and go away with DeleteObject, so nothing else frees them.
    FillPremultiplied(static_cast<uint32_t *>(bits), size_t(kSide) * kSide);
    previous = SelectObject(dc, bitmap);
  }
  ~PremultipliedCanvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

// A pixman image of its own pixels.
struct PixmanImage {
  PixmanImage(int side, pixman_format_code_t format) : bits(size_t(side) * side) {
    if (format == PIXMAN_a8r8g8b8) {
      FillPremultiplied(bits.data(), bits.size());
    } else {
      std::mt19937 random{uint32_t(side)};
      for (uint32_t &p : bits) p = random() & 0xFFFFFF;
    }
    // The image uses the vector's memory without copying it, so bits must not be resized while the
    // image lives. The stride is in bytes, four to a pixel.
    image = pixman_image_create_bits(format, side, side, bits.data(), side * 4);
  }
  ~PixmanImage() { pixman_image_unref(image); }
  std::vector<uint32_t> bits;
  pixman_image_t *image;
};

void GdiBitBltCopy(benchmark::State &state) {
  Canvas source(kSide), destination(kSide);
  for (auto _ : state) BitBlt(destination.dc, 0, 0, kSide, kSide, source.dc, 0, 0, SRCCOPY);
}

void PixmanCopy(benchmark::State &state) {
  PixmanImage source(kSide, PIXMAN_x8r8g8b8), destination(kSide, PIXMAN_x8r8g8b8);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, destination.image, 0, 0, 0, 0, 0, 0, kSide, kSide);
    // Makes the compiler treat the pixels as read, so the writes of each round count.
    benchmark::ClobberMemory();
  }
}

void GdiStretchBlt2x(benchmark::State &state) {
  Canvas source(kSide / 2), destination(kSide);
  for (auto _ : state) StretchBlt(destination.dc, 0, 0, kSide, kSide, source.dc, 0, 0, kSide / 2, kSide / 2, SRCCOPY);
}

void PixmanNearestScale2x(benchmark::State &state) {
  PixmanImage source(kSide / 2, PIXMAN_x8r8g8b8), destination(kSide, PIXMAN_x8r8g8b8);
  pixman_transform_t half;
  // The transform maps destination positions to source positions, hence 0.5 for a doubling: the
  // centre of destination column 511 is 511.5, which maps to 255.75 and so to source column 255,
  // the last one.
  pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(source.image, &half);
  pixman_image_set_filter(source.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, destination.image, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
}

void GdiAlphaBlend(benchmark::State &state) {
  PremultipliedCanvas source;
  Canvas destination(kSide);
  // A constant alpha of 255 leaves the pixels' own alpha as the only weight, which makes this the
  // same blend as pixman's OVER.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : state) AlphaBlend(destination.dc, 0, 0, kSide, kSide, source.dc, 0, 0, kSide, kSide, blend);
}

void PixmanOver(benchmark::State &state) {
  PixmanImage source(kSide, PIXMAN_a8r8g8b8), destination(kSide, PIXMAN_x8r8g8b8);
  for (auto _ : state) {
    // The destination is not reset, so each round blends onto the last one's result; the source
    // and its alphas stay fixed.
    pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, destination.image, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(GdiBitBltCopy);
BENCHMARK(PixmanCopy);
BENCHMARK(GdiStretchBlt2x);
BENCHMARK(PixmanNearestScale2x);
BENCHMARK(GdiAlphaBlend);
BENCHMARK(PixmanOver);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv, {.printRatios = [](const RatioReporter &reporter) {
        // The two names must match the functions registered with BENCHMARK above.
        reporter.PrintRatio("BitBlt(SRCCOPY) 512 x 512 / pixman SRC ratio", "GdiBitBltCopy", "PixmanCopy", 1.2);
        reporter.PrintRatio("StretchBlt 256 x 256 to 512 x 512 / pixman nearest ratio", "GdiStretchBlt2x",
                            "PixmanNearestScale2x", 1.5);
        reporter.PrintRatio("AlphaBlend 512 x 512 / pixman OVER ratio", "GdiAlphaBlend", "PixmanOver", 1.5);
      }});
}
