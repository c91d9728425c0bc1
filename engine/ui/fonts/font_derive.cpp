// Fonts made from fonts: another name, size, style or weight, and the
// Unicode and plain variants of a font. Each is a TNewFont of the source's
// description with the changes made; the source's reference stays the
// caller's.
#include <cstring>

#include "ui/fonts/font_table.h"
#include "zr/strings.h"

namespace {
constexpr int32 kGivenStyleMask = 0x107F;
constexpr int32 kSmallestAddedSize = 2;

struct Description {
  uInt8 name[256];
  int32 size;
  int32 style;
  int32 weight;
  bool unicode;
};

// A copy: TNewFont may move the table and kill lazy entries.
Description Describe(FontIndex font) {
  const FontEntry &entry = *FontEntryAt(font);
  Description d;
  PStrCpy(d.name, FontEntryName(entry));
  d.size = entry.size;
  d.style = entry.style & ~(kFontUnicodeVariant | kFontUnicodeRequest);
  d.weight = entry.weight;
  d.unicode = entry.flags & kFontFlagUnicode;
  return d;
}

FontIndex Make(const Description &d) {
  return TNewFont(d.name, d.size, d.unicode ? d.style | kFontUnicodeRequest : d.style, d.weight);
}

int32 ChangedStyle(int32 style, int32 given, int32 mask) {
  given &= ~kFontUnicodeRequest;
  if (mask & kFontAddStyle) return mask & kFontToggleStyle ? style ^ given : style | given;
  if (mask & kFontSetStyle) return given;
  return style;
}
}  // namespace

FontIndex TModifyFont(FontIndex font, ConstPStr name, int32 size, int32 style, int32 weight, int32 mask) {
  gTextStatus = 0;
  font = FontOrAppFont(font);
  if (mask == 0) return FontAddRef(font);
  style &= kGivenStyleMask;
  Description d = Describe(font);
  if ((mask & kFontChangeName) && name) PStrCpy(d.name, name);
  d.style = ChangedStyle(d.style, style, mask);
  if (mask & kFontSetSize)
    d.size = size;
  else if (mask & kFontAddSize)
    d.size = Max(d.size + size, kSmallestAddedSize);
  if (mask & kFontSetWeight)
    d.weight = weight;
  else if (mask & kFontAddWeight)
    d.weight += weight;
  if (mask & kFontSetUnicode) d.unicode = style & kFontUnicodeRequest;
  const FontIndex made = Make(d);
  if (!(mask & kFontSetUnicode) || d.unicode) return made;
  const FontIndex plain = TPlainVariant(made);
  TDisposeFont(made);
  return plain;
}

FontIndex TDupFont(FontIndex font) { return TModifyFont(font, nullptr, 0, 0, 0, 0); }

FontIndex TSetFontUnicode(FontIndex font, Bool32 unicode) {
  font = FontOrAppFont(font);
  Description d = Describe(font);
  d.unicode = unicode;
  return Make(d);
}

FontIndex TUnicodeVariant(FontIndex font) { return TSetFontUnicode(font, 1); }
FontIndex TPlainVariant(FontIndex font) { return TSetFontUnicode(font, 0); }
