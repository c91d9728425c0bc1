// A panel of 100 text boxes as the panel benchmarks draw it: white boxes
// of 90 x 16 in ten rows of ten, four pixels apart, their text in
// "Liberation Sans" at 13 pixels; and the reference that paints the same
// picture with the libraries alone: pixman fills the background (when it
// has a colour) and the boxes, and each box's string is blitted from
// glyphs rendered once with FreeType beforehand.
#pragma once

#include <pixman.h>

#include <string_view>
#include <vector>

#include "bench/mono_glyphs.h"
#include "zr/geometry.h"

namespace text_box_grid {

constexpr int kColumns = 10, kRows = 10, kCount = kColumns * kRows;
constexpr int kBoxWidth = 90, kBoxHeight = 16, kGap = 4;
constexpr int kWidth = kColumns * (kBoxWidth + kGap), kHeight = kRows * (kBoxHeight + kGap);
constexpr int kEm = 13;
constexpr const char *kFamily = "Liberation Sans";

// Box i, row by row from the top left.
inline Rect BoxOf(int i) {
  const auto left = int16((i % kColumns) * (kBoxWidth + kGap)), top = int16((i / kColumns) * (kBoxHeight + kGap));
  return Rect{top, left, int16(top + kBoxHeight), int16(left + kBoxWidth)};
}

// The libraries' picture of the grid in 32-bit pixels of its own.
class Reference {
 public:
  // background: the colour the whole picture is filled with first, or
  // null for none (only the boxes are painted).
  explicit Reference(const pixman_color_t *background) : glyphs_(kFamily, kEm), pixels_(size_t(kWidth) * kHeight) {
    if (background) {
      background_ = *background;
      paintBackground_ = true;
    }
    image_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixels_.data(), kWidth * int(sizeof(uint32_t)));
    for (int i = 0; i < kCount; ++i) {
      const Rect b = BoxOf(i);
      boxes_.push_back({b.left, b.top, uint16_t(kBoxWidth), uint16_t(kBoxHeight)});
    }
  }
  ~Reference() {
    if (image_) pixman_image_unref(image_);
  }
  Reference(const Reference &) = delete;
  Reference &operator=(const Reference &) = delete;
  bool ok() const { return glyphs_.ok() && image_; }

  // Paints the picture with the text textOf(i) (a std::string_view) in
  // box i.
  template <typename TextOf>
  void Draw(TextOf textOf) {
    static constexpr pixman_color_t kWhite{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    static constexpr pixman_rectangle16_t kAll{0, 0, uint16_t(kWidth), uint16_t(kHeight)};
    if (paintBackground_) pixman_image_fill_rectangles(PIXMAN_OP_SRC, image_, &background_, 1, &kAll);
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image_, &kWhite, int(boxes_.size()), boxes_.data());
    for (int i = 0; i < kCount; ++i) {
      const Rect b = BoxOf(i);
      glyphs_.Blit(pixels_, kWidth, b.left, b.top, b.right, b.bottom, std::string_view(textOf(i)));
    }
  }

 private:
  MonoGlyphs glyphs_;
  std::vector<uint32_t> pixels_;
  pixman_image_t *image_ = nullptr;
  std::vector<pixman_rectangle16_t> boxes_;
  pixman_color_t background_{};
  bool paintBackground_ = false;
};

}  // namespace text_box_grid
