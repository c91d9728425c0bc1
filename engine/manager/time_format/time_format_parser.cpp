// The tokens of a time sub-format and the walks over all of them.
#include "manager/time_format/time_format_internal.h"
#include <cstring>

#include "manager/format/format_internal.h"
#include "manager/strings/sub_string_text.h"
#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {
// Cuts a time sub-format into tokens, each a '%' code or a run of literal text, and builds checks
// and a field search on walks over them. Rewind resets the state and steps to the first token;
// Next moves on and leaves the token's kind, letter, number and text in members, which TextIter
// and the queries then use. A walk therefore starts with Rewind, and the 24-hour flag carries over
// from an hour code to the tokens after it. The null test keeps strchr from matching its
// terminator.
bool IsAbsoluteCode(char c) { return c && std::strchr("ABDHIMSUWXYZabcdjmpuwxy", c) != nullptr; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void AppendFormatLiteral(std::string *format, std::string_view literal) {
  for (char c : literal) {
    if (c == '%') *format += '%';
    *format += c;
  }
}

TimeFormatParser::TimeFormatParser(const ZRSubString &subFormat) : text_(TextOf(subFormat)) {}

TimeFormatParser::TimeFormatParser(std::string_view subFormat) : text_(subFormat) {}

int32 TimeFormatParser::Rewind() {
  position_ = 0;
  // No real position has this value, so the first Next is not taken for a step beyond the end,
  // even when the text is empty and n is 0.
  tokenStart_ = std::string::npos;
  twentyFourHour_ = false;
  return Next();
}

int32 TimeFormatParser::Next() {
  const size_t n = text_.size();
  int32 result = tokenStart_ == n ? kTimeTokenEnd : 0;
  if (position_ > n) return kTimeTokenPastEnd;
  tokenStart_ = position_;
  noLeadingZeros_ = false;
  value_ = 0;
  // A "%%" and a lone '%' at the very end are left to the literal run.
  if (n - position_ >= 2 && text_[position_] == '%' && text_[position_ + 1] != '%') {
    size_t p = position_ + 1;
    if (text_[p] == '#') {
      noLeadingZeros_ = true;
      if (++p >= n) return kTimeTokenHashAtEnd;
    }
    const uInt8 *begin = reinterpret_cast<const uInt8 *>(text_.data());
    auto number = [&] {
      if (p < n && IsDigit(text_[p])) {
        const uInt8 *cursor = begin + p;
        value_ = int32(DecStrToNum(&cursor, int32(n - p), kNumInt32));
        p = size_t(cursor - begin);
      }
    };
    number();
    // A number after the point replaces the one before it: "%3u" and "%.3u" both give 3, "%5.3u"
    // gives 3, and "%5.u" keeps 5.
    if (p < n && text_[p] == '.') {
      ++p;
      number();
    }
    if (p >= n || IsAbsoluteCode(text_[p])) {
      // A code; one cut off by the end of the text has no letter and takes
      // the rest of the text, so every walk moves on.
      literal_ = false;
      code_ = p < n ? uInt8(text_[p]) : 0;
      // A later 'p' is written and read by this flag, so the hour code nearest before it decides.
      if (code_ == 'H') twentyFourHour_ = true;
      if (code_ == 'I') twentyFourHour_ = false;
      position_ = p < n ? p + 1 : n;
      tokenText_ = std::string_view(text_).substr(tokenStart_, position_ - tokenStart_);
      return result;
    }
    // An unknown letter starts a literal run; the '%' and what followed it
    // are dropped.
    position_ = p;
    // For "%5q" the literal run starts at 'q'. The walk can go on, but the caller learns of the
    // letter from this result.
    result = kTimeTokenUnknownLetter;
  }
  TakeLiteralRun();
  return result;
}

void TimeFormatParser::TakeLiteralRun() {
  literal_ = true;
  code_ = 0;
  position_ = ScanFormatLiteral(text_, position_, &literalBuffer_, &tokenText_);
}

// A negative result fails in either mode; allowPositive decides whether positive ones may pass.
bool TimeFormatParser::AllTokensParse(bool allowPositive) {
  for (int32 r = Rewind();; r = Next()) {
    if (r < 0 || (!allowPositive && r != 0)) return false;
    if (!More()) return true;
  }
}

bool TimeFormatParser::TextMatches(const ZRSubString &text) {
  static const uInt8 kNoText = 0;
  const uInt8 *cursor = text.Data() ? text.Data() : &kNoText;
  const uInt8 *end = cursor + text.Length();
  int32 lastRead = 0;
  for (int32 r = Rewind();; r = Next()) {
    if (r < 0) return false;
    if (!More()) break;
    uInt8 code;
    double value;
    // The qualified call uses this class's reader even when the object is of a derived class. The
    // last token's result decides the match, and text left over after it is not looked at.
    lastRead = TimeFormatParser::TextIter(&cursor, end, &code, &value);
  }
  return lastRead >= 0;
}

// Finds the code whose text covers a position. When there is none, start and end stay unwritten,
// the token count is that of the whole walk, and the result is still true unless a token was bad.
bool TimeFormatParser::FindField(const ZRSubString &textSpan, int32 position, int32 *start, int32 *end,
                                 int32 *tokenCount) {
  static const uInt8 kNoText = 0;
  const uInt8 *text = textSpan.Data() ? textSpan.Data() : &kNoText;
  const uInt8 *cursor = text;
  const uInt8 *textEnd = text + textSpan.Length();
  int32 passed = 0;
  bool ok = true;
  for (int32 r = Rewind();; r = Next(), ++passed) {
    if (r < 0) {
      ok = false;
      break;
    }
    if (!More()) break;
    const uInt8 *before = cursor;
    uInt8 code;
    double value;
    const int32 read = TimeFormatParser::TextIter(&cursor, textEnd, &code, &value);
    if (!IsCode() || read < 0 || cursor == before) continue;
    const int32 from = int32(before - text);
    const int32 to = int32(cursor - text);
    // Both ends count as inside: in "12:34" read by "%H:%M", position 2 belongs to the hour and
    // position 3 to the minute.
    if (position < from || position > to) continue;
    // A fraction's text begins with the decimal separator, so the field starts one byte later.
    if (start) *start = Code() == 'u' ? from + 1 : from;
    if (end) *end = to;
    break;
  }
  if (tokenCount) *tokenCount = passed;
  return ok;
}
