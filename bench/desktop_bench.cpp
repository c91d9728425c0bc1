// The desktop's composer and painting cycle, in one run:
// - recomposing a whole 1024 x 768 screen of ten opaque windows, against
//   copying the screen's bytes once (goal: within 3 times) and against
//   pixman compositing the same surfaces back to front (goal: within 1.2
//   times);
// - invalidating a 100 x 100 window, painting it through BeginPaint with a
//   fill, and composing and presenting it, against the same fill on a
//   memory context (goal: within 2 times).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_main.h"
#include "platform/gdi/gdi.h"
#include "platform/window/desktop.h"
#include "platform/window/window_internal.h"

namespace {
using namespace platform;
using gdi_detail::Region;
using gdi_detail::Surface;

constexpr int kWidth = 1024, kHeight = 768;

// Ten windows of 640 x 480 cascading down the screen, back to front, each
// filled with its own colour.
std::vector<window_detail::Layer> TenWindows() {
  std::vector<window_detail::Layer> layers;
  for (int i = 0; i < 10; ++i) {
    std::shared_ptr<Surface> surface = Surface::Make(640, 480, 32);
    std::fill_n(surface->pixels, size_t(640) * 480, 0x102030u * uint32_t(i + 1));
    const RECT rect{i * 40, i * 30, i * 40 + 640, i * 30 + 480};
    layers.push_back(window_detail::Layer{std::move(surface), rect, 255});
  }
  return layers;
}

void ComposeTenWindows(benchmark::State &state) {
  const std::vector<window_detail::Layer> layers = TenWindows();
  std::shared_ptr<Surface> frame = Surface::Make(kWidth, kHeight, 32);
  const Region all(RECT{0, 0, kWidth, kHeight});
  for (auto _ : state) {
    window_detail::ComposeLayers(*frame, POINT{0, 0}, all, layers);
    benchmark::ClobberMemory();
  }
}

void CopyScreenBytes(benchmark::State &state) {
  std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0x102030), to(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
}

void PixmanComposeTenWindows(benchmark::State &state) {
  const std::vector<window_detail::Layer> layers = TenWindows();
  std::shared_ptr<Surface> frame = Surface::Make(kWidth, kHeight, 32);
  for (auto _ : state) {
    pixman_fill(frame->pixels, frame->stride, 32, 0, 0, kWidth, kHeight, 0);
    for (const window_detail::Layer &layer : layers)
      pixman_image_composite32(PIXMAN_OP_SRC, layer.surface->image, nullptr, frame->image, 0, 0, 0, 0, layer.rect.left,
                               layer.rect.top, layer.rect.right - layer.rect.left, layer.rect.bottom - layer.rect.top);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(ComposeTenWindows);
BENCHMARK(CopyScreenBytes);
BENCHMARK(PixmanComposeTenWindows);

void FillClient(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  PatBlt(dc, 0, 0, client.right, client.bottom, PATCOPY);
}

LRESULT PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window, &paint);
  const HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
  FillClient(window, dc);
  SelectObject(dc, old);
  EndPaint(window, &paint);
  return 0;
}

void PaintCycle(benchmark::State &state) {
  std::string error;
  if (!OpenDesktop(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const WNDCLASSEXA wc{0, PaintingProc, 0, nullptr, 0, 0, 0, "ZRBenchPainted"};
  RegisterClassExA(&wc);
  const HWND window =
      CreateWindowExA(0, "ZRBenchPainted", "", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, 0, 0, nullptr, nullptr);
  MSG msg;
  for (auto _ : state) {
    InvalidateRect(window, nullptr, false);
    // The retrieval that finds nothing left composes and presents.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  DestroyWindow(window);
  UnregisterClassA("ZRBenchPainted", nullptr);
  CloseDesktop();
}

void MemoryFill(benchmark::State &state) {
  const HDC dc = CreateCompatibleDC(0);
  const HBITMAP bitmap = CreateBitmap(100, 100, 1, 32, nullptr);
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
  for (auto _ : state) PatBlt(dc, 0, 0, 100, 100, PATCOPY);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

BENCHMARK(PaintCycle);
BENCHMARK(MemoryFill);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv, {.printRatios = [](const RatioReporter &reporter) {
                           reporter.PrintRatio("composing ten windows / copying the screen's bytes ratio",
                                               "ComposeTenWindows", "CopyScreenBytes", 3.0);
                           reporter.PrintRatio("composing ten windows / pixman compositing them ratio",
                                               "ComposeTenWindows", "PixmanComposeTenWindows", 1.2);
                           reporter.PrintRatio(
                               "BeginPaint fill, compose and present 100 x 100 / "
                               "memory fill ratio",
                               "PaintCycle", "MemoryFill", 2.0);
                         }});
}
