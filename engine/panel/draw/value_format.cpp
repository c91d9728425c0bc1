// Values of numeric displays as text. A display format is a run of items,
// literal text and conversion codes (%.2f, %x, %<%H:%M>T ...), walked by
// the format-code iterator. Each code formats the whole value: a number
// through its k-code (after the significant-digits, 'g' and '#' forms are
// rewritten for the value), padded to the code's width and signed as its
// flags ask; a complex number as "real +imag i"; a time by its time
// sub-format. Values of unit types are shown in the unit of their
// control's label.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "manager/format/format_internal.h"
#include "manager/memory/memory_inline.h"
#include "manager/strings/sub_string_text.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/min_time_stamp.h"
#include "zr/number_text.h"
#include "zr/number_time_text.h"
#include "zr/numeric.h"
#include "zr/panel_text.h"
#include "zr/support.h"
#include "zr/time.h"
#include "zr/units.h"

namespace {

constexpr int32 kNumberBuffer = 1024;
// A field wider than this (a format's width comes from stored panels and
// typed text) is refused as more memory than a shown value may take.
constexpr int32 kMaxFieldWidth = 0xFFFF;
constexpr int32 kFirstUnitType = 25;
constexpr int32 kLastNumericType = 30;

// A scalar descriptor of the numeric type (what the format run time asks
// to rewrite a code for one component).
struct ScalarTD {
  explicit ScalarTD(int32 code) : bytes{4, 0, uInt8(code), 0} {}
  const TypeDesc *td() const { return bytes; }
  uInt8 bytes[4];
};

// Keeps precision significant digits (at least 1) of the first two numbers
// of the text and turns the digits after them into '0', stopping at a
// blank or an exponent mark.
void KeepSignificantDigits(std::string *text, int32 precision) {
  const int32 keep = precision < 1 ? 1 : precision;
  size_t i = 0;
  for (int32 number = 0; number < 2 && i < text->size(); ++number) {
    while (i < text->size() && !std::isdigit(uInt8((*text)[i]))) ++i;
    int32 significant = 0;
    for (; i < text->size(); ++i) {
      const char c = (*text)[i];
      if (c == ' ' || c == 'e' || c == 'E') break;
      if (!std::isdigit(uInt8(c))) continue;
      if (significant == 0 && c == '0') continue;
      if (++significant > keep) (*text)[i] = '0';
    }
    while (i < text->size() && ((*text)[i] == ' ' || (*text)[i] == 'e' || (*text)[i] == 'E')) {
      // Past an exponent its digits belong to it, not to a second number.
      if ((*text)[i] != ' ') return;
      ++i;
    }
  }
}

bool NaNOrNegative(int32 type, const void *value) {
  uInt8 extended[16] = {};
  ConvertNum(type, value, kNumExtended, extended);
  long double x;
  std::memcpy(&x, extended, 10);
  return x != x || x < 0;
}

// Appends one conversion code's text of the value.
int32 FormatNumberItem(const FormatCodeIter &iter, std::string *out, int32 type, const uInt8 *value, ObjHeap heap,
                       int32 object) {
  uInt8 converted[32] = {};
  int32 stored = type;
  if (type >= kFirstUnitType) {
    if (!heap || !object) {
      DWarn("Physical measurement without unit!");
      return 1;
    }
    stored = type & ~0x10;
    std::memcpy(converted, value, size_t(NumTypeSize(stored)));
    // A control whose label gives no unit shows the stored number.
    (void)UnitConvertNumbers(heap, object, value, 0, converted);
    value = converted;
  }
  const bool complex = NumTypeClass(stored) == kNumClassComplex;
  const int32 component = complex ? stored - 3 : stored;
  const int32 componentSize = NumTypeSize(component);
  for (int32 part = 0; part < (complex ? 2 : 1); ++part) {
    const uInt8 *x = value + part * componentSize;
    // Significant digits, hidden trailing zeros and %g rewrite the code for
    // the value; any other code is read as the iterator parsed it.
    KCode code(-2);
    if (iter.SignificantDigits() || iter.Alternate() || iter.IsG()) {
      const std::string_view codeText = iter.ElementText();
      ZRInlineSubString spec;
      if (spec.Set(codeText.data(), int32(codeText.size())) != 0) return kErrMemFull;
      const ScalarTD td(component);
      if (iter.SignificantDigits())
        SigFigFormat(&spec, td.td(), x);
      else if (iter.Alternate())
        HideTrailingZerosFormat(&spec, td.td(), x);
      else
        GFormatChoose(&spec, td.td(), x);
      const std::string_view rewritten = TextOf(spec);
      code.FromFormat(reinterpret_cast<const uInt8 *>(rewritten.data()), int32(rewritten.size()));
    } else {
      code.FromCode(iter);
    }
    char buffer[kNumberBuffer];
    const int32 length =
        NumToTextCore(x, component, code.Value(), buffer, kNumberBuffer, DefaultDecimalSeparator(), nullptr);
    std::string text(buffer, size_t(std::max(length, 0)));
    if (iter.SignificantDigits()) {
      const int32 family = code.Family();
      if (family == 0 || family == 64 || family == 65 || family == 100 || family == 131)
        KeepSignificantDigits(&text, iter.Precision());
    }
    if (iter.Width() > kMaxFieldWidth) return kErrMemFull;
    int32 n = iter.Width() - int32(text.size());
    std::string sign;
    if (part == 1) {
      if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        sign = " ";
      else
        sign = NaNOrNegative(component, x) ? " -" : " +";
      --n;
    } else if (iter.Plus() && !text.empty() && text[0] != '-') {
      sign = "+";
      --n;
    }
    if (n >= 1) {
      const char pad = iter.Pad() == '0' && !iter.LeftJustify() ? '0' : ' ';
      if (iter.Pad() == '0' && !iter.LeftJustify()) {
        // Zeros go after the leading blanks and signs.
        size_t lead = 0;
        while (lead < text.size() && (text[lead] == ' ' || text[lead] == '-' || text[lead] == '+')) ++lead;
        text.insert(lead, size_t(n), pad);
      } else if (iter.LeftJustify()) {
        text.append(size_t(n), pad);
      } else {
        text.insert(0, size_t(n), pad);
      }
    }
    if (part == 1) text += " i";
    out->append(sign);
    out->append(text);
  }
  return 0;
}

// Appends a time code's text of the value: seconds, or a time stamp.
int32 FormatTimeItem(const FormatCodeIter &iter, std::string *out, const TypeDesc *type, const uInt8 *value,
                     ObjHeap heap, int32 object) {
  const TypeDesc *shown = type;
  uInt8 converted[32] = {};
  const int32 code = TDCode(TDPSkipNames(type));
  ScalarTD stored(code & ~0x10);
  if (!TDIsTimestamp(type) && code >= kFirstUnitType && code <= kLastNumericType) {
    std::memcpy(converted, value, size_t(NumTypeSize(code & ~0x10)));
    if (heap && object) (void)UnitConvertNumbers(heap, object, value, 0, converted);
    value = converted;
    shown = stored.td();
  }
  double seconds = 0;
  if (!TDIsTimestamp(shown)) ConvertNum(TDCode(TDPSkipNames(shown)) & 0xF, value, kNumDouble, &seconds);
  QJTime stamp = {};
  if (TDIsTimestamp(shown) && iter.Code() == 'T' && std::memcmp(value, &stamp, sizeof stamp) == 0) {
    // The stamp of 0 seconds shows as one second before the earliest time.
    stamp = gMinTimeStamp;
    QJTime minusOne = {};
    QJTimeSetSeconds(minusOne, -1);
    QJTimeAdd(&stamp, minusOne);
    std::memcpy(converted, &stamp, sizeof stamp);
    value = converted;
  }
  ZRInlineSubString format;
  if (const MgErr err = FormatValueByCode(&iter, nullptr, seconds, &format)) return err;
  ZRInlineSubString text;
  const MgErr err = iter.Code() == 't' ? RelTimeToText(format, shown, value, &text, false)
                                       : AbsTimeToText(format, shown, value, &text, false);
  out->append(TextOf(text));
  return err;
}

int32 FormatItem(const FormatCodeIter &iter, std::string *out, const TypeDesc *type, const void *data, ObjHeap heap,
                 int32 object) {
  if (!iter.AtCode()) {
    out->append(iter.ElementText());
    return 0;
  }
  // The value is worked on in a buffer of its own, large enough for every
  // numeric type (a complex extended is 20 bytes): no data formats zero.
  uInt8 value[32] = {};
  const bool timestamp = TDIsTimestamp(type) != 0;
  const int32 code = TDCode(TDPSkipNames(type));
  if (data) std::memcpy(value, data, timestamp ? 16 : size_t(NumTypeSize(code & ~0x10)));
  if (iter.Code() == 'T' || iter.Code() == 't') return FormatTimeItem(iter, out, type, value, heap, object);
  if (timestamp || code < 1 || code > kLastNumericType) {
    DInternalWarn("datatype not handled");
    return 1;
  }
  return FormatNumberItem(iter, out, code, value, heap, object);
}

// Whether the format is "%d" alone, the common format of integer displays.
bool IsPlainDecimal(LStrHandle format, int32 length) {
  return length == 2 && (**format).str[0] == '%' && (**format).str[1] == 'd';
}

// "%d" of an integer or a real of no unit: the number text of the signed
// integer code with no padding or sign added, as FormatNumberItem writes
// it, without walking the format.
int32 PlainDecimalToString(LStrHandle *out, int32 code, const void *data) {
  uInt8 value[16] = {};
  if (data) std::memcpy(value, data, size_t(NumTypeSize(code)));
  char buffer[kNumberBuffer];
  const int32 length =
      NumToTextCore(value, code, kKFamilySigned, buffer, kNumberBuffer, DefaultDecimalSeparator(), nullptr);
  return LStrFromPtr(out, std::max(length, 0), buffer);
}

}  // namespace

int32 LiveStringLength(LStrHandle string) {
  const UHandle h = reinterpret_cast<UHandle>(string);
  if (!h) return -1;
  const int32 size = AnyZoneHandleSizeInline(h);
  if (size < 4 || (**string).cnt < 0 || (**string).cnt > size - 4) return -1;
  return (**string).cnt;
}

int32 FormatDataToString(LStrHandle format, LStrHandle *out, const TypeDesc *type, const void *data, ObjHeap heap,
                         int32 object) {
  const int32 code = type ? TDCode(TDPSkipNames(type)) : 0;
  if (!type || (!TDIsTimestamp(type) && (code < 1 || code > kLastNumericType || (code > 14 && code < 25)))) {
    DInternalWarn("Bad data type");
    return 1;
  }
  if (!out) {
    DInternalWarn("Bad outstring");
    return 1;
  }
  const int32 length = LiveStringLength(format);
  // Integers and reals of no unit (a time stamp's code lies above them).
  if (IsPlainDecimal(format, length) && code <= kNumExtended) return PlainDecimalToString(out, code, data);
  FormatCodeIter iter(length > 0 ? (**format).str : nullptr, length);
  std::string text;
  int32 result = 0;
  for (int32 r = iter.Result(); r >= 0 && iter.More(); r = iter.Next())
    result = FormatItem(iter, &text, type, data, heap, object);
  const MgErr err = LStrFromPtr(out, int32(text.size()), text.data());
  return err ? err : result;
}

int32 FormatOneItem(const FormatCodeIter &iter, LStrHandle *out, const TypeDesc *type, const void *data, ObjHeap heap,
                    int32 object) {
  std::string text;
  const int32 length = out && *out ? LiveStringLength(*out) : 0;
  if (length > 0) text.assign(reinterpret_cast<const char *>((***out).str), size_t(length));
  const int32 result = FormatItem(iter, &text, type, data, heap, object);
  const MgErr err = LStrFromPtr(out, int32(text.size()), text.data());
  return err ? err : result;
}

int32 MatchLiteralText(std::string_view literal, int32 *literalPosition, std::string_view text, int32 *textPosition) {
  size_t i = literalPosition ? size_t(std::max(*literalPosition, 0)) : 0;
  size_t j = textPosition ? size_t(std::max(*textPosition, 0)) : 0;
  int32 difference = 0;
  for (;;) {
    while (i < literal.size() && std::isspace(uInt8(literal[i]))) ++i;
    while (j < text.size() && std::isspace(uInt8(text[j]))) ++j;
    if (i >= literal.size() || j >= text.size()) {
      difference = int32(literal.size() - std::min(i, literal.size())) - int32(text.size() - std::min(j, text.size()));
      break;
    }
    const int32 a = ToLower(uInt8(literal[i])), b = ToLower(uInt8(text[j]));
    if (a != b) {
      difference = a - b;
      break;
    }
    ++i;
    ++j;
  }
  if (literalPosition) *literalPosition = int32(i);
  if (textPosition) *textPosition = int32(j);
  return difference;
}

namespace {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLower(uInt8(a[i])) != ToLower(uInt8(b[i]))) return false;
  return true;
}

// Reads a time at the position into the result by the item's time code.
int32 ScanTimeItem(const FormatCodeIter &iter, std::string_view text, int32 *position, const TypeDesc *resultType,
                   void *result) {
  ZRInlineSubString typed;
  if (typed.Set(text.data(), int32(text.size())) != 0) return kErrMemFull;
  ZRInlineSubString format;
  // A relative code without its own sub-format takes its fields from the
  // typed text.
  if (FormatValueByCode(&iter, iter.Code() == 't' ? &typed : nullptr, 0, &format) != 0) return 1;
  int32 offset = *position;
  const MgErr err = iter.Code() == 't' ? TextToRelTime(format, typed, &offset, resultType, result)
                                       : TextToAbsTime(format, typed, &offset, resultType, result);
  if (err) return 1;
  *position = offset;
  return 0;
}

}  // namespace

int32 TextToNumFormatCode(const FormatCodeIter &iter, std::string_view text, int32 *position, const TypeDesc *type,
                          const void *, const TypeDesc *resultType, void *result, ObjHeap heap, int32 object) {
  if (!iter.AtCode()) {
    (void)MatchLiteralText(iter.ElementText(), nullptr, text, position);
    return 0;
  }
  if (iter.Code() == 'T' || iter.Code() == 't') return ScanTimeItem(iter, text, position, resultType, result);
  const int32 code = type ? TDCode(TDPSkipNames(type)) : 0;
  const int32 resultCode = resultType ? TDCode(TDPSkipNames(resultType)) : 0;
  if (TDIsTimestamp(type) || code < 1 || code > kLastNumericType || resultCode < 1 || resultCode > kLastNumericType) {
    DInternalWarn("TextToNumFormatCode called with Non-Numeric data");
    return 1;
  }
  const std::string_view codeText = iter.ElementText();
  const KCode kcode(reinterpret_cast<const uInt8 *>(codeText.data()), int32(codeText.size()));
  // The run of characters a number of this type and code may hold.
  size_t from = size_t(std::min(std::max(*position, 0), int32(text.size())));
  size_t to = from;
  while (to < text.size() && NumericCharAllowed(uInt8(text[to]), code, kcode.Value())) ++to;
  *position = int32(to);
  const uInt8 *run = reinterpret_cast<const uInt8 *>(text.data()) + from;
  const int32 runLength = int32(to - from);
  if (code >= kFirstUnitType && (!heap || !object)) {
    DInternalWarn("Units used without passing h & c");
    return 1;
  }
  // Unit values are read in their display unit, then brought back to the
  // control's unit.
  const int32 stored = resultCode >= kFirstUnitType ? resultCode & ~0x10 : resultCode;
  uInt8 shown[32] = {};
  if (!TextToNum(run, runLength, stored, shown, kcode.Value())) {
    const bool complex = NumTypeClass(stored) == kNumClassComplex;
    const int32 plain = complex ? kNumComplexDouble : kNumDouble;
    uInt8 number[16] = {};
    if (!TextToNumCore(run, runLength, plain, number, 0, DefaultDecimalSeparator())) return 1;
    ConvertNum(plain, number, stored, shown);
  }
  if (resultCode < kFirstUnitType || !UnitConvertNumbers(heap, object, shown, 1, result))
    std::memcpy(result, shown, size_t(NumTypeSize(stored)));
  return 0;
}

int32 SkipFormattedItem(const FormatCodeIter &iter, const void *data, const TypeDesc *type, std::string_view text,
                        int32 *position, ObjHeap heap, int32 object) {
  std::string shown;
  const int32 result = FormatItem(iter, &shown, type, data, heap, object);
  const int32 at = std::min(std::max(*position, 0), int32(text.size()));
  *position = std::min(at + int32(shown.size()), int32(text.size()));
  return result;
}

int32 ScanValueWithFormat(LStrHandle format, LStrHandle text, const TypeDesc *type, const void *current,
                          const TypeDesc *resultType, void *result, ObjHeap heap, int32 object) {
  const int32 formatLength = LiveStringLength(format);
  FormatCodeIter iter(formatLength > 0 ? (**format).str : nullptr, formatLength);
  const int32 textLength = LiveStringLength(text);
  const std::string_view typed(textLength > 0 ? reinterpret_cast<const char *>((**text).str) : "",
                               size_t(std::max(textLength, 0)));
  int32 scan = 0;
  if (!iter.IsValid()) {
    DInternalWarn("Invalid Format");
    scan = 1;
  }
  if (iter.CodeCount() == 1) {
    // A single code reads the whole text.
    int32 position = 0;
    if (iter.Rewind() < 0 || !iter.AtCode()) return 1;
    return TextToNumFormatCode(iter, typed, &position, type, current, resultType, result, heap, object);
  }
  if (scan) return scan;
  // A second iterator runs one item ahead to find where a code's text ends.
  FormatCodeIter ahead(formatLength > 0 ? (**format).str : nullptr, formatLength);
  (void)ahead.Rewind();
  int32 position = 0;
  for (int32 r = iter.Rewind(); r >= 0 && iter.More(); r = iter.Next()) {
    const int32 a = ahead.Next();
    if (!iter.AtCode()) {
      // A literal the typed text no longer holds is passed over: the
      // codes around it are still read.
      (void)MatchLiteralText(iter.ElementText(), nullptr, typed, &position);
      continue;
    }
    std::string shown;
    (void)FormatItem(iter, &shown, type, current, heap, object);
    // The item's extent: up to the following literal, or to the end.
    size_t end = typed.size();
    if (a < 0) {
      DInternalWarn("Impossible Logic Reached");
      return 1;
    }
    if (ahead.More() && !ahead.AtCode()) {
      const size_t at = typed.find(ahead.ElementText(), size_t(position));
      if (at != std::string_view::npos) end = at;
    }
    const std::string_view extent = typed.substr(size_t(position), end - size_t(position));
    if (!SameTextIgnoringCase(extent, shown)) {
      int32 inner = 0;
      return TextToNumFormatCode(iter, extent, &inner, type, current, resultType, result, heap, object);
    }
    position = int32(end);
  }
  return 0;
}
