// Playing an enhanced metafile of 1,000 mixed drawing calls (lines,
// polygons, shapes, painted rects, pixels, text, small blits and the
// selections between them) onto a memory context, against making the same
// calls directly on it (goal: 1.5 times); recording them into a metafile
// in memory is shown beside, without a goal.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/ratio_main.h"
#include "platform/fonts.h"
#include "platform/metafile.h"

namespace {
using namespace platform;

constexpr int kSide = 256;
// Counts the SetBkMode call at the start of Draw, but not the two selections that end it.
constexpr int kCalls = 1000;

// A memory context holding a white bitmap of 32 bits a pixel.
struct Canvas {
  explicit Canvas(int side) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateBitmap(side, side, 1, 32, nullptr);
    previous = SelectObject(dc, bitmap);
    // A bitmap created without bits has undefined contents, so it is painted before use.
    PatBlt(dc, 0, 0, side, side, WHITENESS);
  }
  ~Canvas() {
    // GDI does not delete a bitmap that is still selected into a context, so the earlier one goes
    // back first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

// The pens, brushes and source the calls draw with.
struct Tools {
  Tools() : source(16) {
    pens = {CreatePen(PS_SOLID, 1, RGB(200, 0, 0)), CreatePen(PS_DASH, 1, RGB(0, 0, 160)),
            CreatePen(PS_SOLID, 3, RGB(0, 120, 0))};
    brushes = {CreateSolidBrush(RGB(255, 220, 0)), CreateSolidBrush(RGB(0, 160, 200)), GetStockObject(LTGRAY_BRUSH)};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) SetPixelV(source.dc, x, y, RGB(x * 16, y * 16, 128));
  }
  ~Tools() {
    for (HGDIOBJ o : pens) DeleteObject(o);
    // The last brush is a stock object, which DeleteObject leaves alone, so it needs no special
    // case.
    for (HGDIOBJ o : brushes) DeleteObject(o);
  }
  std::vector<HGDIOBJ> pens, brushes;
  Canvas source;
};

// The 1,000 calls, the same every time.
void Draw(HDC dc, const Tools &tools) {
  // Seeded anew in each call, so that every pass repeats the same sequence. Generating the numbers
  // is part of the time of DirectCalls and RecordedCalls; playback does not run it.
  std::mt19937 random(7);
  const auto at = [&random] { return int(random() % kSide); };
  int calls = 0;
  SetBkMode(dc, TRANSPARENT);
  calls += 1;
  while (calls < kCalls) {
    // Twelve kinds of call in rotation. The count is already 1 here, so the first pass selects a
    // brush, and the first pen selected, at call 12, is pens[12 / 12 % 3], the second one.
    switch (calls % 12) {
      case 0: SelectObject(dc, tools.pens[size_t(calls / 12) % tools.pens.size()]); break;
      case 1: SelectObject(dc, tools.brushes[size_t(calls / 12) % tools.brushes.size()]); break;
      case 2: MoveToEx(dc, at(), at(), nullptr); break;
      case 3: LineTo(dc, at(), at()); break;
      case 4: {
        const int x = at(), y = at();
        // Sides are 1 to 64 long, so the shape is never empty, but it can reach past the canvas
        // edge, up to 255 + 64 = 319.
        Rectangle(dc, x, y, x + 1 + at() / 4, y + 1 + at() / 4);
        break;
      }
      case 5: {
        const int x = at(), y = at();
        Ellipse(dc, x, y, x + 1 + at() / 4, y + 1 + at() / 4);
        break;
      }
      case 6: {
        const POINT points[5] = {{at(), at()}, {at(), at()}, {at(), at()}, {at(), at()}, {at(), at()}};
        Polygon(dc, points, 5);
        break;
      }
      // Sizes run from 0 to 31, so some of these are empty. PATINVERT combines the selected brush
      // with the pixels already there.
      case 7: PatBlt(dc, at(), at(), at() / 8, at() / 8, PATINVERT); break;
      case 8: SetPixelV(dc, at(), at(), RGB(at(), at(), at())); break;
      case 9: {
        const int x = at(), y = at();
        RoundRect(dc, x, y, x + 2 + at() / 4, y + 2 + at() / 4, 6, 6);
        break;
      }
      case 10: ExtTextOutA(dc, at(), at(), 0, nullptr, "Metafile", 8, nullptr); break;
      case 11: BitBlt(dc, at(), at(), 16, 16, tools.source.dc, 0, 0, SRCCOPY); break;
    }
    ++calls;
  }
  // Leaves none of the pens and brushes of Tools selected, so they can be deleted later, and lets
  // the next pass on this context start with the same pen and brush as this one.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

// The calls recorded, and the rect of their bounds: the frame's pixels.
struct Recorded {
  explicit Recorded(const Tools &tools) {
    // Without a file name the metafile is kept in memory, and without a rect its bounds are worked
    // out from what is drawn.
    const HDC dc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
    Draw(dc, tools);
    metafile = CloseEnhMetaFile(dc);
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(metafile, sizeof h, &h);
    // The header's bounds include their last row and column, while a RECT excludes them: bounds of
    // 0 to 255 give a rect of 0 to 256. Without the added 1 playback would shrink the picture
    // slightly.
    rect = {h.rclBounds.left, h.rclBounds.top, h.rclBounds.right + 1, h.rclBounds.bottom + 1};
  }
  ~Recorded() { DeleteEnhMetaFile(metafile); }
  HENHMETAFILE metafile = 0;
  RECT rect{};
};

void DirectCalls(benchmark::State &state) {
  const Tools tools;
  Canvas canvas(kSide);
  for (auto _ : state) Draw(canvas.dc, tools);
}

void PlayedMetafile(benchmark::State &state) {
  const Tools tools;
  // Recorded once, outside the timed loop, so only playback is measured.
  const Recorded recorded(tools);
  Canvas canvas(kSide);
  for (auto _ : state)
    if (!PlayEnhMetaFile(canvas.dc, recorded.metafile, &recorded.rect)) state.SkipWithError("playback failed");
}

void RecordedCalls(benchmark::State &state) {
  const Tools tools;
  for (auto _ : state) {
    const HDC dc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
    Draw(dc, tools);
    // Closing ends the recording and yields the handle that must be deleted. Each pass thus times
    // creating, recording, closing and deleting.
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  }
}

BENCHMARK(DirectCalls);
BENCHMARK(PlayedMetafile);
BENCHMARK(RecordedCalls);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv, {.printRatios = [](const RatioReporter &reporter) {
                           reporter.PrintRatio("1,000 calls played from a metafile / made directly ratio",
                                               "PlayedMetafile", "DirectCalls", 1.5);
                           // The goal of 0 marks a ratio that is shown without a limit.
                           reporter.PrintRatio("1,000 calls recorded / made directly ratio", "RecordedCalls",
                                               "DirectCalls", 0);
                         }});
}
