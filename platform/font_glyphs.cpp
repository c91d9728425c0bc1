// Glyphs: rendered by FreeType as hinted monochrome bitmaps, turned into
// runs of pixels, given the styles the face lacks, and cached.
//
// FreeType loads a glyph into its face's one slot, at the size made
// active: a realised face loads and reads it under the face's lock, with
// its own size active. Each realised face keeps the glyphs it rendered:
// the characters below 256 in a table, the others in a map that is emptied
// when it grows past a limit. A character the face lacks is drawn as the
// face's missing glyph.
#include <algorithm>

#include "platform/font_internal.h"

namespace platform::font_detail {
namespace {
// Glyphs of characters from 256 up kept at most per face.
constexpr size_t kMaxCachedGlyphs = 4096;

void BoxOf(Glyph *glyph) {
  glyph->left = glyph->top = glyph->right = glyph->bottom = 0;
  bool first = true;
  for (const GlyphSpan &s : glyph->spans) {
    if (first) {
      glyph->left = s.x0, glyph->right = s.x1, glyph->top = s.y, glyph->bottom = s.y + 1;
      first = false;
      continue;
    }
    glyph->left = std::min<int>(glyph->left, s.x0);
    glyph->right = std::max<int>(glyph->right, s.x1);
    glyph->top = std::min<int>(glyph->top, s.y);
    glyph->bottom = std::max<int>(glyph->bottom, s.y + 1);
  }
}

bool PixelSet(const FT_Bitmap &bitmap, unsigned row, unsigned column) {
  const unsigned char *line = bitmap.buffer + int64_t(row) * bitmap.pitch;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return line[column >> 3] & (0x80 >> (column & 7));
  return line[column] >= 128;  // grey bitmaps of bitmap faces
}

// The styles a face lacks, made on its rendered glyphs. Bold: the glyph
// struck again one pixel to the right (one pixel wider; its advance is one
// more, see AdvanceOfLoaded).
void Embolden(Glyph *glyph) {
  // Spans of a row are in order and apart; widened by one they may touch.
  std::vector<GlyphSpan> spans;
  for (GlyphSpan s : glyph->spans) {
    ++s.x1;
    if (!spans.empty() && spans.back().y == s.y && spans.back().x1 >= s.x0)
      spans.back().x1 = std::max(spans.back().x1, s.x1);
    else
      spans.push_back(s);
  }
  glyph->spans = std::move(spans);
  BoxOf(glyph);
}

// Italic: a slant of one pixel to the right for every four rows above the
// baseline, rounded.
void Slant(Glyph *glyph) {
  for (GlyphSpan &s : glyph->spans) {
    // Row -1 lies just above the baseline; a row d rows above it moves
    // d / 4 pixels, rounded.
    const int above = -s.y - 1;
    const int shift = (above + 2) >= 0 ? (above + 2) / 4 : -((-(above + 2) + 3) / 4);
    s.x0 = int16_t(s.x0 + shift);
    s.x1 = int16_t(s.x1 + shift);
  }
  BoxOf(glyph);
}
}  // namespace

// Loads the character's glyph hinted for monochrome pixels, and renders
// it when asked; false when FreeType cannot.
bool RealFont::LoadGlyph(char32_t code, bool render) {
  const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(code));
  const FT_Int32 flags = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | (render ? FT_LOAD_RENDER : 0);
  return FT_Load_Glyph(face_, index, flags) == 0;
}

// The hinted advance, rounded to whole pixels; bold drawing strikes the
// glyph again one pixel to the right and advances one more.
int RealFont::AdvanceOfLoaded() const { return int((face_->glyph->advance.x + 32) >> 6) + (bold_ ? 1 : 0); }

void RealFont::Render(char32_t code, Glyph *glyph) {
  *glyph = Glyph{};
  std::lock_guard<std::mutex> hold(loaded_->Lock());
  FT_Activate_Size(size_);
  if (!LoadGlyph(code, true)) return;
  const FT_GlyphSlot slot = face_->glyph;
  glyph->advance = AdvanceOfLoaded();
  const FT_Bitmap &bitmap = slot->bitmap;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = int(row) - slot->bitmap_top;
      for (unsigned column = 0; column < bitmap.width;) {
        if (!PixelSet(bitmap, row, column)) {
          ++column;
          continue;
        }
        const unsigned start = column;
        while (column < bitmap.width && PixelSet(bitmap, row, column)) ++column;
        glyph->spans.push_back(
            {int16_t(y), int16_t(slot->bitmap_left + int(start)), int16_t(slot->bitmap_left + int(column))});
      }
    }
  }
  BoxOf(glyph);
  if (bold_) Embolden(glyph);
  if (italic_) Slant(glyph);
}

const Glyph &RealFont::GlyphOf(char32_t code) {
  if (code < 256) {
    if (!haveLatin_[code]) {
      if (!latin_) latin_ = std::make_unique<Glyph[]>(256);
      Render(code, &latin_[code]);
      haveLatin_[code] = true;
    }
    return latin_[code];
  }
  if (auto found = others_.find(code); found != others_.end()) return found->second;
  if (others_.size() >= kMaxCachedGlyphs) others_.clear();
  Glyph &glyph = others_[code];
  Render(code, &glyph);
  return glyph;
}

// The advance from the hinted outline alone, no pixels rendered: a glyph
// that cannot be loaded draws nothing and does not advance.
int RealFont::LoadAdvance(char32_t code) {
  std::lock_guard<std::mutex> hold(loaded_->Lock());
  FT_Activate_Size(size_);
  return LoadGlyph(code, false) ? AdvanceOfLoaded() : 0;
}

int RealFont::AdvanceOf(char32_t code) {
  if (code >= 256) {
    if (auto glyph = others_.find(code); glyph != others_.end()) return glyph->second.advance;
    if (auto known = otherAdvances_.find(code); known != otherAdvances_.end()) return known->second;
    if (otherAdvances_.size() >= kMaxCachedGlyphs) otherAdvances_.clear();
    return otherAdvances_[code] = LoadAdvance(code);
  }
  if (haveLatin_[code]) return latin_[code].advance;
  if (!haveLatinAdvance_[code]) {
    latinAdvance_[code] = LoadAdvance(code);
    haveLatinAdvance_[code] = true;
  }
  return latinAdvance_[code];
}

}  // namespace platform::font_detail
