// Measuring text without a record of the caller's: the size its lines
// take in a font, laid out in a record made for the purpose.
#include "ui/fonts/font_table.h"
#include "ui/text/text_record_fields.h"
#include "zr/strings.h"

namespace textops {

// The font a text-rect description names: a new reference for the caller;
// -1 for an unknown kind.
FontIndex TextRectFontOf(int32 kind, const TextRectFont *description) {
  switch (kind) {
    case 0: {
      static const int32 kStyleBits[5] = {1, 2, 4, 8, 16};
      int32 style = 0;
      for (int32 i = 0; i < 5; ++i)
        if (description->styles[i]) style |= kStyleBits[i];
      uInt8 name[256] = {0};
      if (description->name) {
        const int32 length = (**description->name).cnt;
        name[0] = uInt8(length > 255 ? 255 : length < 0 ? 0 : length);
        for (int32 i = 0; i < name[0]; ++i) name[1 + i] = (**description->name).str[i];
      }
      return TNewFont(name, description->size, style, description->bold ? 700 : 0);
    }
    case 1: return FontAddRef(gAppFont);
    case 2: return FontAddRef(gSystemFont);
    case 3: return FontAddRef(gDialogFont);
    default: return -1;
  }
}

}  // namespace textops

MgErr GetTextRect(LStrHandle text, int32 fontKind, const TextRectFont *font, uInt32 mode, TextRectSize *size) {
  gTextStatus = 0;
  if (fontKind == 0 && !font) return kErrArg;
  const FontIndex index = textops::TextRectFontOf(fontKind, font);
  if (index < 0) return kErrArg;
  const Rect empty{0, 0, 0, 0};
  const int32 length = text ? (**text).cnt : 0;
  TextRecHandle record =
      TNew(&empty, kTextKindHardBreaks, length > 0 ? (**text).str : nullptr, length, index, 0, 0xFFFFFF);
  TDisposeFont(index);
  if (!record) return kErrMemFull;
  if (mode & (kTextKindCharWrap | kTextKindWordWrap)) TSetMode(record, mode, 0);
  LRect dest;
  TXGetDestRect(record, &dest);
  const int32 height = dest.bottom - dest.top, width = dest.right - dest.left;
  const bool rotated = textrec::Rotated(record);
  TDispose(record);
  if (size) *size = rotated ? TextRectSize{width, height} : TextRectSize{height, width};
  return kErrNone;
}
