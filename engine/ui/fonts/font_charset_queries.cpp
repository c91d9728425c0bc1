// What parts outside the text engine ask of a font's character set.
#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/debug.h"

// A font without an entry still reports 1 in singleByte; only the not-Western flag gives 0.
void TGetFontTextInfo(FontIndex font, int32 *kind, int32 *singleByte) {
  *kind = 2;
  const FontEntry *entry = FontEntryAt(FontOrAppFont(font));
  *singleByte = entry && (entry->flags & kFontFlagNotWestern) ? 0 : 1;
}

MgErr TGetFontCharSet(FontIndex font, uInt8 *charSet) {
  const FontEntry *entry = FontEntryAt(font);
  // The index is used as given, without FontOrAppFont; a free slot has no name.
  if (!entry || !entry->name) {
    DPrintf("bad font in GetRealName");
    return 1;
  }
  platform::LOGFONTA logical{};
  // GetObject returns 0 on failure, and charSet then stays unwritten.
  if (!platform::GetObject(entry->osFont, sizeof logical, &logical)) return 1;
  *charSet = logical.lfCharSet;
  return kErrNone;
}
