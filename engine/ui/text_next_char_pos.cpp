// Stepping through text one character at a time.
#include "platform/locale/codepage.h"
#include "zr/text.h"

// Before the font table exists every font steps by the engine's code page:
// a lead byte and its trail byte are one character. A NUL byte is one
// character too, so that callers walking counted text always advance.
int32 TNextCharPos(const uInt8 *text, int32 offset, FontIndex /*font*/) {
  return offset + int32(platform::CodePageCharLength(text + offset, 2));
}
