// Absolute times as text and back: seconds of a real numeric type or time
// stamps, through the time formatter and parser of the time manager.
#include <cmath>
#include <cstring>

#include "exec/format/format_internal.h"
#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/number_time_text.h"
#include "zr/numeric.h"
#include "zr/support.h"
#include "zr/time_format.h"

using namespace fmtstr;

namespace {

// Shares one int32 with the numeric types 1-14, so a single timeType argument covers both;
// TimeTypeOf answers 0 for neither.
constexpr int32 kTimeStampType = TypeCode::MeasureType;

// The time as text: timeType is a numeric type (1-14) or a time stamp.
MgErr TimeText(const ZRSubString &format, int32 timeType, const void *value, ZRSubString *out, bool append) {
  QJTime stamp{};
  int32 hint;
  if (timeType == kTimeStampType) {
    std::memcpy(&stamp, value, sizeof stamp);
    hint = 15;
  } else {
    const int32 numClass = NumTypeClass(timeType);
    if (!value || numClass == kNumClassNone || numClass == kNumClassComplex) {
      DWarn("AbsTimeToText called with inappropriate ZRDataPtr");
      return kErrArg;
    }
    if (numClass == kNumClassFloat) {
      const long double seconds = LoadNumAsExtended(timeType, value, nullptr);
      // Infinity and NaN have no date, so they are written as number text and the format is not
      // used. Append adds to what is there, hence the emptying first unless the caller wants to
      // append.
      if (!std::isfinite(seconds)) {
        char text[32];
        const int32 length = NumToTextCore(value, timeType, -2, text, sizeof text, DefaultDecimalSeparator(), nullptr);
        if (!append && out->SetLength(0)) return kErrMemFull;
        return out->Append(text, length);
      }
      QJTimeFromDouble(double(seconds), &stamp);
      hint = 5;
    } else {
      // Whole seconds go through int64 rather than double, which could not hold every large value
      // exactly.
      int64 seconds = 0;
      ConvertNum(timeType, value, kNumInt64, &seconds);
      QJTimeSetSeconds(stamp, seconds);
      hint = 0;
    }
  }
  return FormatAbsTime(format, stamp, out, append, hint);
}

// Complex types keep their number here instead of becoming 0, so that both directions can
// recognise and refuse them.
int32 TimeTypeOf(const TypeDesc *td) {
  if (td && TDIsTimestamp(td)) return kTimeStampType;
  const ArgKind kind = KindOf(td);
  return kind == ArgKind::kInteger || kind == ArgKind::kFloat || kind == ArgKind::kComplex ? NumTypeOf(td) : 0;
}

// Compares three characters, so word must be lower case and "Infinity" matches "inf". Setting bit
// 0x20 folds case: 'N' is 0x4E and becomes 0x6E, 'n'.
bool StartsWithWord(const uInt8 *p, const uInt8 *end, const char *word) {
  for (int32 i = 0; i < 3; ++i, ++p)
    if (p >= end || (*p | 0x20) != word[i]) return false;
  return true;
}

}  // namespace

MgErr AbsTimeToText(const ZRSubString &format, const TypeDesc *td, const void *value, ZRSubString *out, bool append) {
  return TimeText(format, TimeTypeOf(td), value, out, append);
}

MgErr FormatDateTimeString(LStrHandle format, int16 timeType, const void *time, LStrHandle *output) {
  if (!output || !((timeType >= 1 && timeType <= 14) || timeType == kTimeStampType)) {
    DWarn("FormatDateTimeString called with bad datatype");
    return kErrArg;
  }
  // A null or empty format means "%c".
  const ZRStrSpan formatText = format && *format && (*format)->cnt > 0 ? ZRStrSpan(format) : ZRStrSpan("%c");
  ZRSubString out = ZRSubString::OverLStr(output);
  return TimeText(formatText, timeType, time, &out, false);
}

MgErr TextToAbsTime(const ZRSubString &format, const ZRSubString &text, int32 *offset, const TypeDesc *td,
                    void *out) {
  const int32 timeType = TimeTypeOf(td);
  const int32 numClass = timeType == kTimeStampType ? kNumClassNone : NumTypeClass(timeType);
  if (numClass == kNumClassComplex) {
    DInternalWarn("no complex time allowed in TextToAbsTime");
    return kErrArg;
  }
  if (timeType == 0 || !out || !offset) {
    DWarn("Bad Data Type");
    return kErrArg;
  }
  // An offset equal to the length is accepted and leaves empty text to parse.
  if (*offset < 0 || *offset > text.Length()) return kErrArg;
  const uInt8 *start = text.Data() + *offset;
  const uInt8 *end = text.Data() + text.Length();
  if (numClass == kNumClassFloat) {
    // p only looks past blanks and signs to find the word. The number itself is read from start,
    // so for "-inf" p stops at the 'i' while the minus still reaches the number parser.
    const uInt8 *p = start;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '+' || *p == '-')) ++p;
    if (StartsWithWord(p, end, "inf") || StartsWithWord(p, end, "nan")) {
      const uInt8 separator = DefaultDecimalSeparator();
      // This reads back what TimeText writes for such values, before the time parser sees the
      // text. On failure *offset stays where it was; on success it moves past the number.
      const uInt8 *numberEnd = NumberExtent(start, int32(end - start), separator);
      if (numberEnd == start ||
          !TextToNumCore(start, int32(numberEnd - start), timeType, out, -2, separator)) {
        DInternalWarn("Didn't format inf/nan for time");
        return kErrArg;
      }
      *offset += int32(numberEnd - start);
      return kErrNone;
    }
  }
  // The parsed time is held in a stamp first, so a parse error returns before out is written.
  QJTime stamp{};
  if (MgErr err = TextToAbsTimeCore(format, text, offset, &stamp)) return err;
  if (timeType == kTimeStampType) {
    std::memcpy(out, &stamp, sizeof stamp);
  } else if (numClass == kNumClassFloat) {
    const double seconds = QJTimeToDouble(stamp);
    ConvertNum(kNumDouble, &seconds, timeType, out);
  } else {
    // Integer types receive whole seconds; only the float and time stamp branches can carry a
    // fraction.
    const int64 seconds = QJTimeSeconds(stamp);
    ConvertNum(kNumInt64, &seconds, timeType, out);
  }
  return kErrNone;
}
