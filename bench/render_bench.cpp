// The off-screen renderer: a 64 x 64 knob served from the render cache
// against the same knob rendered every time (goal: at most 0.2x), and a
// 512 x 512 fade of the port against a plain per-pixel blend of the same
// number of pixels in memory (goal: within 2x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "draw/render/part_renderer.h"
#include "draw/render/render.h"

namespace {
constexpr int kFadeSide = 512;

RMPartRequest Knob(uInt32 flags) {
  RMPartRequest r{};
  r.bounds = r.drawRect = Rect{0, 0, 64, 64};
  r.diffuse = 0x8080A0, r.specular = 0xFFFFFF, r.ambient = 0x202020;
  r.alpha = 255;
  r.model = 0;
  r.flags = flags;
  return r;
}

void KnobFromCache(benchmark::State &state) {
  RMPartRequest warm = Knob(0);
  if (RMRenderPart(&warm) != 1) state.SkipWithError("the knob did not render");
  for (auto _ : state) {
    RMPartRequest r = Knob(0);
    benchmark::DoNotOptimize(RMRenderPart(&r));
  }
}

void KnobRendered(benchmark::State &state) {
  for (auto _ : state) {
    RMPartRequest r = Knob(kRMNoCache);
    benchmark::DoNotOptimize(RMRenderPart(&r));
  }
}

void Fade512(benchmark::State &state) {
  const Rect r{0, 0, kFadeSide, kFadeSide};
  for (auto _ : state) benchmark::DoNotOptimize(RMFadeRect(&r, 0x336699, 0.4));
}

// The reference: the same formula over the same number of pixels, in memory.
void PlainBlend512(benchmark::State &state) {
  std::vector<uInt8> pixels(size_t(kFadeSide) * kFadeSide * 4, 200);
  const uInt8 colour[3] = {0x33, 0x66, 0x99};
  for (auto _ : state) {
    for (size_t i = 0; i < pixels.size(); i += 4)
      for (int c = 0; c < 3; ++c)
        if (pixels[i + size_t(c)] != colour[c])
          pixels[i + size_t(c)] = uInt8(std::floor(pixels[i + size_t(c)] * 0.4 + colour[c] * 0.6 + 0.5));
    benchmark::ClobberMemory();
  }
}

BENCHMARK(KnobFromCache);
BENCHMARK(KnobRendered);
BENCHMARK(Fade512);
BENCHMARK(PlainBlend512);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             // The engine's palette, which the renderer's pixel exchange needs.
             return drawing_port::Open(Rect{50, 50, 50 + kFadeSide + 40, 50 + kFadeSide + 40},
                                       drawing_port::AppPalette);
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio("64 x 64 knob from the cache / rendered ratio", "KnobFromCache", "KnobRendered", 0.2);
             reporter.PrintRatio("512 x 512 fade / plain per-pixel blend ratio", "Fade512", "PlainBlend512", 2.0);
           },
       .tearDown =
           [] {
             RMShutdown();
             drawing_port::Close();
           }});
}
