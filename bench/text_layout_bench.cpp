// Typing into long wrapped text: 1,000 characters typed one at a time into
// a word-wrapped text record of 2,000 lines, each key followed by layout.
// The engine's incremental layout (only the lines around the change until
// the old lines are met again) against laying the whole text out after
// every key. Goal: the incremental run at most 0.05 times the full one
// (at least 20 times faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/ratio_main.h"
#include "bench/wrapped_text.h"
#include "ui/text/text_record_fields.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/text_layout.h"
#include "zr/text_style_runs.h"
#include "zr/thread.h"

namespace {
constexpr int32 kLines = 2000;
constexpr int32 kKeys = 1000;
constexpr Rect kView = {0, 0, 600, 321};

FontIndex gFont = -1;
TextRecHandle gRecord = nullptr;
int32 gLength = 0;

TextRecHandle MakeRecord(const std::string &text) {
  return wrapped_text::MakeRecord(text, gFont, kTextKindWordWrap, kView);
}

int32 LineCount(TextRecHandle record) { return textrec::LineHeader(textrec::LineTable(record))->count; }

bool SetUp() {
  if (MemInit() != kErrNone) return false;
  ThInit();
  if (TXInitFonts() != kErrNone) return false;
  gFont = TNewFont(reinterpret_cast<ConstPStr>("\x0FLiberation Sans"), 16, 0, 0);
  // Paragraphs of words of varied lengths, until the text wraps into
  // 2,000 lines.
  const std::string text = wrapped_text::Paragraphs(gFont, kLines, kTextKindWordWrap, kView);
  gRecord = MakeRecord(text);
  gLength = int32(text.size());
  TXEnsureLayout(gRecord);
  std::printf("%d lines of %d bytes\n", LineCount(gRecord), gLength);
  return true;
}

void TearDown() {
  TDispose(gRecord);
  TDisposeFont(gFont);
  TXFinishFonts();
}

// Types the keys in the middle of the text, laying out after each one
// (whole when full), then takes them out again untimed.
void TypeKeys(benchmark::State &state, bool full) {
  const int32 at = gLength / 2;
  for (auto _ : state) {
    textrec::SelStart(gRecord) = textrec::SelEnd(gRecord) = at;
    for (int32 key = 0; key < kKeys; ++key) {
      const uInt8 c = key % 7 == 6 ? ' ' : uInt8('a' + key % 26);
      if (TXInsertBytes(gRecord, &c, 1, false) != kErrNone) state.SkipWithError("no memory");
      if (full) TXMarkChanged(gRecord, -1, 0, 0);
      TXEnsureLayout(gRecord);
    }
    state.PauseTiming();
    textrec::SelStart(gRecord) = at;
    textrec::SelEnd(gRecord) = at + kKeys;
    TXDeleteSelection(gRecord);
    TXEnsureLayout(gRecord);
    state.ResumeTiming();
  }
}

void IncrementalLayoutTyping(benchmark::State &state) { TypeKeys(state, false); }
void FullLayoutTyping(benchmark::State &state) { TypeKeys(state, true); }

BENCHMARK(IncrementalLayoutTyping)->Unit(benchmark::kMillisecond);
BENCHMARK(FullLayoutTyping)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio(
                                    "1,000 keys into 2,000 wrapped lines: "
                                    "incremental / full layout ratio",
                                    "IncrementalLayoutTyping", "FullLayoutTyping", 0.05);
                                reporter.PrintRatio("the same, full / incremental layout (speed-up)",
                                                    "FullLayoutTyping", "IncrementalLayoutTyping", 0);
                              },
                          .tearDown = TearDown});
}
