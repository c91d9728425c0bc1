// Fonts and text measurement, as far as the character and string helpers
// use them; the font manager itself is zr/fonts.h.
#pragma once

#include "zr/types.h"

// Index into the font table.
typedef int32 FontIndex;

// Height and width of a measured text.
struct TextSize {
  int16 height;
  int16 width;
};

// Byte offset of the character after the one at offset in text, as the
// font steps through its bytes; at least offset + 1.
int32 TNextCharPos(const uInt8 *text, int32 offset, FontIndex font);
// Measures length bytes drawn in the font: the height is the font's
// ascent, descent and leading; the width is from the font's cached widths
// when it has them, else from the OS. A bad font measures in the app font.
ZR_EXPORT void TTextSize(const uInt8 *bytes, int32 length, FontIndex font, TextSize *size);
