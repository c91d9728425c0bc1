// A key typed into a long wrapped text, as the user sees it: TKey on the
// active text of 2,000 word-wrapped lines with its caret in view, from
// the key to the redrawn text and caret (insertion, layout, scrolling the
// caret into view, drawing the view and the caret). The reference is the
// layout alone of the same edit (the byte inserted, TXCalText through
// TXEnsureLayout). Goal: the key at most 2 times the layout.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "bench/wrapped_text.h"
#include "ui/text/text_record_fields.h"
#include "zr/fonts.h"
#include "zr/occurrences.h"
#include "zr/text_edit.h"
#include "zr/text_layout.h"
#include "zr/text_style_runs.h"

namespace {
constexpr int32 kLines = 2000;
constexpr Rect kPlace = {100, 100, 421, 700};
constexpr Rect kView = {0, 0, 321, 600};
constexpr uInt32 kEditable = 0x400;

FontIndex gFont = -1;
TextRecHandle gRecord = nullptr;
int32 gAt = 0;

bool SetUp() {
  if (!drawing_port::Open(kPlace) || OccurInit() != kErrNone || TInitTextManager() != kErrNone) return false;
  gFont = TNewFont(reinterpret_cast<ConstPStr>("\x0FLiberation Sans"), 16, 0, 0);
  const std::string text = wrapped_text::Paragraphs(gFont, kLines, kTextKindWordWrap | kEditable, kView);
  gRecord = wrapped_text::MakeRecord(text, gFont, kTextKindWordWrap | kEditable, kView);
  if (!gRecord) return false;
  textrec::Background(gRecord) = 0xFFFFFF;
  TXEnsureLayout(gRecord);
  gAt = int32(text.size()) / 2;
  TSelectText(gRecord, gAt, gAt);
  TXScrollToOffset(gRecord, gAt, 0);
  TDraw(gRecord);
  TActivate(gRecord, 0);
  std::printf("%d lines of %zu bytes\n", TNLines(gRecord), text.size());
  return true;
}

void TearDown() {
  TDeactivate(gRecord, 0);
  TDispose(gRecord);
  TDisposeFont(gFont);
  TTermTextManager();
  drawing_port::Close();
}

// Takes the typed byte out again, untimed, with the caret back in place.
void Untype(benchmark::State &state) {
  state.PauseTiming();
  textrec::SelStart(gRecord) = gAt;
  textrec::SelEnd(gRecord) = gAt + 1;
  TXDeleteSelection(gRecord);
  TXEnsureLayout(gRecord);
  state.ResumeTiming();
}

void KeyToRedrawnCaret(benchmark::State &state) {
  for (auto _ : state) {
    TKey(gRecord, kTextKeyChar, 'a', 0, 1);
    Untype(state);
  }
}

void LayoutOfTheSameEdit(benchmark::State &state) {
  const uInt8 c = 'a';
  for (auto _ : state) {
    textrec::SelStart(gRecord) = textrec::SelEnd(gRecord) = gAt;
    if (TXInsertBytes(gRecord, &c, 1, true) != kErrNone) state.SkipWithError("no memory");
    TXEnsureLayout(gRecord);
    Untype(state);
  }
}

// Where the key's time goes: drawing the view once, as the key does.
void DrawOfTheView(benchmark::State &state) {
  for (auto _ : state) TDraw(gRecord);
}

BENCHMARK(KeyToRedrawnCaret)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutOfTheSameEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawOfTheView)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio(
                                    "a key into 2,000 wrapped lines: key to "
                                    "redrawn caret / layout of the edit ratio",
                                    "KeyToRedrawnCaret", "LayoutOfTheSameEdit", 2.0);
                              },
                          .tearDown = TearDown});
}
