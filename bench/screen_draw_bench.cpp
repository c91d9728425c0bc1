// The screen drawing primitives reached through the drawing table, in one
// run, against the platform drawing the same pixels directly into the same
// window port:
// - DPaintRect of 512 x 512 and of 16 x 16 with the normal pen, against
//   PatBlt of the same rect with the same brush (goals: at most 1.3 and 3
//   times);
// - DLineTo of a 100-pixel diagonal, against MoveToEx and LineTo of the
//   same pixels with the same pen (goal: at most 3 times).
#include <benchmark/benchmark.h>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "platform/gdi/gdi.h"

namespace {
bool SetUp() {
  if (!drawing_port::Open(Rect{40, 40, 640, 640})) return false;
  DSelectNormPen(0x336699, 0);
  return true;
}

platform::HDC PortDc() { return platform::HDC(gPort.hdc); }

// The engine rect of the device rect (0, 0, side, side).
Rect EngineSquare(int16 side) {
  return Rect{int16(gPort.originV), int16(gPort.originH), int16(gPort.originV + side), int16(gPort.originH + side)};
}

void PaintRectThroughTable(benchmark::State &state) {
  const Rect r = EngineSquare(int16(state.range(0)));
  for (auto _ : state) DPaintRect(&r);
}

// The normal pen's brush is the one selected: DSelectNormPen realized it.
void PatBltDirect(benchmark::State &state) {
  const int side = int(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(platform::PatBlt(PortDc(), 0, 0, side, side, platform::PATCOPY));
}

BENCHMARK(PaintRectThroughTable)->Arg(512)->Arg(16);
BENCHMARK(PatBltDirect)->Arg(512)->Arg(16);

// Back and forth along the diagonal from (0, 0) to (99, 99), both ends in.
void LineToThroughTable(benchmark::State &state) {
  const int32 h0 = gPort.originH, v0 = gPort.originV;
  DMoveTo(h0, v0);
  bool back = false;
  for (auto _ : state) {
    DLineTo(back ? h0 : h0 + 99, back ? v0 : v0 + 99);
    back = !back;
  }
}

// The platform leaves out the last pixel: each line runs one step further.
void LineToDirect(benchmark::State &state) {
  bool back = false;
  for (auto _ : state) {
    (void)platform::MoveToEx(PortDc(), back ? 99 : 0, back ? 99 : 0, nullptr);
    benchmark::DoNotOptimize(platform::LineTo(PortDc(), back ? -1 : 100, back ? -1 : 100));
    back = !back;
  }
}

BENCHMARK(LineToThroughTable);
BENCHMARK(LineToDirect);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("DPaintRect 512 x 512 / PatBlt ratio", "PaintRectThroughTable/512",
                                                    "PatBltDirect/512", 1.3);
                                reporter.PrintRatio("DPaintRect 16 x 16 / PatBlt ratio", "PaintRectThroughTable/16",
                                                    "PatBltDirect/16", 3.0);
                                reporter.PrintRatio("DLineTo of a 100-pixel diagonal / MoveToEx and LineTo ratio",
                                                    "LineToThroughTable", "LineToDirect", 3.0);
                              },
                          .tearDown = drawing_port::Close});
}
