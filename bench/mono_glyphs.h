// One-bit glyphs rendered once with FreeType and blitted into 32-bit
// pixels, for references that draw text with the libraries alone.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bench/face_file.h"

struct MonoGlyph {
  int left = 0, top = 0, width = 0, rows = 0, pitch = 0, advance = 0;
  std::vector<unsigned char> bits;
};

// The face of the family at the pixel size with its ASCII glyphs rendered
// one bit deep; ok false when the face cannot be had.
class MonoGlyphs {
 public:
  MonoGlyphs(const char *family, int pixelSize) {
    FT_Init_FreeType(&library_);
    if (FT_New_Face(library_, FaceFileOf(family).c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize));
    for (int c = 32; c < 128; ++c) {
      if (FT_Load_Char(face_, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
      const FT_GlyphSlot slot = face_->glyph;
      MonoGlyph &g = glyphs_[size_t(c)];
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = int(slot->bitmap.width);
      g.rows = int(slot->bitmap.rows);
      g.pitch = slot->bitmap.pitch;
      g.advance = int(slot->advance.x >> 6);
      g.bits.assign(slot->bitmap.buffer,
                    slot->bitmap.buffer + size_t(g.rows) * size_t(g.pitch < 0 ? -g.pitch : g.pitch));
    }
    ascent_ = int(face_->size->metrics.ascender >> 6);
  }
  ~MonoGlyphs() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  MonoGlyphs(const MonoGlyphs &) = delete;
  MonoGlyphs &operator=(const MonoGlyphs &) = delete;
  bool ok() const { return face_ != nullptr; }

  // Sets the glyph pixels of the text to 0 (black), from one pixel inside
  // the box's left edge on the baseline one pixel plus the ascent below its
  // top, clipped to the box [left, right) x [top, bottom).
  void Blit(std::vector<uint32_t> &pixels, int stride, int left, int top, int right, int bottom,
            std::string_view text) const {
    int pen = left + 1;
    const int baseline = top + 1 + ascent_;
    for (const char ch : text) {
      const MonoGlyph &g = glyphs_[size_t(uint8_t(ch)) & 127];
      for (int row = 0; row < g.rows; ++row) {
        const int y = baseline - g.top + row;
        if (y < top || y >= bottom) continue;
        const unsigned char *bits = g.bits.data() + size_t(row) * size_t(g.pitch);
        for (int column = 0; column < g.width; ++column) {
          const int x = pen + g.left + column;
          if (x < right && (bits[column >> 3] & (0x80 >> (column & 7))))
            pixels[size_t(y) * size_t(stride) + size_t(x)] = 0;
        }
      }
      pen += g.advance;
    }
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::array<MonoGlyph, 128> glyphs_;
  int ascent_ = 0;
};
