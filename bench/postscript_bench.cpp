// A PostScript page of 1,000 mixed drawing calls (pen changes, lines,
// framed and painted rectangles, ovals and arcs) written by the PostScript
// table, against formatting the same numbers with the same formats by
// snprintf into a buffer, in one run (goal: at most 3 times).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "draw/draw_services.h"
#include "draw/postscript/postscript_internal.h"
#include "editor/print_state.h"
#include "editor/printer_port_record.h"

namespace {
// Times two ways of producing the same page text: drawing calls on a PostScript printer image, and
// direct snprintf calls. Both loops take their shapes from one generator, so call number i has the
// same kind and rectangle on either side. The set-up must make the image current before the
// drawing loop runs, since the drawing calls name no port themselves.
constexpr int kCalls = 1000;

std::string gFolder;
UHandle gSetup = nullptr;
File gPageFile = 0;
ImageID gPort = 0;

struct Call {
  int kind;
  Rect r;
};
// Rect lists top and left before bottom and right. Call 7 gives kind 1, x 259, y 371, right 326
// and bottom 411. The largest possible right is 569 and bottom 745, so every shape stays inside
// the 612 by 792 page.
Call CallOf(int i) {
  const int16 x = int16((i * 37) % 500), y = int16((i * 53) % 700);
  return Call{i % 6, Rect{y, x, int16(y + 40 + i % 7), int16(x + 60 + i % 11)}};
}

void EngineCalls() {
  for (int i = 0; i < kCalls; ++i) {
    const Call c = CallOf(i);
    switch (c.kind) {
      // Kind 0 falls on multiples of 6, so testing i % 12 alternates the two colours and each pen
      // selection within a page differs from the one before.
      case 0: DSelectNormPen(i % 12 ? 0x336699 : 0, 0); break;
      case 1:
        DMoveTo(c.r.left, c.r.top);
        DLineTo(c.r.right, c.r.bottom);
        break;
      case 2: DFrameRect(&c.r); break;
      case 3: DPaintRect(&c.r); break;
      case 4: DPaintOval(&c.r); break;
      default: DFrameArc(&c.r, 30, 120); break;
    }
  }
}

void PostScriptPage(benchmark::State &state) {
  for (auto _ : state) {
    PSOpenPage(gPort);
    EngineCalls();
    PSFlushPage();
  }
}

// The same numbers through the same formats, into a buffer.
void SnprintfPage(benchmark::State &state) {
  // A line is under 60 characters, so 1,000 of them fit in the 131,072 bytes and room cannot wrap
  // below zero.
  static char buffer[1 << 17];
  for (auto _ : state) {
    size_t n = 0;
    for (int i = 0; i < kCalls; ++i) {
      const Call c = CallOf(i);
      const size_t room = sizeof buffer - n;
      const float l = c.r.left, t = c.r.top, r = c.r.right, b = c.r.bottom;
      switch (c.kind) {
        case 0: n += size_t(snprintf(buffer + n, room, "%.4f %.4f %.4f setrgbcolor \r", 0.2, 0.4, 0.6)); break;
        case 1:
          n += size_t(snprintf(buffer + n, room, "newpath %.1f %.1f moveto %.1f %.1f lineto stroke\r", l + .5, t + .5,
                               r + .5, b + .5));
          break;
        case 2:
          // Half a unit inward on each side: call 2 writes 74.50 106.50 135.50 147.50.
          n += size_t(snprintf(buffer + n, room, "%.2f %.2f %.2f %.2f rect stroke\r", l + .5, t + .5, r - .5, b - .5));
          break;
        case 3:
          n += size_t(snprintf(buffer + n, room, "%d %d %d %d rect fill\r", c.r.left, c.r.top, c.r.right, c.r.bottom));
          break;
        case 4:
          // Centre, then radii: call 4 spans 148 to 212 across, giving centre 180 and radius 32.
          n += size_t(snprintf(buffer + n, room, "%.2f %.2f %.2f %.2f 0 360 ovalFill\r", (l + r) / 2, (t + b) / 2,
                               (r - l) / 2, (b - t) / 2));
          break;
        default:
          // The arc's start 30 and sweep 120 become the end angles 30 - 90 = -60 and -60 + 120 =
          // 60.
          n += size_t(snprintf(buffer + n, room, "%.2f %.2f %.2f %.2f %d %d arcStroke\r", (l + r) / 2, (t + b) / 2,
                               (r - l) / 2 - .5, (b - t) / 2 - .5, -60, 60));
          break;
      }
    }
    benchmark::DoNotOptimize(buffer[n / 2]);
  }
}

bool SetUp() {
  if (!drawing_port::Open(Rect{50, 50, 350, 350}, nullptr)) return false;
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char pattern[] = "/tmp/zrpsbench-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  gFolder = pattern;
  const std::string page = gFolder + "/page.ps";
  FILE *f = fopen(page.c_str(), "w");
  if (!f) return false;
  fclose(f);
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(page.data()), int32(page.size()), &path) != kErrNone) return false;
  const MgErr err = FMOpen(&gPageFile, path, kAccessReadWrite, kDenyNone);
  // Disposed before the error test, so both outcomes free the path.
  FDestroyPath(&path);
  if (err != kErrNone) return false;
  gSetup = AZNewHClr(sizeof(PrintSetupRecord));
  if (!gSetup) return false;
  auto *setup = reinterpret_cast<PrintSetupRecord *>(*gSetup);
  DSetRect(&setup->page, 0, 0, 612, 792);
  setup->scale = 1;
  SetPrinterResolution(600, 600);
  if (ICreatePrinterImage(0, 8, gPageFile, &gPort, gSetup) != kErrNone) return false;
  DSetDrawFuncTable(gPort);
  return true;
}

void TearDown() {
  // The image was created on the page file, so it is released before that file is closed.
  if (gPort) (void)IRelease(gPort);
  if (gPageFile) (void)FMClose(gPageFile);
  if (gSetup) AZDisposeHandle(gSetup);
  // The file goes first, as rmdir removes only an empty folder.
  if (!gFolder.empty()) {
    (void)unlink((gFolder + "/page.ps").c_str());
    (void)rmdir(gFolder.c_str());
  }
  drawing_port::Close();
}

BENCHMARK(PostScriptPage);
BENCHMARK(SnprintfPage);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                // The names must match the registered functions; otherwise no
                                // ratio is printed.
                                reporter.PrintRatio("PostScript page of 1,000 drawing calls / snprintf ratio",
                                                    "PostScriptPage", "SnprintfPage", 3);
                              },
                          .tearDown = TearDown});
}
