// Drawing images into a window port, against the platform's blits of the
// same bitmaps, in one run:
// - IDraw of a 32 x 32 one-bit icon whose host bitmap is made, against
//   BitBlt of that bitmap (goal: at most 2 times);
// - IDraw of a 256 x 256 pixmap stretched to 512 x 512, against StretchBlt
//   of its bitmap (goal: at most 1.3 times);
// - IDraw of a 256 x 256 metafile of 300 shapes whose rendering is cached,
//   against PlayEnhMetaFile of it (goal: at most 0.5 times).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "draw/images/image_drawing.h"
#include "draw/images/image_entries.h"
#include "platform/gdi/gdi.h"
#include "platform/metafile.h"

namespace {
// The benchmarks come in pairs that draw the same content into the open port, first through IDraw
// and then through a platform call. Fixed random seeds make the builders return equal images for
// both halves of a pair. Work that should not be timed, such as making the icon's bitmap or
// filling the metafile's cache, is done by a draw before the loop. The platform halves reach an
// image's bitmap through HostContext, which must be gone before the image is released.
constexpr int16 kIconSide = 32, kPixmapSide = 256;
constexpr Rect kIconRect{0, 0, kIconSide, kIconSide};
constexpr Rect kPixmapRect{0, 0, kPixmapSide, kPixmapSide};
// Twice the side each way, so every source pixel covers four in the port.
constexpr Rect kDoubled{0, 0, 2 * kPixmapSide, 2 * kPixmapSide};

// A one-bit icon of random bits whose host bitmap is made by a first draw.
ImageID CachedIcon() {
  // One bit a pixel: 32 x 32 / 8 is 128 bytes, four to a row.
  std::vector<uInt8> bits(kIconSide * kIconSide / 8);
  std::mt19937 random{1};
  for (uInt8 &b : bits) b = uInt8(random());
  UHandle h = nullptr;
  if (AZNewHandleFromPtr(bits.data(), &h, int32(bits.size())) != kErrNone) return 0;
  // The handle goes into the entry under kImageOwned. Nothing here disposes of it afterwards; the
  // benchmarks only release the image.
  const ImageID icon = INewEntry(kIconImage, kImageOwned, reinterpret_cast<uintptr_t>(h));
  // This uses the same rectangle and colours as the timed draws. BitBltIcon depends on it too,
  // since HostContext selects the bitmap it leaves in the entry.
  if (icon) (void)IDraw(icon, nullptr, &kIconRect, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  return icon;
}

// A 32-bit pixmap of random pixels.
ImageID RandomPixmap() {
  ImageID image = 0;
  if (ICreatePixmap(0, &kPixmapRect, 32, &image, 0) != kErrNone) return 0;
  std::vector<uInt8> rows(size_t(kPixmapSide) * kPixmapSide * 4);
  std::mt19937 random{2};
  // The first byte of each four-byte pixel is 0; the other three are random.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uInt8(i % 4 ? random() : 0);
  if (IPutHostBits(image, 0, 32, &kPixmapRect, kPixmapSide * 4, rows.data(), int32(rows.size())) != kErrNone) {
    return 0;
  }
  return image;
}

// A memory context holding an image's host bitmap, for the platform's own
// blits of it.
struct HostContext {
  // The image must be valid and already have its host bitmap in the entry's second word. GDI lets
  // a bitmap be selected into one context at a time, so two of these can't share an image.
  explicit HostContext(ImageID image) {
    dc = platform::CreateCompatibleDC(platform::HDC(gPort.hdc));
    previous = platform::SelectObject(dc, platform::HBITMAP(IValidEntry(image)->words[1]));
  }
  // The bitmap is selected out before the context goes, which leaves it free for IRelease to
  // delete.
  ~HostContext() {
    (void)platform::SelectObject(dc, previous);
    (void)platform::DeleteDC(dc);
  }
  platform::HDC dc;
  // The bitmap the new context came with, kept so that the destructor can put it back.
  platform::HGDIOBJ previous;
};

void DrawIcon(benchmark::State &state) {
  const ImageID icon = CachedIcon();
  if (!icon) return state.SkipWithError("no icon");
  for (auto _ : state) (void)IDraw(icon, nullptr, &kIconRect, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  (void)IRelease(icon);
}

void BitBltIcon(benchmark::State &state) {
  const ImageID icon = CachedIcon();
  if (!icon) return state.SkipWithError("no icon");
  {
    // The inner block ends this object's life before IRelease is called on the icon.
    HostContext host(icon);
    const auto port = platform::HDC(gPort.hdc);
    // When a one-bit source is copied to a colour target, 0 bits take the text colour and 1 bits
    // the background colour. Setting black and white matches the colours given to IDraw, and doing
    // it in the loop counts its cost.
    for (auto _ : state) {
      (void)platform::SetTextColor(port, platform::RGB(0, 0, 0));
      (void)platform::SetBkColor(port, platform::RGB(255, 255, 255));
      (void)platform::BitBlt(port, 0, 0, kIconSide, kIconSide, host.dc, 0, 0, platform::SRCCOPY);
    }
  }
  (void)IRelease(icon);
}

void DrawPixmapStretched(benchmark::State &state) {
  const ImageID pixmap = RandomPixmap();
  if (!pixmap) return state.SkipWithError("no pixmap");
  for (auto _ : state) (void)IDraw(pixmap, nullptr, &kDoubled, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  (void)IRelease(pixmap);
}

void StretchBltPixmap(benchmark::State &state) {
  const ImageID pixmap = RandomPixmap();
  if (!pixmap) return state.SkipWithError("no pixmap");
  {
    HostContext host(pixmap);
    const auto port = platform::HDC(gPort.hdc);
    for (auto _ : state) {
      (void)platform::StretchBlt(port, 0, 0, 2 * kPixmapSide, 2 * kPixmapSide, host.dc, 0, 0, kPixmapSide, kPixmapSide,
                                 platform::SRCCOPY);
    }
  }
  (void)IRelease(pixmap);
}

// A metafile of 300 rectangles, ellipses and lines in random colours
// inside kPixmapRect.
platform::HENHMETAFILE ShapesMetafile() {
  // With no file name the metafile is kept in memory, and with no rectangle its bounds are worked
  // out from what is drawn. The full-size rectangle drawn first therefore fixes the bounds at the
  // whole square.
  const platform::HDC dc = platform::CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  if (!dc) return 0;
  std::mt19937 random{3};
  // Gives 0 to 223. The widest ellipse ends at 223 + 2 + 27 = 252, so the shapes stay inside the
  // 256 square.
  const auto at = [&random] { return int(random() % (kPixmapSide - 32)); };
  (void)platform::Rectangle(dc, 0, 0, kPixmapSide, kPixmapSide);
  for (int i = 0; i < 300; ++i) {
    const platform::HBRUSH brush = platform::CreateSolidBrush(platform::COLORREF(random() & 0xFFFFFF));
    // The old brush is kept because a brush must be selected out of the context before it is
    // deleted.
    const platform::HGDIOBJ old = platform::SelectObject(dc, brush);
    const int x = at(), y = at();
    // The remainder deals out the kinds in turn, 100 of each.
    switch (i % 3) {
      case 0: (void)platform::Rectangle(dc, x, y, x + 1 + at() / 8, y + 1 + at() / 8); break;
      case 1: (void)platform::Ellipse(dc, x, y, x + 2 + at() / 8, y + 2 + at() / 8); break;
      // LineTo draws with the context's pen, so this round's brush has no effect on the line.
      case 2:
        (void)platform::MoveToEx(dc, x, y, nullptr);
        (void)platform::LineTo(dc, at(), at());
        break;
    }
    (void)platform::SelectObject(dc, old);
    (void)platform::DeleteObject(brush);
  }
  // Closing ends the recording and gives the metafile's handle, or 0 on failure, to the caller.
  return platform::CloseEnhMetaFile(dc);
}

void DrawCachedMetafile(benchmark::State &state) {
  ImageID image = 0;
  const platform::HENHMETAFILE metafile = ShapesMetafile();
  // The image is made only if there is a metafile, as the test stops at the first failure.
  if (!metafile || ICreatePCMetaFile(drawing_port::gWindow, 0, uintptr_t(metafile), &image, nullptr) != kErrNone) {
    return state.SkipWithError("no metafile image");
  }
  // The image is drawn at its own size. The first draw, outside the loop, fills the cache, and the
  // timed draws repeat its rectangle and colours so that they can use it.
  Rect bounds{};
  (void)IGetRect(image, &bounds);
  (void)IDraw(image, nullptr, &bounds, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  for (auto _ : state) (void)IDraw(image, nullptr, &bounds, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  (void)IRelease(image);
}

void PlayMetafile(benchmark::State &state) {
  const platform::HENHMETAFILE metafile = ShapesMetafile();
  if (!metafile) return state.SkipWithError("no metafile");
  platform::ENHMETAHEADER header{};
  (void)platform::GetEnhMetaFileHeader(metafile, sizeof header, &header);
  // The header's bounds include their last row and column, while the playing rectangle excludes
  // them. A right edge of 255 thus becomes 256.
  const platform::RECT rect{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1,
                            header.rclBounds.bottom + 1};
  for (auto _ : state) (void)platform::PlayEnhMetaFile(platform::HDC(gPort.hdc), metafile, &rect);
  (void)platform::DeleteEnhMetaFile(metafile);
}

BENCHMARK(DrawIcon);
BENCHMARK(BitBltIcon);
BENCHMARK(DrawPixmapStretched);
BENCHMARK(StretchBltPixmap);
BENCHMARK(DrawCachedMetafile);
BENCHMARK(PlayMetafile);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                // The port is 600 each way, enough for the 512 x 512 stretched
                                // draw.
                                return drawing_port::Open(Rect{50, 50, 650, 650}, drawing_port::AppPalette);
                              },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("IDraw 32 x 32 icon / BitBlt ratio", "DrawIcon", "BitBltIcon", 2);
                                reporter.PrintRatio("IDraw 256 x 256 pixmap stretched twice / StretchBlt ratio",
                                                    "DrawPixmapStretched", "StretchBltPixmap", 1.3);
                                reporter.PrintRatio("IDraw of a cached 256 x 256 metafile / PlayEnhMetaFile ratio",
                                                    "DrawCachedMetafile", "PlayMetafile", 0.5);
                              },
                          .tearDown = drawing_port::Close});
}
