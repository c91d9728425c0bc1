// Composing layers into a frame: only the dirty area changes, and in it
// each pixel shows the front-most opaque layer over it, layered ones
// blended over what lies under them, and black where no layer lies. The
// frame starts grey so that a pixel outside the dirty area shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/window/window_internal.h"
#include "tests/support/text_picture.h"

namespace desktop_compose_test {
using namespace platform;
using gdi_detail::Region;
using gdi_detail::Surface;
using window_detail::Layer;

constexpr uint32_t kGrey = 0x808080, kBlue = 0x0000FF, kRed = 0xFF0000;

Layer Solid(const RECT &rect, uint32_t colour, uint8_t alpha) {
  std::shared_ptr<Surface> surface = Surface::Make(rect.right - rect.left, rect.bottom - rect.top, 32);
  for (int y = 0; y < surface->height; ++y) std::fill_n(surface->Row(y), surface->width, 0xFF000000u | colour);
  return Layer{std::move(surface), rect, alpha};
}

struct Case {
  const char *name;
  POINT origin;   // the frame's top-left pixel on the screen
  bool withBack;  // a blue layer under everything, covering the screen from 0, 0
  RECT front;     // a red layer
  uint8_t frontAlpha;
  RECT dirty;  // screen coordinates
  const char *picture;
};

TEST(DesktopComposeTest, TheDirtyAreaShowsTheFrontMostLayers) {
  const text_picture::Legend legend{{'-', kGrey},
                                    {'.', 0x000000},
                                    {'b', kBlue},
                                    {'r', kRed},
                                    // red at alpha 128 over blue: 128, 0, 127
                                    {'m', 0x80007F}};
  const Case cases[] = {
      {"the front layer's own rect", {0, 0}, true, {2, 1, 6, 3}, 255, {2, 1, 6, 3}, R"(
          --------
          --rrrr--
          --rrrr--
          --------
      )"},
      {"inside the front layer", {0, 0}, true, {2, 1, 6, 3}, 255, {3, 1, 5, 2}, R"(
          --------
          ---rr---
          --------
          --------
      )"},
      {"one column left of the front layer", {0, 0}, true, {2, 1, 6, 3}, 255, {1, 1, 6, 3}, R"(
          --------
          -brrrr--
          -brrrr--
          --------
      )"},
      {"one row below the front layer", {0, 0}, true, {2, 1, 6, 3}, 255, {2, 1, 6, 4}, R"(
          --------
          --rrrr--
          --rrrr--
          --bbbb--
      )"},
      {"beside the front layer, nothing under", {0, 0}, false, {2, 1, 6, 3}, 255, {2, 1, 7, 3}, R"(
          --------
          --rrrr.-
          --rrrr.-
          --------
      )"},
      {"a layered front layer is blended", {0, 0}, true, {2, 1, 6, 3}, 128, {2, 1, 6, 3}, R"(
          --------
          --mmmm--
          --mmmm--
          --------
      )"},
      {"a front layer partly off the frame", {2, 1}, true, {0, 0, 6, 3}, 255, {0, 0, 6, 3}, R"(
          rrrr----
          rrrr----
          --------
          --------
      )"},
      {"beside a front layer partly off the frame", {2, 1}, true, {0, 0, 6, 3}, 255, {0, 0, 10, 3}, R"(
          rrrrbbbb
          rrrrbbbb
          --------
          --------
      )"},
  };
  for (const Case &c : cases) {
    std::shared_ptr<Surface> frame = Surface::Make(8, 4, 32);
    for (int y = 0; y < frame->height; ++y) std::fill_n(frame->Row(y), frame->width, kGrey);
    std::vector<Layer> layers;
    if (c.withBack) layers.push_back(Solid(RECT{0, 0, 16, 8}, kBlue, 255));
    layers.push_back(Solid(c.front, kRed, c.frontAlpha));
    window_detail::ComposeLayers(*frame, c.origin, Region(c.dirty), layers);
    EXPECT_TRUE(text_picture::MatchesPicture(c.name, frame->pixels, frame->width, frame->height, frame->stride, legend,
                                             c.picture));
  }
}
}  // namespace desktop_compose_test
