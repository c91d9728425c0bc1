// Fonts and text measurement, as far as the character and string helpers
// use them.
#pragma once

#include "zr/types.h"

// Index into the font table.
typedef int32 FontIndex;

// The predefined system font ("1"); -1 until the font table is made.
extern FontIndex gSystemFont;

// Height and width of a measured text.
struct TextSize {
  int16 height;
  int16 width;
};

// Byte offset of the character after the one at offset in text, as the
// font steps through its bytes; at least offset + 1.
int32 TNextCharPos(const uInt8 *text, int32 offset, FontIndex font);
// Measures length bytes drawn in the font.
void TTextSize(const uInt8 *bytes, int32 length, FontIndex font, TextSize *size);

// Font style bits.
enum : int32 {
  kFontStrikeOut = 0x01,
  kFontItalic = 0x02,
  kFontUnderline = 0x04,
  kFontOutline = 0x08,
};
// The font of that name, size, style and weight (the same description
// gives the same index); -1 without memory.
FontIndex TNewFont(ConstPStr name, uInt16 size, int32 style, int32 weight);
// The description of a font made by TNewFont; false for an unknown index.
[[nodiscard]] bool TGetFontInfo(FontIndex font, PStr name, uInt16 *size, int32 *style, int32 *weight);
