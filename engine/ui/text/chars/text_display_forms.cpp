// The forms in which password and hex text are measured and drawn in
// place of their stored bytes.
#include <cstring>

#include "ui/fonts/font_table.h"
#include "ui/text/chars/text_char_kind.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_chars.h"

namespace {
constexpr uInt8 kDisplayPasswordStar = '*';

bool DisplayIsLineEnd(uInt16 c) { return c == '\r' || c == '\n'; }

// A password of Unicode units: one 16-bit star per unit, line ends kept.
UPtr PasswordUnits(const uInt8 *bytes, int32 length) {
  // The extra byte keeps the request above zero for an empty text.
  UPtr out = DSNewPtr(size_t(length) + 1);
  if (!out) return nullptr;
  for (int32 i = 0; i + 1 < length; i += 2) {
    // Without stored bytes, 0 stands in for each unit, which is no line end and so shows as a
    // star.
    const uInt16 c = bytes ? TextUnitAt(bytes + i) : 0;
    const uInt16 shown = DisplayIsLineEnd(c) ? c : uInt16(kDisplayPasswordStar);
    std::memcpy(out + i, &shown, sizeof shown);
  }
  // An odd last byte gets a one-byte star: 5 bytes become two 16-bit stars and one single. The
  // form is as long as the text, so the caller's length stands.
  if (length & 1) out[length - 1] = kDisplayPasswordStar;
  return out;
}
}  // namespace

// Password mode wins when both bits are set. Null means that neither mode applies or that memory
// ran out; otherwise the result is a new block from DSNewPtr, and *length holds the form's size in
// bytes.
UPtr TXDisplayStr(uInt32 mode, const uInt8 *bytes, int32 *length, FontIndex font) {
  if (mode & kTextModePassword) return TXPassWordStr(bytes, length, font);
  if (mode & kTextModeHex) return TXHexStr(bytes, length, font);
  return nullptr;
}

UPtr TXPassWordStr(const uInt8 *bytes, int32 *length, FontIndex font) {
  if (!FontIsLive(font)) {
    DInternalWarn("Bogus font in TXPassWordStr");
    font = FontOrAppFont(font);
  }
  const int32 n = *length > 0 ? *length : 0;
  const TextCharKind kind = TextCharKindOf(font);
  if (kind == TextCharKind::kUnicode) return PasswordUnits(bytes, n);
  UPtr out = DSNewPtr(size_t(n) + 1);
  if (!out) return nullptr;
  if (!bytes) {
    std::memset(out, kDisplayPasswordStar, size_t(n));
    return out;
  }
  // One star per character: a double-byte character shrinks to one byte.
  int32 shown = 0;
  // Each step covers at least one byte, so the stars never outnumber the n bytes allocated.
  for (int32 at = 0; at < n; at = TextStepForward(bytes, at, n, font))
    out[shown++] = DisplayIsLineEnd(bytes[at]) ? bytes[at] : kDisplayPasswordStar;
  *length = shown;
  return out;
}

UPtr TXHexStr(const uInt8 *bytes, int32 *length, FontIndex font) {
  const int32 n = *length;
  if (n < 0) DAbort("negative tLen");
  static const char kDigits[] = "0123456789ABCDEF";
  // Two digits per byte and a space after every second byte: 4 bytes give 10 characters, 3 bytes
  // give 7.
  const int32 characters = (5 * n - (n & 1)) / 2;
  const bool unicode = TextCharKindOf(font) == TextCharKind::kUnicode;
  const int32 unitSize = unicode ? 2 : 1;
  UPtr out = DSNewPtr(size_t(characters) * size_t(unitSize) + 1);
  if (!out) return nullptr;
  int32 written = 0;
  // written counts characters, not bytes, so a Unicode form scales it by 2 here and in the final
  // length: 3 bytes give 7 characters, or 14 bytes.
  const auto put = [&](uInt8 c) {
    const uInt16 unit = c;
    if (unicode)
      std::memcpy(out + 2 * written, &unit, sizeof unit);
    else
      out[written] = c;
    ++written;
  };
  for (int32 i = 0; i < n; ++i) {
    put(uInt8(kDigits[bytes[i] >> 4]));
    put(uInt8(kDigits[bytes[i] & 0xF]));
    if (i & 1) put(' ');
  }
  *length = written * unitSize;
  return out;
}
