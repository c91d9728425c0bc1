// Playing a recorded picture of 1,000 mixed drawing calls (pens chosen
// and made, lines, shapes, painted rects, polygons, pixels and text boxes)
// into a 256 x 256 pixmap, against making the same calls directly into it
// (goal: 1.5 times); recording them is shown beside, without a goal.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "zr/fonts.h"
#include "zr/images.h"

namespace {
// Runs one fixed sequence of drawing calls in three ways and compares their times. Draw works on
// whatever port is current, so the image opened around it decides whether the calls paint into
// gPixmap or are recorded in a picture. PlayedPicture records once before its loop and times only
// the playback, while RecordedCalls makes a new picture on each pass. The port and the fonts must
// be ready before the pixmap is made and the text boxes are drawn, and they are closed after it is
// released.
constexpr int16 kSide = 256;
constexpr int kCalls = 1000;
constexpr Rect kFrame{0, 0, kSide, kSide};

ImageID gPixmap = 0;

// The 1,000 calls, the same every time.
void Draw() {
  // Seeded anew on each call, so the picture holds the same shapes that the direct calls paint.
  std::mt19937 random(7);
  const auto at = [&random] { return int16(random() % kSide); };
  const auto rect = [&] {
    const int16 top = at(), left = at();
    // Sides are 1 to 64 pixels long, so no rectangle is empty: top 200 and a draw of 101 give
    // bottom 200 + 1 + 25 = 226. Near the edge they can reach 319, outside the pixmap.
    return Rect{top, left, int16(top + 1 + at() / 4), int16(left + 1 + at() / 4)};
  };
  PenState dashed{};
  dashed.foreColor = 0x0000A0;
  dashed.backColor = 0xFFFFFF;
  for (uInt8 &row : dashed.pattern) row = 0xFF;
  dashed.size = 1;
  dashed.style = 1;
  const int32 pen = DNewPen(-1, kPenAll, &dashed);
  // 1,000 calls are 83 rounds of twelve and four more. Call 996 selects a plain pen again, so the
  // dashed one is not the last selected when it is destroyed below.
  for (int calls = 0; calls < kCalls; ++calls) {
    switch (calls % 12) {
      // Multiplies before masking: call 12 gives 0x0C1824, and later products outgrow 24 bits.
      case 0: DSelectNormPen(DColor(calls * 0x010203 & 0xFFFFFF), 0); break;
      case 1: DMoveTo(at(), at()); break;
      case 2: DLineTo(at(), at()); break;
      case 3: {
        const Rect r = rect();
        DFrameRect(&r);
        break;
      }
      case 4: {
        const Rect r = rect();
        DPaintOval(&r);
        break;
      }
      case 5: {
        // A braced list is evaluated from left to right, so the points take the random numbers in
        // a fixed order.
        const Point points[5] = {{at(), at()}, {at(), at()}, {at(), at()}, {at(), at()}, {at(), at()}};
        DPaintPoly(points, 4, 1);
        break;
      }
      case 6: DSelectPen(pen, 0, 0xFFFFFF); break;
      case 7: {
        const Rect r = rect();
        DPaintRect(&r);
        break;
      }
      case 8: DSetPixel(at(), at()); break;
      case 9: {
        const Rect r = rect();
        DPaintRoundRect(&r, 6, 6);
        break;
      }
      case 10: {
        const int16 top = at(), left = at();
        const Rect r{top, left, int16(top + 14), int16(left + 60)};
        TBox(&r, 0, reinterpret_cast<const uInt8 *>("Picture"), 7, gAppFont, 0, 0xFFFFFF, 0, 0xFFFFFF);
        break;
      }
      case 11: DLine(int16(at() / 4), int16(at() / 4)); break;
    }
  }
  (void)DDestroyPen(pen);
}

// The calls with the pixmap as the port.
template <typename Calls>
void IntoPixmap(Calls calls) {
  ImagePortSave save{};
  IOpen(gPixmap, &save);
  calls();
  (void)IClose(gPixmap, &save);
}

void DirectCalls(benchmark::State &state) {
  for (auto _ : state) IntoPixmap(Draw);
}

void PlayedPicture(benchmark::State &state) {
  ImageID picture = 0;
  // No handle is passed here: the picture starts without content and gets it from the calls made
  // while it is open.
  if (ICreatePict(drawing_port::gWindow, &kFrame, 0, nullptr, 0, &picture) != kErrNone) {
    state.SkipWithError("no picture");
    return;
  }
  ImagePortSave save{};
  IOpen(picture, &save);
  Draw();
  (void)IClose(picture, &save);
  for (auto _ : state)
    IntoPixmap([picture] { (void)IDraw(picture, nullptr, &kFrame, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF); });
  (void)IRelease(picture);
}

void RecordedCalls(benchmark::State &state) {
  for (auto _ : state) {
    // Creating and releasing the picture is part of the time, since each pass needs a fresh one to
    // record into.
    ImageID picture = 0;
    if (ICreatePict(drawing_port::gWindow, &kFrame, 0, nullptr, 0, &picture) != kErrNone) {
      state.SkipWithError("no picture");
      return;
    }
    ImagePortSave save{};
    IOpen(picture, &save);
    Draw();
    (void)IClose(picture, &save);
    (void)IRelease(picture);
  }
}

BENCHMARK(DirectCalls);
BENCHMARK(PlayedPicture);
BENCHMARK(RecordedCalls);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             return drawing_port::Open(Rect{50, 50, 350, 350}, drawing_port::AppPalette) && TXInitFonts() == kErrNone &&
                    ICreatePixmap(drawing_port::gWindow, &kFrame, 32, &gPixmap, 0) == kErrNone;
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio("1,000 calls played from a picture / made directly ratio", "PlayedPicture",
                                 "DirectCalls", 1.5);
             // The limit 0 stands for no goal; the ratio is only shown.
             reporter.PrintRatio("1,000 calls recorded / made directly ratio", "RecordedCalls", "DirectCalls", 0);
           },
       .tearDown =
           [] {
             (void)IRelease(gPixmap);
             TXFinishFonts();
             drawing_port::Close();
           }});
}
