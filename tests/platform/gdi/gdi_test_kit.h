// Memory device contexts to draw on in the drawing layer's tests, the
// pixels they hold, and a fixture that checks no test leaves an object
// behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"

namespace gdi_test_kit {

// A memory context with a bitmap of 32 bits a pixel of its own, filled
// with one colour (pixels 0x00RRGGBB).
class Canvas {
 public:
  Canvas(int width, int height, uint32_t fill = 0xFFFFFF) : width_(width), height_(height) {
    dc_ = platform::CreateCompatibleDC(0);
    bitmap_ = platform::CreateBitmap(width, height, 1, 32, nullptr);
    previous_ = platform::SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Canvas() {
    platform::SelectObject(dc_, previous_);
    platform::DeleteObject(bitmap_);
    platform::DeleteDC(dc_);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  platform::HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  platform::gdi_detail::Surface &surface() const {
    return *platform::gdi_detail::Find<platform::gdi_detail::Bitmap>(bitmap_)->surface;
  }
  uint32_t At(int x, int y) const { return surface().Row(y)[x] & 0xFFFFFF; }
  void Set(int x, int y, uint32_t pixel) { surface().Row(y)[x] = pixel & 0xFFFFFF; }
  void Fill(uint32_t pixel) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) Set(x, y, pixel);
  }
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.push_back(At(x, y));
    return out;
  }

 private:
  int width_, height_;
  platform::HDC dc_ = 0;
  platform::HBITMAP bitmap_ = 0;
  platform::HGDIOBJ previous_ = 0;
};

// Object counts of every type, taken at the start and compared at the
// end of each test.
class GdiTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kTypes[] = {platform::OBJ_PEN,    platform::OBJ_BRUSH,  platform::OBJ_DC,
                                        platform::OBJ_PAL,    platform::OBJ_BITMAP, platform::OBJ_REGION};
  void SetUp() override {
    for (size_t i = 0; i < std::size(kTypes); ++i) live_[i] = platform::GdiLiveObjects(kTypes[i]);
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kTypes); ++i)
      EXPECT_EQ(platform::GdiLiveObjects(kTypes[i]), live_[i]) << "objects of type " << kTypes[i] << " left behind";
  }

 private:
  std::array<int, std::size(kTypes)> live_{};
};
}  // namespace gdi_test_kit
