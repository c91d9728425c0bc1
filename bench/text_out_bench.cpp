// Drawing a line of text against drawing it with FreeType alone, in one
// run: ExtTextOutA of a 64-character line in "Liberation Sans" at an em
// height of 13 pixels, its glyphs in the font's cache, against loading,
// rendering and copying each glyph of the same line from the same face
// with FreeType (goal: 0.3 times).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "bench/face_file.h"
#include "bench/ratio_main.h"
#include "platform/fonts.h"

namespace {
using namespace platform;

constexpr char kLine[] = "The quick brown fox jumps over the lazy dog; 0123456789 ABCDEFGH";
// sizeof counts the terminating zero, hence the 1 taken off; both benchmarks pass the length 64 as
// a literal, so the text must keep it.
static_assert(sizeof kLine - 1 == 64);
constexpr int kEm = 13;
constexpr int kWidth = 1024, kHeight = 32;

void GdiExtTextOut(benchmark::State &state) {
  const HDC dc = CreateCompatibleDC(0);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  LOGFONTA request{};
  // A negative height asks for the em height and a positive one for the cell height, so the sign
  // is what matches this font to FT_Set_Pixel_Sizes with kEm.
  request.lfHeight = -kEm;
  std::strcpy(request.lfFaceName, "Liberation Sans");
  const HFONT font = CreateFontIndirectA(&request);
  const HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  // This untimed call puts the glyphs in the cache, so the loop below times cached drawing only;
  // if it fails, the loop body never runs.
  if (!ExtTextOutA(dc, 0, 0, 0, nullptr, kLine, 64, nullptr)) state.SkipWithError("no font");
  for (auto _ : state) ExtTextOutA(dc, 0, 0, 0, nullptr, kLine, 64, nullptr);
  // The old objects go back first, because a font or bitmap should not be deleted while a DC still
  // has it selected.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void FreeTypeRender(benchmark::State &state) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Init_FreeType(&library);
  if (FT_New_Face(library, FaceFileOf("Liberation Sans").c_str(), 0, &face) != 0) {
    state.SkipWithError("no face");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kEm);
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  const int baseline = kEm;
  for (auto _ : state) {
    int pen = 0;
    for (const char c : std::string_view(kLine, 64)) {
      // The cast to uint8_t keeps a byte above 127 from becoming a huge character code through
      // sign extension. The glyph is rendered anew each time, at one bit per pixel.
      if (FT_Load_Char(face, FT_ULong(uint8_t(c)), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        continue;
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap &b = slot->bitmap;
      for (unsigned row = 0; row < b.rows; ++row) {
        // bitmap_top counts rows up from the baseline: with 9, the glyph's first row lands on y =
        // 13 - 9 = 4.
        const int y = baseline - slot->bitmap_top + int(row);
        if (y < 0 || y >= kHeight) continue;
        const unsigned char *bits = b.buffer + int(row) * b.pitch;
        for (unsigned column = 0; column < b.width; ++column) {
          const int x = pen + slot->bitmap_left + int(column);
          // Pixels are packed from the high bit down: column 10 is in byte 1 under mask 0x80 >> 2
          // = 0x20.
          if (x >= 0 && x < kWidth && (bits[column >> 3] & (0x80 >> (column & 7))))
            pixels[size_t(y) * kWidth + size_t(x)] = 0;
        }
      }
      // Advances are in 64ths of a pixel, so 448 moves the pen 7 pixels.
      pen += int(slot->advance.x >> 6);
    }
    benchmark::ClobberMemory();
  }
  // The face goes first, since closing the library also destroys the faces still open in it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

BENCHMARK(GdiExtTextOut);
BENCHMARK(FreeTypeRender);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv, {.printRatios = [](const RatioReporter &reporter) {
                           reporter.PrintRatio("ExtTextOutA of 64 cached glyphs / FreeType load, render and copy ratio",
                                               "GdiExtTextOut", "FreeTypeRender", 0.3);
                         }});
}
