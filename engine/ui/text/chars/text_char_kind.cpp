// Which of the three ways a font's run reads, and one step forward by it.
#include "ui/text/chars/text_char_kind.h"

#include <cstring>

#include "platform/locale/codepage.h"
#include "ui/fonts/font_table.h"

TextCharKind TextCharKindOf(FontIndex font) {
  const FontEntry *entry = FontTableExists() ? FontEntryAt(font) : nullptr;
  if (!entry) return TextCharKind::kCodePage;
  // Tested before the character set, so a font with both flags reads as Unicode.
  if (entry->flags & kFontFlagUnicode) return TextCharKind::kUnicode;
  if (entry->flags & kFontFlagNotWestern) return TextCharKind::kCodePage;
  return TextCharKind::kSingleByte;
}

// A Unicode step can pass limit: offset 4 with limit 5 gives 6. TXStepChar and WordAdvance
// therefore clamp the result.
int32 TextStepForward(const uInt8 *text, int32 offset, int32 limit, FontIndex font) {
  switch (TextCharKindOf(font)) {
    case TextCharKind::kUnicode: return offset + ((offset & 1) ? 1 : 2);
    case TextCharKind::kSingleByte: return offset + 1;
    case TextCharKind::kCodePage: break;
  }
  // At least one byte is offered to the code page, even when offset has reached limit.
  const int32 remaining = limit - offset;
  return offset + int32(platform::CodePageCharLength(text + offset, remaining > 1 ? size_t(remaining) : 1));
}

uInt16 TextUnitAt(const uInt8 *bytes) {
  uInt16 unit;
  std::memcpy(&unit, bytes, sizeof unit);
  return unit;
}
