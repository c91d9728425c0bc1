// Conversion specs: parsing, writing back and default precisions.
#include "manager/format/format_internal.h"
#include <string>

#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {
// Not the same set as the display letters in FormatCodeIter: 'h' parses here, but an element with
// it fails the survey of a display format.
bool IsAcceptedLetter(uInt8 c) {
  switch (c) {
    case 'T': case 'b': case 'd': case 'e': case 'f': case 'g':
    case 'h': case 'o': case 'p': case 't': case 'u': case 'x':
      return true;
    default:
      return false;
  }
}

bool IsDigit(uInt8 c) { return c >= '0' && c <= '9'; }

int32 ReadNumber(const uInt8 **cursor, const uInt8 *end) {
  return int32(DecStrToNum(cursor, int32(end - *cursor), kNumInt32));
}

}  // namespace

// The cursor tells the caller where parsing stopped: unmoved for bad arguments or a missing '%',
// on the repeated flag, on the place where a letter was due, or just past the letter on success.
int32 ParseFmtSpecAt(const uInt8 **cursor, const uInt8 *end, FmtSpec *spec) {
  if (!cursor || !*cursor || !end || !spec) {
    DInternalWarn("Bad Arguments");
    return kFmtSpecBadArgs;
  }
  spec->leftJustify = spec->plus = spec->alternate = spec->caret = spec->significantDigits = 0;
  spec->pad = ' ';
  // -1 means that no precision was given, which keeps an explicit 0 apart from the default.
  spec->precision = -1;
  spec->width = 0;
  const uInt8 *p = *cursor;
  if (p >= end || *p != '%') {
    DInternalWarn("Must start with %%");
    return kFmtSpecNoPercent;
  }
  ++p;
  for (; p < end; ++p) {
    int32 *flag = nullptr;
    bool zero = false;
    switch (*p) {
      case '#': flag = &spec->alternate; break;
      case '+': flag = &spec->plus; break;
      case '-': flag = &spec->leftJustify; break;
      case '^': flag = &spec->caret; break;
      case '0': zero = true; break;
      default: break;
    }
    if (!flag && !zero) break;
    // '0' has no flag field of its own, so the pad shows whether it was seen before.
    if ((flag && *flag) || (zero && spec->pad == '0')) {
      *cursor = p;
      return kFmtSpecFlagTwice;
    }
    if (flag) *flag = 1;
    else spec->pad = '0';
  }
  // The flag loop has already taken a leading zero, so "%05d" gives pad '0' and width 5.
  if (p < end && *p >= '1' && *p <= '9') spec->width = ReadNumber(&p, end);
  // Two bytes must remain so that the read after the mark stays inside the text.
  if (end - p >= 2 && (*p == '.' || *p == '_')) {
    if (*p == '_') spec->significantDigits = 1;
    ++p;
    if (IsDigit(*p)) spec->precision = ReadNumber(&p, end);
  }
  *cursor = p;
  if (p >= end || !IsAcceptedLetter(*p)) return kFmtSpecNoLetter;
  spec->code = *p;
  *cursor = p + 1;
  return 0;
}

// The spec must fill the whole text; on failure *spec may already be changed.
bool ParseFmtSpec(const ZRSubString &text, FmtSpec *spec) {
  const uInt8 *cursor = text.Data();
  const uInt8 *end = cursor + text.Length();
  return cursor && ParseFmtSpecAt(&cursor, end, spec) == 0 && cursor == end;
}

// Flags come out in a fixed order, so "%0-5d" is written back as "%-05d". A null out just asks
// whether the spec has a code.
bool FmtSpecToText(const FmtSpec &spec, ZRSubString *out) {
  if (spec.code == 0) return false;
  if (!out) return true;
  std::string text = "%";
  if (spec.leftJustify) text += '-';
  if (spec.plus) text += '+';
  if (spec.caret) text += '^';
  if (spec.alternate) text += '#';
  if (spec.pad == '0') text += '0';
  if (spec.width > 0) AppendDecimal(text, spec.width);
  if (spec.precision != -1) {
    text += spec.significantDigits ? '_' : '.';
    AppendDecimal(text, spec.precision);
  } else if (spec.significantDigits) {
    text += '_';
  }
  text += char(spec.code);
  return out->Set(text.data(), int32(text.size())) == kErrNone;
}

int32 FmtDefaultPrecision(const FmtSpec &spec) {
  if (spec.caret) return 6;
  switch (spec.code) {
    case 'T': case 't': return 3;
    case 'b': case 'd': case 'h': case 'o': case 'u': case 'x': return 0;
    case 'e': case 'f': case 'g': case 'p': return 6;
    default:
      DInternalWarn("What is default precision?");
      return 0;
  }
}
