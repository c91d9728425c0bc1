// Splitting a display format string into literal runs and conversion codes,
// and deciding whether it is a usable display format.
#include "manager/format/format_internal.h"
#include <cstring>

#include "manager/strings/sub_string_text.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/debug.h"

namespace {
// strchr also finds the terminating zero, so a code of 0 needs its own test.
bool IsDisplayCode(uInt8 c) { return c && std::strchr("Tbdefgopstux", c) != nullptr; }

// The digit count of the first fraction code of a sub-format, 0 without one.
template <class Parser>
int32 FirstFractionDigits(std::string_view subFormat) {
  Parser parser(subFormat);
  // A negative result ends the search, so a sub-format that breaks before its first 'u' code gives
  // 0.
  for (int32 r = parser.Rewind(); r >= 0 && parser.More(); r = parser.Next())
    if (parser.IsCode() && parser.Code() == 'u') return parser.Value();
  return 0;
}
}  // namespace

FormatCodeIter::FormatCodeIter(const uInt8 *text, int32 length)
    : text_(reinterpret_cast<const char *>(text), text && length > 0 ? size_t(length) : 0) {
  Rewind();
}

// Walks a copy of the text once, element by element, for the count and the
// verdict; only the callers that ask pay for it.
void FormatCodeIter::Survey() const {
  if (surveyed_) return;
  surveyed_ = true;
  FormatCodeIter walk(reinterpret_cast<const uInt8 *>(text_.data()), int32(text_.size()));
  bool anyCode = false;
  bool stopped = false;
  // The constructor has already parsed the first element, so its result has to be read here; the
  // loop sees the results of later elements.
  if (walk.Result() < 0) valid_ = false;
  while (walk.More()) {
    ++count_;
    anyCode = anyCode || walk.AtCode();
    if (!walk.ElementPasses()) valid_ = false;
    // Some failures put the position back on the same element, so going on would loop without end.
    if (walk.Next() < 0) {
      stopped = true;
      break;
    }
  }
  // Plain text such as "abc" has no code and is therefore not a valid display format; the same
  // holds for an empty text.
  if (!anyCode || stopped) valid_ = false;
}

bool FormatCodeIter::ElementPasses() const {
  if (literal_) return true;
  if (HasInnerText() && spec_.code == 'T') {
    TimeFormatParser parser(inner_);
    return parser.AllTokensParse(true);
  }
  if (HasInnerText() && spec_.code == 't') {
    RelTimeFormatParser parser(inner_);
    return parser.IsValidFormat();
  }
  return IsDisplayCode(spec_.code);
}

int32 FormatCodeIter::Rewind() {
  position_ = 0;
  // With 0 here, an empty text would report kFmtIterEnd for its very first element.
  elementStart_ = std::string::npos;
  return Next();
}

int32 FormatCodeIter::Next() {
  result_ = ParseNext();
  return result_;
}

int32 FormatCodeIter::ParseNext() {
  const size_t n = text_.size();
  int32 result = elementStart_ == n ? kFmtIterEnd : 0;
  if (position_ > n) return kFmtIterPastEnd;
  elementStart_ = position_;
  inner_.clear();
  // A '%' as the last byte and a doubled '%%' both go to the literal run.
  if (n - position_ >= 2 && text_[position_] == '%' && text_[position_ + 1] != '%') {
    literal_ = false;
    spec_.code = 0;
    const uInt8 *begin = reinterpret_cast<const uInt8 *>(text_.data());
    const uInt8 *cursor = begin + position_;
    result = ParseFmtSpecAt(&cursor, begin + n, &spec_);
    position_ = size_t(cursor - begin);
    // The spec parser stops on '<' because no letter stands there; flags and width read before it
    // stay in spec_. In "%<%H>T" the '<' is at 1 and the '>' at 4, so inner_ becomes "%H", the
    // code 'T' and position_ 6.
    if (result < 0 && position_ < n && text_[position_] == '<') {
      const size_t close = text_.find('>', position_ + 1);
      if (close == std::string::npos || close + 1 >= n) {
        position_ = elementStart_;  // the element is not formed
        elementText_ = {};
        return close == std::string::npos ? kFmtIterNoClose : kFmtIterNothingAfterClose;
      }
      result = 0;
      spec_.code = uInt8(text_[close + 1]);
      // A wrong letter is reported but still consumed, so the next call goes on behind it.
      if (spec_.code != 'T' && spec_.code != 't') result = kFmtIterBadTimeLetter;
      inner_ = text_.substr(position_ + 1, close - position_ - 1);
      position_ = close + 2;
    }
    elementText_ = std::string_view(text_).substr(elementStart_, position_ - elementStart_);
    return result;
  }
  TakeLiteralRun();
  return result;
}

void FormatCodeIter::TakeLiteralRun() {
  literal_ = true;
  position_ = ScanFormatLiteral(text_, position_, &literalBuffer_, &elementText_);
}

int32 FormatCodeIter::Precision() const {
  if (!HasInnerText()) return spec_.precision == -1 ? FmtDefaultPrecision(spec_) : spec_.precision;
  if (spec_.code == 'T') {
    // The locale's formats must be written out first, as a fraction code may appear only then; a
    // failed expansion gives 0.
    ZRInlineSubString expanded;
    const ZRStrSpan inner = SpanOf(inner_);
    if (FormatValueByCode(nullptr, &inner, 0, &expanded) != 0) return 0;
    return FirstFractionDigits<TimeFormatParser>(TextOf(expanded));
  }
  if (spec_.code == 't') return FirstFractionDigits<RelTimeFormatParser>(inner_);
  DInternalWarn("Need to handle custom format's precision");
  return 0;
}
