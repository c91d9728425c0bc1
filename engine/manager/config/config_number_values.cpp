// The number-typed values of the configuration file: colour, rectangle,
// integer, font, real and integer list. Numbers are read and written with
// the engine's text-number routines.
#include <algorithm>
#include <cstring>
#include <string>

#include "manager/config/config_values_internal.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/sorting.h"
#include "zr/strings.h"
#include "zr/fonts.h"

namespace {
// Converts number-typed settings between their text and binary forms. CfgParseNumberValue and
// CfgFormatNumberValue choose a routine by type and cast the untyped pointer to match, so the
// caller's variable must really have that type. Scalar parsers work on locals and store the result
// only on success, while the integer list is rebuilt directly in the caller's handle. Most parsers
// detect a missing number by a cursor that has not moved.
constexpr uInt32 kTransparent = 0x01000000;
constexpr int32 kCodeFixedSix = -6;

MgErr ParseColor(const std::string &text, uInt32 *out) {
  // Only the first 11 characters are compared, so text that merely begins with the word is
  // accepted as well.
  if (text.size() >= 11 && StrNCaseCmp2(text.c_str(), "transparent", 11) == 0) return *out = kTransparent, kErrNone;
  const uInt8 *cursor = CfgTextBytes(text);
  const int64 value = ScanHex(&cursor, int32(text.size()), kNumInt32);
  if (cursor == CfgTextBytes(text)) return kErrCfgParse;
  *out = uInt32(value);
  return kErrNone;
}

// Reads four numbers with one character of any kind between them, as in "1,2,30,40". With "1,2,30"
// the fourth pass has no text left and the parse fails, leaving out unchanged.
MgErr ParseRect(const std::string &text, int16 *out) {
  int16 sides[4];
  const uInt8 *cursor = CfgTextBytes(text);
  const uInt8 *end = cursor + text.size();
  for (int16 &side : sides) {
    const uInt8 *start = cursor;
    side = int16(DecStrToNum(&cursor, int32(end - cursor), kNumInt16));
    if (cursor == start) return kErrCfgParse;
    if (cursor < end) ++cursor;  // the separator
  }
  memcpy(out, sides, sizeof sides);
  return kErrNone;
}

MgErr ParseInt(const std::string &text, int32 *out) {
  int32 value = 0;
  if (!TextToNum(CfgTextBytes(text), int32(text.size()), kNumInt32, &value, kCodeSignedDecimal)) return kErrCfgParse;
  *out = value;
  return kErrNone;
}

MgErr ParseReal(const std::string &text, float *out) {
  float value = 0;
  if (!TextToNum(CfgTextBytes(text), int32(text.size()), kNumSingle, &value, kCodeFixedSix)) return kErrCfgParse;
  *out = value;
  return kErrNone;
}

MgErr ParseFont(const std::string &text, FontIndex *out) {
  if (text.empty() || text[0] != '"') return kErrCfgParse;
  // The search starts past the opening quote; close - 1 is then the name's length, which must fit
  // a Pascal string.
  const size_t close = text.find('"', 1);
  if (close == std::string::npos || close - 1 > 255) return kErrCfgParse;
  uInt8 name[256];
  BytesToPStr(text.data() + 1, close - 1, name);
  size_t at = close + 1;
  while (at < text.size() && text[at] == ' ') ++at;
  const uInt8 *cursor = CfgTextBytes(text) + at;
  const uInt8 *start = cursor;
  const int16 size = int16(DecStrToNum(&cursor, int32(text.size() - at), kNumInt16));
  if (cursor == start) return kErrCfgParse;
  int32 style = 0, weight = 0;
  // Letters count in any order but only in upper case; blanks and other characters are passed
  // over.
  for (const uInt8 *end = CfgTextBytes(text) + text.size(); cursor < end; ++cursor) switch (*cursor) {
      case 'B': weight = 1000; break;
      case 'I': style |= kFontItalic; break;
      case 'S': style |= kFontStrikeOut; break;
      case 'U': style |= kFontUnderline; break;
      case 'O': style |= kFontOutline; break;
      default: break;
    }
  const FontIndex font = TNewFont(name, size, style, weight);
  if (font < 0) return kErrCfgMemory;
  *out = font;
  return kErrNone;
}

// The old contents are dropped before parsing starts. For "5;x" the call fails with 5 still in the
// list, and the count matches what is stored.
MgErr ParseIntList(const std::string &text, UHandle *variable) {
  UHandle h = *variable;
  if (MgErr err = CfgEmptyList(h)) return err;
  const uInt8 *cursor = CfgTextBytes(text);
  const uInt8 *end = cursor + text.size();
  for (;;) {
    while (cursor < end && (*cursor == ' ' || *cursor == ';')) ++cursor;
    // Text that is empty or holds only blanks and semicolons ends here as an empty list, not as an
    // error.
    if (cursor >= end) return kErrNone;
    const uInt8 *start = cursor;
    const int32 value = int32(DecStrToNum(&cursor, int32(end - cursor), kNumInt32));
    if (cursor == start) return kErrCfgParse;
    // Inserting at the current count appends. Each number is widened to pointer size, the item
    // width CfgFormatNumberValue reads back.
    if (HObjListInsert(h, reinterpret_cast<void *>(intptr_t(value)), CfgListCount(h)) != kErrNone) return kErrCfgMemory;
    // This character is skipped unseen, so "5,6" also gives 5 and 6.
    if (cursor < end) ++cursor;  // the character after the number
  }
}

std::string Decimal(int32 value) {
  // The longest result, -2147483648, takes 11 characters.
  char digits[12];
  return std::string(digits, size_t(IntToDecStr(value, digits)));
}

// Writes the form ParseFont reads. Weight is kept only as on or off: anything above 0 becomes B,
// which reads back as 1000.
MgErr FormatFont(FontIndex font, std::string *text) {
  uInt8 name[256];
  int16 size = 0;
  int32 style = 0, weight = 0;
  if (!TGetFontInfo(font, name, &size, &style, &weight)) return kErrArg;
  *text = CfgQuoted(CfgPascalText(name)) + " " + Decimal(size);
  // The separating blank is added only when at least one letter follows, so a plain font ends with
  // its size.
  if ((style & (kFontStrikeOut | kFontItalic | kFontUnderline | kFontOutline)) || weight > 0) {
    *text += ' ';
    if (weight > 0) *text += 'B';
    if (style & kFontItalic) *text += 'I';
    if (style & kFontStrikeOut) *text += 'S';
    if (style & kFontUnderline) *text += 'U';
    if (style & kFontOutline) *text += 'O';
  }
  return kErrNone;
}
}  // namespace

MgErr CfgParseNumberValue(int32 type, const std::string &text, void *variable) {
  switch (type) {
    case kCfgColor: return ParseColor(text, static_cast<uInt32 *>(variable));
    case kCfgRect: return ParseRect(text, static_cast<int16 *>(variable));
    case kCfgInt: return ParseInt(text, static_cast<int32 *>(variable));
    case kCfgFont: return ParseFont(text, static_cast<FontIndex *>(variable));
    case kCfgReal: return ParseReal(text, static_cast<float *>(variable));
    case kCfgIntList: return ParseIntList(text, static_cast<UHandle *>(variable));
    default: return kErrCfgType;
  }
}

// The value argument points to the variable, as in parsing, so a list arrives as a pointer to its
// handle.
MgErr CfgFormatNumberValue(int32 type, const void *value, std::string *text) {
  switch (type) {
    case kCfgColor: {
      const uInt32 color = *static_cast<const uInt32 *>(value);
      if (color == kTransparent) return *text = "transparent", kErrNone;
      // Colours are padded to eight digits: 0x1234 is written as 00001234.
      char hex[12];
      // A 32-bit value has at most eight digits; the bound also tells the
      // compiler so.
      const size_t n = std::min<size_t>(size_t(UIntToHexStr(color, hex)), 8);
      *text = std::string(8 - n, '0') + std::string(hex, n);
      return kErrNone;
    }
    case kCfgRect: {
      const int16 *sides = static_cast<const int16 *>(value);
      *text = Decimal(sides[0]) + "," + Decimal(sides[1]) + "," + Decimal(sides[2]) + "," + Decimal(sides[3]);
      return kErrNone;
    }
    case kCfgInt: return *text = Decimal(*static_cast<const int32 *>(value)), kErrNone;
    case kCfgFont: return FormatFont(*static_cast<const FontIndex *>(value), text);
    case kCfgReal: {
      char digits[256];
      // The returned length bounds the string, so no terminator is relied on.
      const int32 n = NumToText(value, kNumSingle, kCodeFixedSix, digits, int32(sizeof digits));
      return *text = std::string(digits, size_t(n)), kErrNone;
    }
    case kCfgIntList: {
      // Items start 4 bytes into the block, right after the count.
      UHandle h = *static_cast<const UHandle *>(value);
      if (!h) return kErrCfgMemory;
      std::string joined;
      for (int32 i = 0; i < CfgListCount(h); ++i)
        joined += (i ? ";" : "") + Decimal(int32(reinterpret_cast<const intptr_t *>(*h + 4)[i]));
      // An empty value reads as a missing key; quoted, it reads back as
      // the empty list it is.
      return *text = joined.empty() ? CfgQuoted(joined) : joined, kErrNone;
    }
    default: return kErrCfgType;
  }
}
