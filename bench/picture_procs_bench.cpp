// Procedural pictures drawn in a window against pixman painting the same
// pixels, in one run:
// - 100 raised bevelled boxes (the built-in picture's param 0x4202, two
//   edge rings) of 40 x 24, each drawn as a procedural image; the
//   reference fills the same face, corner and edge rectangles with pixman
//   (goal: at most 2 times);
// - a shaded gradient face of 200 x 200; the reference composites a
//   pixman linear gradient over the same rect (goal: at most 3 times).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "panel/methods/picc/picc.h"

namespace {

constexpr int kColumns = 10, kRows = 10, kBoxWidth = 40, kBoxHeight = 24, kGap = 4;
constexpr int kWidth = kColumns * (kBoxWidth + kGap), kHeight = kRows * (kBoxHeight + kGap);
constexpr int kFace = 200;
constexpr DColor kEdge = 0x808080, kFill = 0x4080C0;

Rect BoxOf(int i) {
  const int16 left = int16((i % kColumns) * (kBoxWidth + kGap)), top = int16((i / kColumns) * (kBoxHeight + kGap));
  return Rect{top, left, int16(top + kBoxHeight), int16(left + kBoxWidth)};
}

ImageID gBevel = 0;

void BevelledBoxes(benchmark::State &state) {
  for (auto _ : state)
    for (int i = 0; i < kColumns * kRows; ++i) {
      const Rect box = BoxOf(i);
      (void)IDraw(gBevel, nullptr, &box, kEdge, kFill, kEdge, kFill);
    }
  DFlush();
}

pixman_color_t PixmanColour(DColor c) {
  auto channel = [](DColor v) { return uint16_t((v & 0xFF) * 0x101); };
  return pixman_color_t{channel(c >> 16), channel(c >> 8), channel(c), 0xFFFF};
}

// The reference paints the pixels the bevelled box has, with the same
// rectangles a colour, in the same order: the face, the two corner pixels
// in the edge colour, the light rings and the dark rings, each ring one
// vertical and one horizontal strip, the inner ones a pixel shorter.
void PixmanBoxes(benchmark::State &state) {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  pixman_image_t *image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
  const pixman_color_t face = PixmanColour(kFill), corner = PixmanColour(kEdge), light = PixmanColour(0xBFBFBF),
                       dark = PixmanColour(0x404040);
  std::vector<pixman_rectangle16_t> faces, corners, lights, darks;
  auto strip = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return pixman_rectangle16_t{int16_t(x1), int16_t(y1), uint16_t(x2 - x1), uint16_t(y2 - y1)};
  };
  for (int i = 0; i < kColumns * kRows; ++i) {
    const Rect b = BoxOf(i);
    const int32_t t = b.top, l = b.left, bo = b.bottom, r = b.right;
    faces.push_back(strip(l + 2, t + 2, r - 2, bo - 2));
    corners.push_back(strip(r - 1, t, r, t + 1));
    corners.push_back(strip(l, bo - 1, l + 1, bo));
    for (int j = 0; j < 2; ++j) {
      lights.push_back(strip(l + j, t + j, l + j + 1, bo - 1));
      lights.push_back(strip(l + j, t + j, r - 1, t + j + 1));
    }
    for (int j = 1; j <= 2; ++j) {
      darks.push_back(strip(r - j, t + 1, r - j + 1, bo - j + 1));
      darks.push_back(strip(l + 1, bo - j, r - j + 1, bo - j + 1));
    }
  }
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &face, int(faces.size()), faces.data());
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &corner, int(corners.size()), corners.data());
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &light, int(lights.size()), lights.data());
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &dark, int(darks.size()), darks.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  pixman_image_unref(image);
}

void GradientFace(benchmark::State &state) {
  const Rect face{0, 0, kFace, kFace};
  for (auto _ : state) PiccGradientRect(&face, kFill, kPiccVertical);
  DFlush();
}

void PixmanGradient(benchmark::State &state) {
  std::vector<uint32_t> pixels(size_t(kFace) * kFace);
  pixman_image_t *image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kFace, kFace, pixels.data(), kFace * 4);
  const pixman_point_fixed_t from{0, 0}, to{pixman_int_to_fixed(kFace), 0};
  const pixman_gradient_stop_t stops[3] = {{0, PixmanColour(0x9FBFDF)},
                                           {pixman_int_to_fixed(1) / 2, PixmanColour(0x6A8AAA)},
                                           {pixman_int_to_fixed(1), PixmanColour(0x204060)}};
  pixman_image_t *gradient = pixman_image_create_linear_gradient(&from, &to, stops, 3);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, gradient, nullptr, image, 0, 0, 0, 0, 0, 0, kFace, kFace);
    benchmark::DoNotOptimize(pixels.data());
  }
  pixman_image_unref(gradient);
  pixman_image_unref(image);
}

BENCHMARK(BevelledBoxes);
BENCHMARK(PixmanBoxes);
BENCHMARK(GradientFace);
BENCHMARK(PixmanGradient);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             const Rect place{40, 40, int16(40 + kHeight), int16(40 + kWidth)};
             return drawing_port::Open(place) && ICreateProcImage(PiccBevelRect, 0x4202, &gBevel) == kErrNone;
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio("100 bevelled boxes of 40 x 24 / pixman fills of their faces and edges ratio",
                                 "BevelledBoxes", "PixmanBoxes", 2.0);
             reporter.PrintRatio("gradient face of 200 x 200 / pixman linear gradient ratio", "GradientFace",
                                 "PixmanGradient", 3.0);
           },
       .tearDown =
           [] {
             if (gBevel) (void)IRelease(gBevel);
             drawing_port::Close();
           }});
}
