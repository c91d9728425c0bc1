// The colour and pen work every drawing call does, in one run:
// - DColorToColorRef of random colours, against a plain lookup of their
//   6-level cube cell (goal: at most 2 times);
// - DSelectNormPen alternating two palette colours on a window port,
//   against selecting two platform brushes in turn into the same context
//   (goal: at most 3 times).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "platform/gdi/gdi.h"

namespace {
// Times two pairs of loops, each engine call beside a bare reference, and prints the ratio of each
// pair. The colour loops both take their input from here, and the fixed seed 7 gives them the same
// 4096 colours in the same order. The pen loops share the context of the port that SetUp opens, so
// the reference puts back the brush it found. RunRatioProgram gets the set-up, the ratios and the
// closing of the port.
std::vector<DColor> RandomColours() {
  std::mt19937 random(7);
  std::vector<DColor> colours(4096);
  for (DColor &c : colours) c = random() & 0xFFFFFF;
  return colours;
}

bool SetUp() { return drawing_port::Open(Rect{50, 50, 250, 350}, drawing_port::AppPalette); }

void ColourToColourRef(benchmark::State &state) {
  const std::vector<DColor> colours = RandomColours();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DColorToColorRef(colours[i]));
    // The vector has 4096 entries, a power of two, so the mask turns 4096 into 0 without a
    // division.
    i = (i + 1) & 4095;
  }
}

struct CubeLevels {
  uInt8 level[256];
  CubeLevels() {
    // Rounds to the nearest of six levels 51 apart: 25 gives 50 / 51 = 0, 26 gives 1 and 255 gives
    // 280 / 51 = 5.
    for (int c = 0; c < 256; ++c) level[c] = uInt8((c + 25) / 51);
  }
};

void PlainCubeLookup(benchmark::State &state) {
  static const CubeLevels kCube;
  const std::vector<DColor> colours = RandomColours();
  size_t i = 0;
  for (auto _ : state) {
    const DColor c = colours[i];
    // Cells run from 0 to 215: 0xCC3300 has levels 4, 1 and 0, so 144 + 6 + 0 = 150.
    benchmark::DoNotOptimize(36 * kCube.level[c >> 16 & 0xFF] + 6 * kCube.level[c >> 8 & 0xFF] + kCube.level[c & 0xFF]);
    i = (i + 1) & 4095;
  }
}

BENCHMARK(ColourToColourRef);
BENCHMARK(PlainCubeLookup);

void SelectNormPenAlternating(benchmark::State &state) {
  bool odd = false;
  for (auto _ : state) {
    DSelectNormPen(odd ? 0x336699 : 0xCC3300, 0);
    odd = !odd;
  }
}

void SelectTwoBrushes(benchmark::State &state) {
  const auto dc = platform::HDC(gPort.hdc);
  const platform::HBRUSH a = platform::CreateSolidBrush(platform::RGB(0x33, 0x66, 0x99));
  const platform::HBRUSH b = platform::CreateSolidBrush(platform::RGB(0xCC, 0x33, 0x00));
  const platform::HGDIOBJ old = platform::SelectObject(dc, a);
  bool odd = false;
  for (auto _ : state) {
    // Brush a is already selected, so the first pass takes b and each pass changes the brush.
    benchmark::DoNotOptimize(platform::SelectObject(dc, odd ? a : b));
    odd = !odd;
  }
  (void)platform::SelectObject(dc, old);
  (void)platform::DeleteObject(a);
  (void)platform::DeleteObject(b);
  DForgetCurPen();
}

BENCHMARK(SelectNormPenAlternating);
BENCHMARK(SelectTwoBrushes);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("DColorToColorRef / plain cube lookup ratio", "ColourToColourRef",
                                                    "PlainCubeLookup", 2.0);
                                reporter.PrintRatio(
                                    "DSelectNormPen alternating two colours / selecting two brushes ratio",
                                    "SelectNormPenAlternating", "SelectTwoBrushes", 3.0);
                              },
                          .tearDown = drawing_port::Close});
}
