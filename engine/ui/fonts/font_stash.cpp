// The flat form of a font (StashedFont) and its resource ('FREC'): what
// pictures, VIs and saved settings keep of a font. A stash is read only
// up to its own length byte, and a resource only up to its size, so a
// damaged one never makes the reader look past what it holds.
#include <algorithm>
#include <cstring>

#include "platform/big_endian.h"
#include "ui/fonts/font_table.h"
#include "zr/debug.h"
#include "zr/strings.h"

namespace {
constexpr int32 kStashHeader = 9;  // the fixed fields and the name's length byte
constexpr uInt32 kFontResourceType = FourCharTag("FREC");

FontIndex DamagedStash(const char *why) {
  DPrintf("%s", why);
  gTextStatus = kTextStatusSubstituted;
  return FontAddRef(gAppFont);
}

// The font of the stash in the first `available` bytes.
FontIndex FontFromStashBytes(const uInt8 *stash, int32 available) {
  gTextStatus = 0;
  if (available < 1 || stash[0] < kStashHeader + 1 || stash[0] > available)
    return DamagedStash("stashed font too small");
  const int32 length = stash[0];
  const uInt8 *name = stash + __builtin_offsetof(StashedFont, name);
  // A stash holds names of at most kStashedFontNameMax bytes: a longer
  // one would run past a StashedFont even where the length byte allows it.
  if (length - name[0] < kStashHeader || name[0] > kStashedFontNameMax)
    return DamagedStash("stashed font name too long");
  const int32 style = platform::LoadBig16(stash + __builtin_offsetof(StashedFont, style));
  const FontIndex plain = TNewFont(name, int16(platform::LoadBig16(stash + __builtin_offsetof(StashedFont, size))),
                                   style, int16(platform::LoadBig16(stash + __builtin_offsetof(StashedFont, weight))));
  if (!(style & kFontUnicodeVariant)) return plain;
  const FontIndex unicode = TUnicodeVariant(plain);
  TDisposeFont(plain);
  return unicode;
}
}  // namespace

void TStashFont(FontIndex font, StashedFont *out) {
  gTextStatus = 0;
  const FontEntry &entry = *FontEntryAt(FontOrAppFont(font));
  ConstPStr name = FontEntryName(entry);
  const uInt8 kAppName[] = {1, '0'};
  if (name[0] > kStashedFontNameMax) name = kAppName;
  out->length = uInt8(name[0] + kStashHeader);
  out->version = kStashedFontVersion;
  platform::StoreBig16(out->size, uInt16(entry.size));
  int32 style = entry.style & kFontLowStyles;
  if (entry.flags & kFontFlagUnicode) style |= kFontUnicodeVariant;
  platform::StoreBig16(out->style, uInt16(style));
  platform::StoreBig16(out->weight, uInt16(entry.weight));
  memcpy(out->name, name, size_t(name[0]) + 1);
}

FontIndex TFontFromStash(const StashedFont *stash) {
  const uInt8 *bytes = &stash->length;
  return FontFromStashBytes(bytes, bytes[0]);
}

// A missing resource gives the app font, so that the caller's later
// TDisposeFont balances as for any other answer.
FontIndex TLoadFont(ResRefnum file, int32 id) {
  UHandle resource = nullptr;
  if (RGet(file, kFontResourceType, id, &resource) != kErrNone || !resource) {
    gTextStatus = kTextStatusNoResource;
    return FontAddRef(gAppFont);
  }
  return FontFromStashBytes(*resource, AZGetHandleSize(resource));
}
