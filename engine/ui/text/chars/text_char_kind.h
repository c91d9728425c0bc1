// How a font makes its run of a text read: UTF-16 units in machine order
// (a Unicode-variant font), characters of the active code page of one or
// two bytes (a font whose character set is not western, and every font
// before the font table exists), or single bytes.
#pragma once

#include "zr/text.h"

enum class TextCharKind { kSingleByte, kUnicode, kCodePage };

// A font index the table does not hold reads as the code page.
TextCharKind TextCharKindOf(FontIndex font);

// The offset of the character after the one at offset, reading no byte at
// or past limit (a lead byte at the limit is one character): Unicode +2
// from an even offset and +1 from an odd one, single-byte +1, the code
// page's character length otherwise (1 at a NUL byte).
int32 TextStepForward(const uInt8 *text, int32 offset, int32 limit, FontIndex font);

// The 16-bit unit at bytes, which need not be aligned.
uInt16 TextUnitAt(const uInt8 *bytes);
