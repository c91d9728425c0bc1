// Measuring a 64-byte line with TTextSize, through the width table the
// font manager caches for a western font, against summing the FreeType
// advances of the same glyphs in the same face and em size (goal: at most
// 0.5 times). The reference reads each advance the fastest way FreeType
// has: unhinted, from the face's metrics table, without loading the
// glyph.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdio>

#include "bench/ratio_main.h"
#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
constexpr int32 kCellHeight = 16;
const char kFaceFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char kLine[] = "Measured text: a line of sixty-four bytes, as labels show 12.5 V";
static_assert(sizeof kLine - 1 == 64);

FontIndex gFont = -1;
FT_Library gLibrary;
FT_Face gFace;

bool SetUp() {
  if (MemInit() != kErrNone) return false;
  ThInit();
  if (TXInitFonts() != kErrNone) return false;
  // A font asked for by its cell height, as the predefined fonts are.
  gFont = TNewFont(reinterpret_cast<ConstPStr>("\x0FLiberation Sans"), kCellHeight, 0, 0);
  platform::TEXTMETRICA metrics{};
  const uintptr_t dc = platform::CreateCompatibleDC(0);
  const bool measured = TGetFontTextMetrics(gFont, dc, &metrics) == kErrNone;
  (void)platform::DeleteDC(platform::HDC(dc));
  // The width table is made the first time text is measured in the font.
  TextSize size{};
  TTextSize(reinterpret_cast<const uInt8 *>(kLine), 64, gFont, &size);
  if (!measured || !(FontEntryAt(gFont)->flags & kFontFlagWidthTable)) {
    std::fprintf(stderr, "the font has no width table\n");
    return false;
  }
  if (FT_Init_FreeType(&gLibrary) || FT_New_Face(gLibrary, kFaceFile, 0, &gFace) ||
      FT_Set_Pixel_Sizes(gFace, 0, FT_UInt(metrics.tmHeight - metrics.tmInternalLeading))) {
    std::fprintf(stderr, "cannot load %s\n", kFaceFile);
    return false;
  }
  return true;
}

void TearDown() {
  FT_Done_Face(gFace);
  FT_Done_FreeType(gLibrary);
  TDisposeFont(gFont);
  TXFinishFonts();
}

void TextSizeThroughWidthTable(benchmark::State &state) {
  TextSize size{};
  for (auto _ : state) {
    TTextSize(reinterpret_cast<const uInt8 *>(kLine), 64, gFont, &size);
    benchmark::DoNotOptimize(size);
  }
}

void FreeTypeAdvanceSum(benchmark::State &state) {
  for (auto _ : state) {
    FT_Fixed width = 0;
    for (const char *c = kLine; *c; ++c) {
      FT_Fixed advance = 0;
      (void)FT_Get_Advance(gFace, FT_Get_Char_Index(gFace, FT_ULong(uInt8(*c))), FT_LOAD_NO_HINTING, &advance);
      width += advance;
    }
    benchmark::DoNotOptimize(width);
  }
}

BENCHMARK(TextSizeThroughWidthTable);
BENCHMARK(FreeTypeAdvanceSum);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("TTextSize of 64 bytes / summing FreeType advances ratio",
                                                    "TextSizeThroughWidthTable", "FreeTypeAdvanceSum", 0.5);
                              },
                          .tearDown = TearDown});
}
