// Presenting on the X11 display, in one run against an Xvfb of its own:
// a full 1024 x 768 frame presented by the engine's X11 display from the
// frame memory it gives the desktop (put and waited for), against
// XShmPutImage of the same bytes from a segment of the benchmark's own,
// also waited for (goal: within 1.3 times).
// Xlib comes after the engine's headers, whose names its macros would trip.
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_main.h"
#include "platform/display/display.h"
#include "tests/support/env_overrides.h"
#include "tests/support/xvfb_server.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
// clang-format on

namespace {
constexpr int kWidth = 1024, kHeight = 768;

XvfbServer gServer;

// A frame of varied pixels, as a composed screen is.
std::vector<uint32_t> Frame() {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  return pixels;
}

void EnginePresent(benchmark::State &state) {
  EnvOverrides env;
  env.Set("ZR_DISPLAY", std::string("x11"));
  env.Set("DISPLAY", gServer.DisplayName());
  std::string error;
  std::unique_ptr<platform::Display> display = platform::OpenDisplay(&error);
  if (!display) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::shared_ptr<uint32_t> memory = display->FrameMemory(kWidth, kHeight);
  if (!memory) {
    state.SkipWithError("the X11 display gave no frame memory");
    return;
  }
  const std::vector<uint32_t> pixels = Frame();
  std::memcpy(memory.get(), pixels.data(), pixels.size() * 4);
  const platform::FrameView frame{memory.get(), kWidth, kHeight, kWidth, {0, 0}};
  const platform::RECT whole{0, 0, kWidth, kHeight};
  for (auto _ : state) display->Present(frame, &whole, 1);
}

void ShmPutImage(benchmark::State &state) {
  ::Display *x = XOpenDisplay(gServer.DisplayName().c_str());
  if (!x || !XShmQueryExtension(x)) {
    state.SkipWithError("no MIT-SHM connection to the server");
    if (x) XCloseDisplay(x);
    return;
  }
  const int screen = DefaultScreen(x);
  const ::Window window = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
  XMapWindow(x, window);
  const GC gc = XCreateGC(x, window, 0, nullptr);
  XShmSegmentInfo segment{};
  XImage *image = XShmCreateImage(x, DefaultVisual(x, screen), 24, ZPixmap, nullptr, &segment, kWidth, kHeight);
  segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char *>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = True;
  XShmAttach(x, &segment);
  XSync(x, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);
  const std::vector<uint32_t> pixels = Frame();
  std::memcpy(image->data, pixels.data(), pixels.size() * 4);
  for (auto _ : state) {
    XShmPutImage(x, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
    XSync(x, False);
  }
  XShmDetach(x, &segment);
  XSync(x, False);
  shmdt(segment.shmaddr);
  image->data = nullptr;
  XDestroyImage(image);
  XFreeGC(x, gc);
  XCloseDisplay(x);
}

BENCHMARK(EnginePresent)->Unit(benchmark::kMillisecond);
BENCHMARK(ShmPutImage)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                if (gServer.Start()) return true;
                                std::fprintf(stderr, "x11_present_bench: %s\n", gServer.Error().c_str());
                                return false;
                              },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("presenting a 1024 x 768 frame / XShmPutImage of it ratio",
                                                    "EnginePresent", "ShmPutImage", 1.3);
                              },
                          .tearDown = [] { gServer.Stop(); }});
}
