// The drawing layer against pixman filling the same pixels, in one run:
// - PatBlt(PATCOPY) of 512 x 512 (goal: 1.2 times pixman's fill) and of
//   16 x 16 (goal: 2 times);
// - a fill through a clip of 50 rectangles, against pixman filling a
//   rectangle through the same clip region (goal: 2 times);
// - CombineRgn intersecting two regions of 100 rectangles, against
//   pixman_region32_intersect (goal: 1.2 times).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <vector>

#include "bench/ratio_main.h"
#include "platform/gdi/gdi.h"

namespace {
using namespace platform;

// Side of the square surface on both sides of the comparison, and also the larger Arg of the fill
// benchmarks, so changing it changes the "/512" in the benchmark names that main looks up.
constexpr int kSide = 512;

// A memory context on a 512 x 512 bitmap with a solid brush selected.
struct Target {
  Target() {
    dc = CreateCompatibleDC(0);
    bitmap = CreateBitmap(kSide, kSide, 1, 32, nullptr);
    oldBitmap = SelectObject(dc, bitmap);
    // The same colour as pixman's 0x0A141E: 10, 20 and 30 are 0x0A, 0x14 and 0x1E.
    brush = CreateSolidBrush(RGB(10, 20, 30));
    oldBrush = SelectObject(dc, brush);
  }
  // The old objects go back first, because a bitmap or brush should not be deleted while a context
  // has it selected; the context goes last.
  ~Target() {
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBitmap);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HBRUSH brush;
  HGDIOBJ oldBitmap, oldBrush;
};

// A pixman image of the same size and form.
struct PixmanTarget {
  // The image draws straight into bits and does not own them, so the vector must keep its size
  // while the image lives. The stride is in bytes here, 512 * 4 = 2048.
  PixmanTarget() : bits(size_t(kSide) * kSide) {
    image = pixman_image_create_bits(PIXMAN_x8r8g8b8, kSide, kSide, bits.data(), kSide * 4);
  }
  ~PixmanTarget() { pixman_image_unref(image); }
  std::vector<uint32_t> bits;
  pixman_image_t *image;
};

// 50 rectangles, 10 a row in 5 rows, scattered over the surface.
std::vector<RECT> ClipRects() {
  // The fixed seed gives the same list on each call, so both clipped fills get the same
  // rectangles.
  std::mt19937 random(50);
  std::vector<RECT> rects;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 10; ++column) {
      const int x = column * 51 + int(random() % 10), y = row * 102 + int(random() % 20);
      // Widths run from 30 to 44 and heights from 60 to 89. The rightmost edge possible is 459 + 9
      // + 44 = 512, just inside the surface, while the last row can reach 408 + 19 + 89 = 516,
      // past the bottom. Neighbours may overlap by a few pixels.
      rects.push_back({x, y, x + 30 + int(random() % 15), y + 60 + int(random() % 30)});
    }
  return rects;
}

// Two regions of 100 rectangles each, overlapping in many places.
std::vector<RECT> RegionRects(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<RECT> rects;
  for (int i = 0; i < 100; ++i) {
    const int x = int(random() % 900), y = int(random() % 900);
    // The corner lies in 0 to 899 and each side is 10 to 99 long, so no edge passes 998.
    // Rectangles of one set may overlap each other too.
    rects.push_back({x, y, x + 10 + int(random() % 90), y + 10 + int(random() % 90)});
  }
  return rects;
}

void GdiPatBlt(benchmark::State &state) {
  Target t;
  const int side = int(state.range(0));
  for (auto _ : state) PatBlt(t.dc, 0, 0, side, side, PATCOPY);
}

void PixmanFill(benchmark::State &state) {
  PixmanTarget t;
  const int side = int(state.range(0));
  for (auto _ : state) {
    // pixman_fill takes its stride in 32-bit words, hence kSide and not kSide * 4.
    pixman_fill(t.bits.data(), kSide, 32, 0, 0, side, side, 0x0A141E);
    // Makes the compiler treat the pixels as read, so the writes cannot be dropped.
    benchmark::ClobberMemory();
  }
}

// Each Arg is appended to the name, giving "GdiPatBlt/512" and "GdiPatBlt/16".
BENCHMARK(GdiPatBlt)->Arg(kSide)->Arg(16);
BENCHMARK(PixmanFill)->Arg(kSide)->Arg(16);

void GdiClippedFill(benchmark::State &state) {
  Target t;
  // An empty region to start from; each rectangle is then joined to it with RGN_OR.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  for (const RECT &r : ClipRects()) {
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(clip, clip, part, RGN_OR);
    DeleteObject(part);
  }
  SelectClipRgn(t.dc, clip);
  for (auto _ : state) PatBlt(t.dc, 0, 0, kSide, kSide, PATCOPY);
  // A null region takes the clip off the context before the region is deleted.
  SelectClipRgn(t.dc, 0);
  DeleteObject(clip);
}

void PixmanClippedFill(benchmark::State &state) {
  PixmanTarget t;
  std::vector<pixman_box32_t> boxes;
  for (const RECT &r : ClipRects()) boxes.push_back({r.left, r.top, r.right, r.bottom});
  pixman_region32_t clip;
  pixman_region32_init_rects(&clip, boxes.data(), int(boxes.size()));
  pixman_image_set_clip_region32(t.image, &clip);
  // Channels are 16 bits wide, so each byte is doubled: 0x0A becomes 0x0A0A, which comes back to
  // 0x0A in the 8-bit pixel.
  const pixman_color_t colour{0x0A0A, 0x1414, 0x1E1E, 0xFFFF};
  // Position and size, unlike the boxes above, which hold two corners.
  const pixman_rectangle16_t all{0, 0, kSide, kSide};
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, t.image, &colour, 1, &all);
    benchmark::ClobberMemory();
  }
  pixman_region32_fini(&clip);
}

BENCHMARK(GdiClippedFill);
BENCHMARK(PixmanClippedFill);

// Joins the rectangles one by one into a region that the caller must delete.
HRGN RegionOf(const std::vector<RECT> &rects) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const RECT &r : rects) {
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
  }
  return region;
}

void GdiCombineRgn(benchmark::State &state) {
  // CombineRgn writes into an existing region, so out is created first and then reused by each
  // iteration. Seeds 1 and 2 match those in PixmanIntersect.
  HRGN a = RegionOf(RegionRects(1)), b = RegionOf(RegionRects(2)), out = CreateRectRgn(0, 0, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(CombineRgn(out, a, b, RGN_AND));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(out);
}

void PixmanIntersect(benchmark::State &state) {
  // Initialises out itself, so it must be given a region that holds nothing yet.
  auto regionOf = [](const std::vector<RECT> &rects, pixman_region32_t *out) {
    std::vector<pixman_box32_t> boxes;
    for (const RECT &r : rects) boxes.push_back({r.left, r.top, r.right, r.bottom});
    pixman_region32_init_rects(out, boxes.data(), int(boxes.size()));
  };
  pixman_region32_t a, b, out;
  regionOf(RegionRects(1), &a);
  regionOf(RegionRects(2), &b);
  pixman_region32_init(&out);
  for (auto _ : state) benchmark::DoNotOptimize(pixman_region32_intersect(&out, &a, &b));
  pixman_region32_fini(&a);
  pixman_region32_fini(&b);
  pixman_region32_fini(&out);
}

BENCHMARK(GdiCombineRgn);
BENCHMARK(PixmanIntersect);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.printRatios = [](const RatioReporter &reporter) {
                           reporter.PrintRatio("PatBlt 512 x 512 / pixman_fill ratio", "GdiPatBlt/512",
                                               "PixmanFill/512", 1.2);
                           reporter.PrintRatio("PatBlt 16 x 16 / pixman_fill ratio", "GdiPatBlt/16", "PixmanFill/16",
                                               2.0);
                           reporter.PrintRatio("fill through 50 clip rectangles / pixman clipped fill ratio",
                                               "GdiClippedFill", "PixmanClippedFill", 2.0);
                           reporter.PrintRatio("CombineRgn(RGN_AND) / pixman_region32_intersect ratio",
                                               "GdiCombineRgn", "PixmanIntersect", 1.2);
                         }});
}
