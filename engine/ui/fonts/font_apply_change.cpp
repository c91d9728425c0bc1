// The font a piece of text gets when a font change is applied to it.
#include "ui/fonts/font_table.h"
#include "zr/strings.h"

FontIndex TApplyFontChange(FontIndex font, FontIndex change, int32 mask, int32 keep) {
  font = FontOrAppFont(font);
  change = FontOrAppFont(change);
  uInt8 name[256];
  const FontEntry &given = *FontEntryAt(change);
  PStrCpy(name, FontEntryName(given));
  const int32 size = given.size, weight = given.weight;
  int32 style = given.style & kFontLowStyles;
  const FontEntry &source = *FontEntryAt(font);
  const int32 sourceStyle = source.style & kFontLowStyles;
  if ((mask & kFontAddStyle) && (mask & kFontToggleStyle)) {
    // TModifyFont flips the bits it is given: flip those that are not yet
    // as wanted (off where keep has them, on elsewhere).
    const int32 wanted = ~keep & style;
    style &= sourceStyle ^ wanted;
  }
  if (source.flags & kFontFlagUnicode) style |= kFontUnicodeRequest;
  return TModifyFont(font, name, size, style, weight, mask);
}
