// What callers ask of a font: its description, metrics and real face
// name, and how two fonts differ.
#include <cstring>

#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/debug.h"
#include "zr/strings.h"

namespace {
constexpr int32 kCompareMask = kFontDiffName | kFontDiffSize | kFontDiffWeight | kFontDiffStyle | kFontDiffUnicode;
// Style bits outside this mask are dropped from both sides, so fonts that differ only in those
// count as equal in style.
constexpr int32 kComparedStyles = 0x103F;
}  // namespace

// Any output pointer may be null. For a font that is not live only the name is written, as an
// empty string; size, style and weight keep the caller's values.
Bool32 TGetFontInfo(FontIndex font, PStr name, int16 *size, int32 *style, int32 *weight) {
  gTextStatus = 0;
  if (!FontIsLive(font)) {
    gTextStatus = kTextStatusBadFont;
    if (name) name[0] = 0;
    return 0;
  }
  const FontEntry &entry = *FontEntryAt(font);
  if (name) PStrCpy(name, FontEntryName(entry));
  if (size) *size = entry.size;
  // Unicode is held in the entry's flags, not its style, so it is added back here as a request
  // bit.
  if (style) *style = (entry.style & kFontLowStyles) | (entry.flags & kFontFlagUnicode ? kFontUnicodeRequest : 0);
  if (weight) *weight = entry.weight;
  return 1;
}

// Answers 0 on success and 1 for a bad font, the reverse of TGetFontInfo.
int32 TGetFontMetrics(FontIndex font, int16 *ascent, int16 *descent, int16 *leading) {
  gTextStatus = 0;
  if (!FontIsLive(font)) {
    gTextStatus = kTextStatusBadFont;
    return 1;
  }
  const FontEntry &entry = *FontEntryAt(font);
  if (ascent) *ascent = entry.ascent;
  if (descent) *descent = entry.descent;
  if (leading) *leading = entry.leading;
  return 0;
}

void GetRealName(FontIndex font, PStr name) {
  const FontEntry *entry = FontEntryAt(font);
  // A lazy entry passes this test, since its OS font is still held.
  if (!entry || !entry->name) {
    DPrintf("bad font in GetRealName");
    name[0] = 1;
    name[1] = '*';
    return;
  }
  FontMeasureDC screen;
  // The stored name may be an internal one such as "0", so the OS is asked which face it selected.
  TSelectOSFont(screen.dc(), entry->osFont);
  char face[256];
  const int written = platform::GetTextFaceA(platform::HDC(screen.dc()), int(sizeof face), face);
  // When the call fails, face is uninitialised and must not be read.
  BytesToPStr(face, written > 0 ? strlen(face) : 0, name);
}

// The -1 for a bad font has every bit set, so test for it before testing single difference bits.
int32 TFontCompare(FontIndex a, FontIndex b, int32 mask) {
  if (!FontTableExists()) DAbort("No font table!");
  gTextStatus = 0;
  // Equal indexes answer 0 even when the font is not live.
  if (!(mask & kCompareMask) || a == b) return 0;
  if (!FontIsLive(a) || !FontIsLive(b)) {
    DPrintf("Illegal fonts (%ld, %ld)!!!!", long(a), long(b));
    gTextStatus = kTextStatusBadFont;
    return -1;
  }
  const FontEntry &x = *FontEntryAt(a), &y = *FontEntryAt(b);
  int32 differences = 0;
  if ((mask & kFontDiffName) && !PStrCaseEqual(FontEntryName(x), FontEntryName(y))) differences |= kFontDiffName;
  if ((mask & kFontDiffStyle) && (x.style & kComparedStyles) != (y.style & kComparedStyles))
    differences |= kFontDiffStyle;
  if ((mask & kFontDiffSize) && x.size != y.size) differences |= kFontDiffSize;
  if ((mask & kFontDiffWeight) && x.weight != y.weight) differences |= kFontDiffWeight;
  if ((mask & kFontDiffUnicode) && (x.flags & kFontFlagUnicode) != (y.flags & kFontFlagUnicode))
    differences |= kFontDiffUnicode;
  return differences;
}
