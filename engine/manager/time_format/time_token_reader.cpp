// Reading the text of one token of an absolute time sub-format.
#include <cctype>

#include "manager/locale/locale_internal.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/time.h"
#include "zr/time_format.h"
#include "zr/ui_services.h"

namespace {
// Reads the text of the parser's current token and returns it as one number. TextIter picks the
// way by the token: literals are compared, names looked up in the locale, fractions and locale
// formats have readers of their own, and the remaining codes go by this table of errors and
// ranges. A reader that fails leaves the cursor in place, and TextIter then checks whether the
// text is the code's placeholder instead.
struct NumberField {
  char code;
  int32 error;
  bool clamped;
  int32 low;
  int32 high;
};

// Ranges include both ends and apply where the clamp flag is set; 'D' and 'W' keep the number as
// read. 'y' reaches up to 2052 because it takes full years as well as short ones.
constexpr NumberField kNumberFields[] = {
    {'D', -134, false, 0, 0},  {'H', -130, true, 0, 23},   {'I', -131, true, 1, 12},  {'M', -132, true, 0, 59},
    {'S', -133, true, 0, 59},  {'U', -139, true, 0, 53},   {'W', -141, false, 0, 0},  {'Y', -137, true, 1902, 2052},
    {'d', -134, true, 1, 31},  {'j', -138, true, 1, 366},  {'m', -135, true, 1, 12},  {'w', -140, true, 0, 6},
    {'y', -136, true, 0, 2052},
};

const NumberField *NumberFieldOf(uInt8 code) {
  for (const NumberField &f : kNumberFields)
    if (uInt8(f.code) == code) return &f;
  return nullptr;
}

bool IsBlank(uInt8 c) { return std::isspace(c) != 0; }

// Errors of the name, fraction and locale codes when nothing could be read.
int32 UnreadError(uInt8 code) {
  switch (code) {
    case 'A': return -144;
    case 'B': return -145;
    case 'Z': return -147;
    case 'a': return -143;
    case 'b': return -146;
    case 'p': return -148;
    case 'u': return -142;
    default: return -151;
  }
}

// The failure of a locale code read without a locale format.
int32 SystemReadError(uInt8 code) { return code == 'c' ? -150 : code == 'X' ? -149 : -151; }
}  // namespace

// On failure neither the cursor nor the value is changed, so callers can rely on what they set
// before.
bool TimeFormatParser::ReadFraction(const uInt8 **cursor, const uInt8 *end, double *value) {
  const uInt8 *p = *cursor;
  while (p < end && IsBlank(*p)) ++p;
  const uInt8 *number = p;
  const uInt8 separator = DefaultDecimalSeparator();
  auto skipDigits = [&] {
    const uInt8 *from = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    return p > from;
  };
  bool digits = skipDigits();
  if (p < end && *p == separator) {
    ++p;
    // The call has to stand left of the "||"; otherwise digits before the separator would keep
    // those after it from being consumed. "5", "5." and ".5" all pass, while a separator alone
    // does not.
    digits = skipDigits() || digits;
  }
  if (!digits) return false;
  const uInt8 *scan = number;
  double read = 0;
  // The scan is limited to the bytes just checked, so text after the fraction cannot become part
  // of the number.
  if (!ScanFloatSep(&scan, int32(p - number), kNumDouble, &read, separator)) return false;
  *value = read;
  *cursor = p;
  return true;
}

int32 TimeFormatParser::ReadLiteral(const uInt8 **cursor, const uInt8 *end) const {
  const std::string_view literal = TokenText();
  const uInt8 *p = *cursor;
  size_t i = 0;
  while (i < literal.size() && p < end) {
    // Blanks on either side are passed over, never beyond the end of
    // either, so a blank the text lacks at its end still has to match.
    while (p < end && IsBlank(*p)) ++p;
    while (i < literal.size() && IsBlank(uInt8(literal[i]))) ++i;
    if (p == end || i == literal.size()) break;
    if (*p != uInt8(literal[i])) return kTimeLiteralMismatch;
    ++p;
    ++i;
  }
  // The literal must be used up. A ", " matches ",5" because its blank is passed over, but fails
  // on a text that ends right after the comma.
  if (i < literal.size()) return kTimeLiteralMismatch;
  *cursor = p;
  return 0;
}

// The code must have an entry in kNumberFields, which TextIter checks before calling. A number out
// of range is no error: "75" for 'M' is consumed and read as 59.
int32 TimeFormatParser::ReadNumberField(const uInt8 **cursor, const uInt8 *end, double *value) const {
  const NumberField *field = NumberFieldOf(Code());
  const uInt8 *p = *cursor;
  const int32 read = int32(DecStrToNum(&p, int32(end - p), kNumInt32));
  if (p == *cursor) return field->error;
  *cursor = p;
  *value = field->clamped ? Pin(read, field->low, field->high) : read;
  return 0;
}

int32 TimeFormatParser::ReadLocaleField(const uInt8 **cursor, const uInt8 *end, double *value) {
  ZRInlineSubString format;
  if (GetOSTimeFormat(&format) == 0) {
    int32 consumed = 0;
    // The nested reading starts from a zero stamp, so fields the locale format lacks take the
    // epoch's values and not those of the caller's time.
    QJTime stamp = {0, 0, 0, 0};
    if (TextToAbsTimeCore(format, ZRStrSpan(*cursor, int32(end - *cursor)), &consumed, &stamp) != kErrNone)
      return -151;
    *value = QJTimeToDouble(stamp);  // seconds since the epoch, fraction included
    *cursor += consumed;
    return 0;
  }
  // From here the system's own reader is tried. The fields start out cleared, and the stamp is
  // built without a fraction, so the value is in whole seconds.
  DInternalWarn("No locale format for '%c'; reading the system's date and time text", Code());
  LocalTimeFields fields;
  DateFieldsClear(&fields);
  const uInt8 *p = *cursor;
  if (!ReadOSDateTimeText(&p, end, &fields, char(Code()))) return SystemReadError(Code());
  QJTime stamp;
  if (LocalFieldsToQJTime(&fields, nullptr, &stamp) != kErrNone) return SystemReadError(Code());
  *value = double(QJTimeSeconds(stamp));
  *cursor = p;
  return 0;
}

int32 TimeFormatParser::TextIter(const uInt8 **cursor, const uInt8 *end, uInt8 *code, double *value) {
  if (!cursor || !*cursor || !end || !code || !value) {
    DInternalWarn("Bad Arg");
    return kTimeBadArgs;
  }
  *code = IsCode() ? Code() : 0;
  *value = 0;
  // Kept for the placeholder check at the end, which compares from where the token began.
  const uInt8 *start = *cursor;
  if (start > end) return kTimeBadArgs;
  if (!IsCode()) return ReadLiteral(cursor, end);
  int32 result;
  const LocaleInfo &locale = LocaleInfo::Get();
  switch (const uInt8 letter = Code()) {
    case 'A': case 'B': case 'Z': case 'a': case 'b': case 'p': {
      // The lookups move a copy, so a name that is not found leaves the caller's cursor alone.
      const uInt8 *p = *cursor;
      const int32 index = letter == 'A'   ? locale.ParseLongDayName(&p, end)
                          : letter == 'a' ? locale.ParseShortDayName(&p, end)
                          : letter == 'B' ? locale.ParseLongMonthName(&p, end)
                          : letter == 'b' ? locale.ParseShortMonthName(&p, end)
                          : letter == 'p' ? locale.ParseAmPm(&p, end, TwentyFourHour())
                                          : locale.ParseZoneName(&p, end);
      result = index < 0 ? UnreadError(letter) : 0;
      if (index >= 0) {
        *value = index;
        *cursor = p;
      }
      break;
    }
    case 'u':
      result = ReadFraction(cursor, end, value) ? 0 : UnreadError(letter);
      // A fraction above 1 is cut to 1 and not refused, so "1.5" reads as 1.
      if (result == 0) *value = *value < 0 ? 0 : *value > 1 ? 1 : *value;
      break;
    case 'X': case 'x': case 'c':
      result = ReadLocaleField(cursor, end, value);
      break;
    default:
      // Each code letter Next accepts has a table entry or a case above, so the missing reader is
      // met by a code cut off at the end of the format.
      result = NumberFieldOf(letter) ? ReadNumberField(cursor, end, value) : kTimeNoReader;
      break;
  }
  if (result >= 0) return result;
  // What the time shows when it cannot be written is read past as well.
  ZRInlineSubString placeholder;
  // With 'Y' on the text "YYYY" no digits are found, the placeholder matches and the cursor moves
  // four bytes. The value stays 0, so callers must tell this result from a real reading.
  if (AppendPlaceholder(&placeholder, false) == kErrNone && placeholder.Length() > 0 &&
      end - start >= placeholder.Length() &&
      LStrBufCaseCmp(start, placeholder.Length(), placeholder.Data(), placeholder.Length()) == 0) {
    *cursor = start + placeholder.Length();
    return kTimePlaceholderSkipped;
  }
  return result;
}
