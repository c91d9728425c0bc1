// The format-string grammar: literal text, backslash codes, "%%",
// decimal-separator settings ("%;", "%,;") and conversions with their
// flags, width, precision, unit text and letter or character set.
#include <cstring>

#include "exec/format/format_internal.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/fonts.h"

namespace fmtstr {

namespace {
bool IsPunctuation(uInt8 c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
bool IsDigit(uInt8 c) { return c >= '0' && c <= '9'; }
uInt8 Lower(uInt8 c) { return c >= 'A' && c <= 'Z' ? uInt8(c + 32) : c; }
}  // namespace

FormatReader::FormatReader(const uInt8 *format, int32 length, bool scanning)
    : p_(format),
      end_(format + (format && length > 0 ? length : 0)),
      separator_(DefaultDecimalSeparator()),
      scanning_(scanning) {}

uInt8 FormatReader::TakeByte() {
  if (*p_ == '\\') return ParseBackslashCode(&p_, end_);
  return *p_++;
}

int32 FormatReader::TakeNumber() {
  int32 value = 0;
  for (; p_ < end_ && IsDigit(*p_); ++p_) value = value > (0x7FFFFFFF - 9) / 10 ? 0x7FFFFFFF : value * 10 + (*p_ - '0');
  return value;
}

Item FormatReader::Next() {
  if (p_ >= end_) return Item::kEnd;
  if (*p_ == '\\') {
    decoded_ = ParseBackslashCode(&p_, end_);
    literal_ = &decoded_;
    literalLength_ = 1;
    return Item::kLiteral;
  }
  if (*p_ == '%') {
    if (p_ + 1 < end_ && p_[1] == '%') {
      literal_ = p_ + 1;
      literalLength_ = 1;
      p_ += 2;
      return Item::kLiteral;
    }
    rawStart_ = p_++;
    if (TakeSeparator()) return Item::kSeparator;
    TakeConversion();
    return Item::kConversion;
  }
  // A run of plain text, whole characters only.
  literal_ = p_;
  const uInt8 *run = p_;
  while (run < end_ && *run != '%' && *run != '\\') {
    // Only a byte past ASCII can start a double-byte character, and a
    // lead byte at the very end stands alone.
    const int32 next = *run >= 0x80 && run + 1 < end_ ? TNextCharPos(run, 0, gSystemFont) : 1;
    run += next < 1 ? 1 : next;
  }
  p_ = run > end_ ? end_ : run;
  literalLength_ = int32(p_ - literal_);
  return Item::kLiteral;
}

// After a '%': ";" or a punctuation character (or a backslash code giving
// one) followed by ";". Nothing is taken when it is not a setting.
bool FormatReader::TakeSeparator() {
  if (p_ >= end_ || *p_ == '%' || *p_ == '[') return false;
  if (*p_ == ';') {
    ++p_;
    separator_ = DefaultDecimalSeparator();
    return true;
  }
  const uInt8 *start = p_;
  const uInt8 c = TakeByte();
  if (IsPunctuation(c) && p_ < end_ && *p_ == ';') {
    ++p_;
    separator_ = c;
    return true;
  }
  p_ = start;
  return false;
}

void FormatReader::TakeConversion() {
  // Fields reset one by one: the unit text and the set are cleared only
  // where they are used.
  Conversion &c = conversion_;
  c.left = c.plus = c.caret = c.zero = c.hash = c.sigDigits = c.hasUnit = c.negated = false;
  c.width = 0;
  c.precision = -1;
  c.unit[0] = 0;
  c.letter = 0;
  for (; p_ < end_; ++p_) {
    if (*p_ == '-') c.left = true;
    else if (scanning_) break;
    else if (*p_ == '+') c.plus = true;
    else if (*p_ == '^') c.caret = true;
    else if (*p_ == '0') c.zero = true;
    else if (*p_ == '#') c.hash = true;
    else break;
  }
  c.width = TakeNumber();
  if (p_ < end_ && (*p_ == '.' || *p_ == '_')) {
    const bool sig = *p_++ == '_';
    if (p_ < end_ && IsDigit(*p_)) {
      c.sigDigits = sig;
      c.precision = TakeNumber();
    } else if (!sig) {
      c.precision = 0;
    }
  }
  TakeUnit();
  if (p_ < end_ && (*p_ == 'l' || *p_ == 'L' || *p_ == 'h')) ++p_;
  if (p_ >= end_) return;  // letter 0: an incomplete conversion
  if (*p_ == '[') {
    ++p_;
    TakeSet();
    return;
  }
  c.letter = Lower(*p_++);
  // The unit text may also follow the letter ("%.1f{km}").
  if (!c.hasUnit) TakeUnit();
}

// "{" unit text "}", at most 255 bytes kept.
void FormatReader::TakeUnit() {
  if (p_ >= end_ || *p_ != '{') return;
  Conversion &c = conversion_;
  ++p_;
  c.hasUnit = true;
  while (p_ < end_ && *p_ != '}') {
    if (c.unit[0] < 255) c.unit[1 + c.unit[0]++] = *p_;
    ++p_;
  }
  if (p_ < end_) ++p_;
}

// "[" (taken) then '^', a leading ']' as a member, members and ranges up
// to the closing ']'.
void FormatReader::TakeSet() {
  Conversion &c = conversion_;
  c.letter = '[';
  std::memset(c.set, 0, sizeof c.set);
  if (p_ < end_ && *p_ == '^') {
    c.negated = true;
    ++p_;
  }
  bool first = true;
  int32 previous = -1;  // the last member, while it can start a range
  while (p_ < end_ && (first || *p_ != ']')) {
    first = false;
    const bool dash = *p_ == '-';
    const uInt8 member = TakeByte();
    if (dash && previous >= 0 && p_ < end_ && *p_ != ']') {
      const uInt8 last = TakeByte();
      for (int32 m = previous; m <= last; ++m) c.set[m >> 3] |= uInt8(1 << (m & 7));
      previous = -1;
      continue;
    }
    c.set[member >> 3] |= uInt8(1 << (member & 7));
    previous = member;
  }
  if (p_ < end_) ++p_;  // the ']'
}

bool FormatReader::OnlySpacesLeft() const {
  for (const uInt8 *q = p_; q < end_; ++q)
    if (*q != ' ' && *q != '\t' && *q != '\f') return false;
  return true;
}

}  // namespace fmtstr
