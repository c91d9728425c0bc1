// The tokens of a time sub-format.
#include "zr/time_format_parser.h"

#include <cstring>

#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {
// Cuts a time format into tokens, each either a literal run or a '%' code with its optional '#',
// width and precision. Rewind starts over and returns the first Next; each further Next continues
// from position_ and leaves its findings in the members.
bool IsAbsoluteCode(char c) { return c && std::strchr("ABDHIMSUWXYZabcdjmpuwxy", c) != nullptr; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int32 TimeFormatParser::Rewind() {
  position_ = 0;
  tokenStart_ = std::string::npos;
  return Next();
}

int32 TimeFormatParser::Next() {
  const size_t n = text_.size();
  // The end comes one call late: after "ab", the next call yields an empty literal starting at 2,
  // and the one after that kTimeTokenEnd.
  int32 result = tokenStart_ == n ? kTimeTokenEnd : 0;
  if (position_ > n) return kTimeTokenPastEnd;
  tokenStart_ = position_;
  if (n - position_ >= 2 && text_[position_] == '%' && text_[position_ + 1] != '%') {
    size_t p = position_ + 1;
    noLeadingZeros_ = false;
    value_ = 0;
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
    if (p < n && text_[p] == '.') {
      ++p;
      // Digits after the dot overwrite the earlier number: "%5.3u" leaves 3, "%5.u" keeps 5.
      number();
    }
    if (p >= n) return result;  // incomplete: no letter
    if (IsAbsoluteCode(text_[p])) {
      literal_ = false;
      code_ = uInt8(text_[p]);
      position_ = p + 1;
      return result;
    }
    // An unknown letter starts a literal run; the '%' and what followed it
    // are dropped.
    position_ = p;
    result = kTimeTokenUnknownLetter;
  }
  literal_ = true;
  code_ = 0;
  while (position_ < n) {
    // A lone '%' as the last character counts as text.
    if (text_[position_] == '%' && position_ + 1 < n) {
      if (text_[position_ + 1] != '%') break;
      ++position_;
    }
    ++position_;
  }
  return result;
}
