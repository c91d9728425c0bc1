// Reading a 512 x 512 pixmap's pixels as host bits, against the platform's
// GetDIBits of the same bitmap's pixels through a context with the
// engine's palette selected, in one run:
// - at 32 bits a pixel (goal: at most 1.5 times);
// - at 8 bits a pixel (goal: at most 4 times).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "draw/images/image_entries.h"
#include "platform/gdi/gdi.h"

namespace {
// Each timed loop copies a whole image out of the engine into a buffer made before the loop, once
// through IGetHostBits and once through GetDIBits. Both sides start from RandomPixmap, so at a
// given depth they read identical pixels. The set-up opens the drawing port and loads the colour
// tables before a benchmark runs, and the ratios are then taken from the times by benchmark name.
constexpr int16 kSide = 512;
constexpr Rect kBounds{0, 0, kSide, kSide};

// M-index tables in which M index m is palette colour m (m below 221).
void LoadColourMaps() {
  // The size goes in as bytes, four to a word, so 256 colours ask for 1024. A handle that can't be
  // made comes back as null.
  auto words = [](const std::vector<uInt32> &w) {
    UHandle h = nullptr;
    return AZNewHandleFromPtr(w.data(), &h, int32(w.size() * 4)) == kErrNone ? h : nullptr;
  };
  auto bytes = [](const std::vector<uInt8> &b) {
    UHandle h = nullptr;
    return AZNewHandleFromPtr(b.data(), &h, int32(b.size())) == kErrNone ? h : nullptr;
  };
  std::vector<uInt32> colours4, colours8;
  for (int32 m = 0; m < 16; ++m) colours4.push_back(DIndexToColor(m, 4));
  // The 8-bit table needs 256 entries but the palette indices used here stop at 220, so the rest
  // wrap round: 221 takes colour 0 and 255 takes colour 34.
  for (int32 m = 0; m < 256; ++m) colours8.push_back(DIndexToColor(m < 221 ? m : m - 221, 8));
  std::vector<uInt8> inverse4(129), inverse8(221);
  // The 129 entries repeat the 16 colours in turn, so entry 17 gives 1 and the last, 128, gives 0.
  for (size_t p = 0; p < inverse4.size(); ++p) inverse4[p] = uInt8(p % 16);
  for (size_t p = 0; p < inverse8.size(); ++p) inverse8[p] = uInt8(p);
  DSetColorMaps(
      DColorMaps{words(colours4), words(colours8), bytes(inverse4), bytes(inverse8), bytes({0}), bytes({0}), nullptr});
}

// A pixmap of the depth holding random pixels (palette colours at 8 bits).
ImageID RandomPixmap(int32 depth) {
  // Zero stands for failure, and both callers test for it before timing starts.
  ImageID image = 0;
  if (ICreatePixmap(0, &kBounds, depth, &image, 0) != kErrNone) return 0;
  // 2048 bytes at 32 bits and 512 at 8. Both are multiples of four, so rows need no padding.
  const int32 rowBytes = kSide * depth / 8;
  std::vector<uInt8> rows(size_t(rowBytes) * kSide);
  // Seeding with the depth makes the pixels repeatable, so the two sides of a ratio get the same
  // image.
  std::mt19937 random{uint32_t(depth)};
  // At 8 bits the values stay below 221, within the inverse table. At 32 bits the first byte of
  // every four is 0 and the other three are random.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uInt8(depth == 8 ? random() % 221 : i % 4 ? random() : 0);
  if (IPutHostBits(image, 0, depth, &kBounds, rowBytes, rows.data(), int32(rows.size())) != kErrNone) return 0;
  return image;
}

void ReadHostBits(benchmark::State &state, int32 depth) {
  const ImageID image = RandomPixmap(depth);
  if (!image) return state.SkipWithError("no pixmap");
  std::vector<uInt8> buffer(size_t(kSide) * kSide * size_t(depth) / 8);
  for (auto _ : state) {
    // These go in by address, so they are set afresh each round to give every call the same
    // request.
    int32 asked = depth, rowBytes = 0, size = int32(buffer.size());
    Rect rect = kBounds;
    if (IGetHostBits(image, 0, &asked, &rect, &rowBytes, &size, buffer.data(), nullptr) != kErrNone)
      return state.SkipWithError("IGetHostBits failed");
    benchmark::ClobberMemory();
  }
  (void)IRelease(image);
}

void ReadDIBits(benchmark::State &state, int32 depth) {
  const ImageID image = RandomPixmap(depth);
  if (!image) return state.SkipWithError("no pixmap");
  // The entry's second word is used as the handle of the pixmap's bitmap. It is never selected
  // into dc, as GetDIBits requires of the bitmap it reads.
  const auto bitmap = platform::HBITMAP(IValidEntry(image)->words[1]);
  const platform::HDC dc = platform::CreateCompatibleDC(0);
  const platform::HPALETTE old = platform::SelectPalette(dc, platform::HPALETTE(gDefaultWinPalette), false);
  // BITMAPINFO declares room for just one colour, while an 8-bit read also writes a colour table
  // of up to 256 entries after the header.
  struct {
    platform::BITMAPINFOHEADER header;
    platform::RGBQUAD colours[256];
  } info{};
  std::vector<uInt8> buffer(size_t(kSide) * kSide * size_t(depth) / 8);
  for (auto _ : state) {
    // GetDIBits may write to the header, so it is rebuilt each round. The negative height asks for
    // rows from the top down.
    info.header = {sizeof info.header,     kSide, -kSide, 1, uInt16(depth), platform::BI_RGB, 0, 0, 0,
                   depth == 8 ? 256u : 0u, 0};
    // The result is the number of rows copied, so anything but 512 is a failed read.
    if (platform::GetDIBits(dc, bitmap, 0, kSide, buffer.data(), buffer.size(),
                            reinterpret_cast<platform::BITMAPINFO *>(&info), sizeof info,
                            platform::DIB_RGB_COLORS) != kSide)
      return state.SkipWithError("GetDIBits failed");
    benchmark::ClobberMemory();
  }
  (void)platform::SelectPalette(dc, old, false);
  (void)platform::DeleteDC(dc);
  (void)IRelease(image);
}

void IGetHostBits32(benchmark::State &state) { ReadHostBits(state, 32); }
void GetDIBits32(benchmark::State &state) { ReadDIBits(state, 32); }
void IGetHostBits8(benchmark::State &state) { ReadHostBits(state, 8); }
void GetDIBits8(benchmark::State &state) { ReadDIBits(state, 8); }

BENCHMARK(IGetHostBits32);
BENCHMARK(GetDIBits32);
BENCHMARK(IGetHostBits8);
BENCHMARK(GetDIBits8);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                // A failed open returns before any colour table is made.
                                if (!drawing_port::Open(Rect{50, 50, 250, 350}, drawing_port::AppPalette)) return false;
                                LoadColourMaps();
                                return true;
                              },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("IGetHostBits 512 x 512 at 32 bits / GetDIBits ratio",
                                                    "IGetHostBits32", "GetDIBits32", 1.5);
                                reporter.PrintRatio("IGetHostBits 512 x 512 at 8 bits / GetDIBits ratio",
                                                    "IGetHostBits8", "GetDIBits8", 4.0);
                              },
                          .tearDown = [] { drawing_port::Close(); }});
}
