// Procedural pictures drawn in a window against pixman painting the same
// pixels, in one run:
// - 100 raised bevelled boxes (the built-in picture's param 0x4202, two
//   edge rings) of 40 x 24, each drawn as a procedural image; the
//   reference fills the same face and edge rectangles with pixman (goal:
//   at most 2 times);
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

void PixmanBoxes(benchmark::State &state) {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  pixman_image_t *image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
  const pixman_color_t face = PixmanColour(kFill), light = PixmanColour(0xBFBFBF), dark = PixmanColour(0x404040);
  std::vector<pixman_rectangle16_t> faces, lights, darks;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const Rect b = BoxOf(i);
    const int16_t t = b.top, l = b.left, w = kBoxWidth, h = kBoxHeight;
    faces.push_back({int16_t(l + 2), int16_t(t + 2), uint16_t(w - 4), uint16_t(h - 4)});
    lights.push_back({l, t, uint16_t(w), 2});
    lights.push_back({l, t, 2, uint16_t(h)});
    darks.push_back({int16_t(l + w - 2), t, 2, uint16_t(h)});
    darks.push_back({l, int16_t(t + h - 2), uint16_t(w), 2});
  }
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &face, int(faces.size()), faces.data());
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
