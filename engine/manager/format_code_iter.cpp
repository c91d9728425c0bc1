// Splitting a display format string into literal runs and conversion codes.
#include "zr/format_code_iter.h"

#include "zr/debug.h"
#include "zr/time_format_parser.h"

// Walks a display format one element at a time, each either a literal run or one conversion code.
// Construction steps through the whole text once to count the elements, stopping at the first
// error, then rewinds so that the first element is current. Rewind and Next share the position and
// the element start, and Precision answers for the element that Next last parsed. A null text or a
// length of zero or less is held as empty text.
FormatCodeIter::FormatCodeIter(const uInt8 *text, int32 length)
    : text_(reinterpret_cast<const char *>(text), text && length > 0 ? size_t(length) : 0) {
  Rewind();
  while (More()) {
    ++count_;
    if (Next() < 0) break;
  }
  Rewind();
}

int32 FormatCodeIter::Rewind() {
  position_ = 0;
  // npos matches no text size, so even with an empty text the first Next returns 0 instead of the
  // end code.
  elementStart_ = std::string::npos;
  return Next();
}

int32 FormatCodeIter::Next() {
  const size_t n = text_.size();
  int32 result = elementStart_ == n ? kFmtIterEnd : 0;
  if (position_ > n) return kFmtIterPastEnd;
  elementStart_ = position_;
  inner_.clear();
  if (n - position_ >= 2 && text_[position_] == '%' && text_[position_ + 1] != '%') {
    literal_ = false;
    spec_.code = 0;
    const uInt8 *begin = reinterpret_cast<const uInt8 *>(text_.data());
    const uInt8 *cursor = begin + position_;
    result = ParseFmtSpecAt(&cursor, begin + n, &spec_);
    position_ = size_t(cursor - begin);
    if (result < 0 && position_ < n && text_[position_] == '<') {
      const size_t close = text_.find('>', position_ + 1);
      if (close == std::string::npos || close + 1 >= n) {
        // Staying on the element makes a repeated Next fail the same way, so a loop has to stop on
        // a negative result.
        position_ = elementStart_;  // the element is not formed
        return close == std::string::npos ? kFmtIterNoClose : kFmtIterNothingAfterClose;
      }
      result = 0;
      spec_.code = uInt8(text_[close + 1]);
      if (spec_.code != 'T' && spec_.code != 't') result = kFmtIterBadTimeLetter;
      // For "%<%H>T" close is 4, so the inner text is "%H", the code is 'T' and the position
      // becomes 6.
      inner_ = text_.substr(position_ + 1, close - position_ - 1);
      position_ = close + 2;
    }
    return result;
  }
  // A literal run up to a '%' that starts a code; '%%' is one '%'.
  literal_ = true;
  while (position_ < n) {
    if (text_[position_] == '%' && position_ + 1 < n) {
      if (text_[position_ + 1] != '%') break;
      ++position_;
    }
    ++position_;
  }
  return result;
}

int32 FormatCodeIter::Precision() const {
  if (!HasInnerText()) return spec_.precision == -1 ? FmtDefaultPrecision(spec_) : spec_.precision;
  if (spec_.code == 'T' || spec_.code == 't') {
    // The digit count of the first 'u' code of the sub-format.
    TimeFormatParser parser(inner_);
    for (int32 r = parser.Rewind(); r >= 0 && parser.More(); r = parser.Next())
      if (parser.IsCode() && parser.Code() == 'u') return parser.Value();
    return 0;
  }
  DInternalWarn("Need to handle custom format's precision");
  return 0;
}
