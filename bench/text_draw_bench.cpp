// Drawing a word-wrapped text record against writing its lines directly,
// in one run: TDraw of a 20-line text in "Liberation Sans" (transparent,
// inactive, laid out once) on a window port, against ExtTextOutA of the
// same lines at the same points with the font selected once (goal: 1.5
// times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "ui/text/text_record_fields.h"
#include "zr/fonts.h"
#include "zr/text_layout.h"

namespace {
constexpr int32 kLines = 20;
constexpr Rect kPlace = {100, 100, 500, 500};
constexpr Rect kView = {10, 10, 390, 310};

FontIndex gFont = -1;
TextRecHandle gRecord = nullptr;

// Where each laid-out line is written, and its bytes without the line end.
struct LineOut {
  int32 h, v;
  std::string bytes;
};
std::vector<LineOut> gLines;

std::string Words(int32 count) {
  static const char *const kWords[] = {"quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog", "and", "runs"};
  std::string text;
  for (int32 i = 0; i < count; ++i) text += std::string(kWords[i % 10]) + (i + 1 < count ? " " : "");
  return text;
}

bool SetUp() {
  if (!drawing_port::Open(kPlace) || TXInitFonts() != kErrNone) return false;
  gFont = TNewFont(reinterpret_cast<ConstPStr>("\x0FLiberation Sans"), -13, 0, 0);
  // Enough words for 20 lines of the view's width.
  for (int32 words = 40; words < 2000 && !gRecord; words += 4) {
    const std::string text = Words(words);
    TextRecHandle record = TNew(&kView, kTextKindWordWrap, reinterpret_cast<const uInt8 *>(text.data()),
                                int32(text.size()), gFont, 0x000000, kDTransparent);
    if (!record) return false;
    TXEnsureLayout(record);
    if (textrec::LineHeader(textrec::LineTable(record))->count == kLines)
      gRecord = record;
    else
      TDispose(record);
  }
  if (!gRecord) return false;
  // The points the record's drawing uses: dest left less one pixel, and the
  // line's top (one font: its baseline less the font's ascent is the top).
  const LRect dest = textrec::DestRect(gRecord);
  const LineEntry *lines = textrec::Lines(textrec::LineTable(gRecord));
  const std::string text(reinterpret_cast<const char *>(textrec::TextBytes(gRecord)),
                         size_t(textrec::TextLength(gRecord)));
  int32 top = dest.top;
  for (int32 i = 0; i < kLines; ++i) {
    const size_t end = i + 1 < kLines ? size_t(lines[i + 1].start) : text.size();
    const Point at = PointOfPacked(DMapPtCoordsToOS(dest.left - 1, top));
    gLines.push_back({at.h, at.v, text.substr(size_t(lines[i].start), end - size_t(lines[i].start))});
    top += lines[i].height;
  }
  std::printf("%d lines, %d bytes\n", int(kLines), int(text.size()));
  return true;
}

void TearDown() {
  TDispose(gRecord);
  TDisposeFont(gFont);
  TXFinishFonts();
  drawing_port::Close();
}

void TDrawWrapped(benchmark::State &state) {
  for (auto _ : state) TDraw(gRecord);
}

void ExtTextOutLines(benchmark::State &state) {
  const auto dc = platform::HDC(gPort.hdc);
  TSelectOSFont(gPort.hdc, FontEntryAt(gFont)->osFont);
  for (auto _ : state)
    for (const LineOut &line : gLines)
      (void)platform::ExtTextOutA(dc, line.h, line.v, 0, nullptr, line.bytes.data(), uint32_t(line.bytes.size()),
                                  nullptr);
}

BENCHMARK(TDrawWrapped);
BENCHMARK(ExtTextOutLines);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("TDraw of a 20-line wrapped text / ExtTextOutA of its lines ratio",
                                                    "TDrawWrapped", "ExtTextOutLines", 1.5);
                              },
                          .tearDown = TearDown});
}
