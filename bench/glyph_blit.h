// The reference text drawing of the panel benchmarks: strings drawn with
// FreeType glyphs rendered once beforehand and blitted one bit at a time
// into a pixman image, with pixman filling the background and the boxes.
#pragma once

#include <ft2build.h>
#include <pixman.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/face_file.h"

// A glyph rendered once: its one-bit rows and where it stands.
struct BlitGlyph {
  int left = 0, top = 0, width = 0, rows = 0, pitch = 0, advance = 0;
  std::vector<unsigned char> bits;
};

// The printable ASCII glyphs of a face at a pixel size.
class GlyphSet {
 public:
  GlyphSet(const char *faceName, int em) {
    FT_Init_FreeType(&library_);
    if (FT_New_Face(library_, FaceFileOf(faceName).c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(em));
    for (int c = 32; c < 128; ++c) {
      if (FT_Load_Char(face_, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
      const FT_GlyphSlot slot = face_->glyph;
      BlitGlyph &g = glyphs_[size_t(c)];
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
  ~GlyphSet() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  GlyphSet(const GlyphSet &) = delete;
  GlyphSet &operator=(const GlyphSet &) = delete;
  bool Loaded() const { return face_ != nullptr; }

  // Blits the text in black from (left + 1, top + 1 + ascent), clipped to
  // the box, into pixels of the row width.
  void Blit(const std::string &text, int left, int top, int right, int bottom, uint32_t *pixels, int width) const {
    int pen = left + 1;
    const int baseline = top + 1 + ascent_;
    for (const char ch : text) {
      const BlitGlyph &g = glyphs_[size_t(uint8_t(ch)) & 127];
      for (int row = 0; row < g.rows; ++row) {
        const int y = baseline - g.top + row;
        if (y < top || y >= bottom) continue;
        const unsigned char *bits = g.bits.data() + size_t(row) * size_t(g.pitch);
        for (int column = 0; column < g.width; ++column) {
          const int x = pen + g.left + column;
          if (x < right && (bits[column >> 3] & (0x80 >> (column & 7))))
            pixels[size_t(y) * size_t(width) + size_t(x)] = 0;
        }
      }
      pen += g.advance;
    }
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::array<BlitGlyph, 128> glyphs_;
  int ascent_ = 0;
};
