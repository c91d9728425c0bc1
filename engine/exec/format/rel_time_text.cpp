// Relative times (durations in seconds) as text and back, by formats of
// the codes W (weeks), D (days), H (hours), M (minutes), S (seconds) and
// u (the fraction of a second). The largest unit present takes all the
// time above it; whole seconds sum in 64 bits, so durations past 2^31 - 1
// seconds are written and read in full.
#include <cmath>

#include "exec/format/format_internal.h"
#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/number_time_text.h"
#include "zr/numeric.h"
#include "zr/support.h"
#include "zr/time_format.h"
#include "zr/time_format_parser.h"

using namespace fmtstr;

namespace {

// Runs parallel to kUnitSeconds, largest unit first. RelTimeToText relies on that order to hand
// time down from one unit to the next.
constexpr char kUnitCodes[] = "WDHMS";
constexpr int64 kUnitSeconds[] = {604800, 86400, 3600, 60, 1};

int32 UnitIndex(uInt8 code) {
  for (int32 i = 0; i < 5; ++i)
    if (kUnitCodes[i] == code) return i;
  return -1;
}

// A count as whole digits.
int32 CountText(long double count, char *text, int32 size) {
  // Going through the extended type with code 0, fixed with no fraction digits, lets counts past
  // the 32-bit range be written whole.
  uInt8 stored[16] = {};
  StoreExtendedAs(kNumExtended, stored, count, 0);
  return NumToTextCore(stored, kNumExtended, 0, text, size, '.', nullptr);
}

}  // namespace

// Reads the format twice: first to learn which units occur, then to write them, because each count
// depends on the larger units present. An error in the second pass leaves the text appended so far
// in out.
MgErr RelTimeToText(const ZRSubString &format, const TypeDesc *td, const void *value, ZRSubString *out, bool append) {
  if (!append && out->SetLength(0)) return kErrMemFull;
  const ArgKind kind = KindOf(td);
  if (!value || (kind != ArgKind::kInteger && kind != ArgKind::kFloat && kind != ArgKind::kComplex)) {
    DWarn("RelTimeToText called with non-numeric data");
    return kErrArg;
  }
  const int32 numType = NumTypeOf(td);
  long double seconds = LoadNumAsExtended(numType, value, nullptr);
  // These values can't be split into units, so the format is ignored and the number is written in
  // exponent form with 3 fraction digits (code 4).
  if (kind == ArgKind::kComplex || !std::isfinite(seconds)) {
    char text[128];
    const int32 length = NumToTextCore(value, numType, 4, text, sizeof text, DefaultDecimalSeparator(), nullptr);
    if (length <= 0) {
      DPrintf("Couldn't make a Inf/-Inf/NaN for Relative Time");
      return kErrArg;
    }
    return out->Append(text, length);
  }
  int32 hint = 0;
  // Digits of the type's precision left for the fraction once the whole part has used its share: a
  // double of 1234.5 has exponent 3, which leaves 11. Integers keep 0.
  if (kind == ArgKind::kFloat) hint = (numType == kNumSingle ? 5 : 14) - DecimalExponent(double(seconds));
  if (hint < 0) hint = 0;
  const bool negative = seconds < 0;
  // Splitting works on the magnitude, since floor would round a negative value away from zero; the
  // sign is put back in front of the first unit written.
  if (negative) seconds = -seconds;

  // Which units the format uses.
  RelTimeFormatParser parser(format);
  bool present[5] = {};
  for (int32 r = parser.Rewind(); parser.More(); r = parser.Next()) {
    if (r < 0) return kErrArg;
    const int32 unit = parser.IsCode() ? UnitIndex(parser.Code()) : -1;
    if (unit >= 0) present[unit] = true;
  }
  long double counts[5] = {};
  long double remaining = std::floor(seconds);
  const long double fraction = seconds - remaining;
  // With H, M and S present, 90061 seconds give 25, 1 and 1; adding D gives 1, 1, 1 and 1. Time
  // smaller than the smallest unit present is left in remaining and not written.
  for (int32 i = 0; i < 5; ++i) {
    if (!present[i]) continue;
    counts[i] = std::floor(remaining / kUnitSeconds[i]);
    remaining -= counts[i] * kUnitSeconds[i];
  }

  bool signWritten = false;
  for (int32 r = parser.Rewind(); parser.More(); r = parser.Next()) {
    if (r < 0) return kErrArg;
    MgErr err = kErrNone;
    if (!parser.IsCode()) {
      err = out->Append(parser.TokenText().data(), int32(parser.TokenText().size()));
    } else if (parser.Code() == 'u') {
      err = AppendTimeFraction(out, parser.Value(), double(fraction), true, hint);
    } else if (const int32 unit = UnitIndex(parser.Code()); unit >= 0) {
      char text[512];
      const int32 length = CountText(counts[unit], text, sizeof text);
      // Only the first unit in format order carries the minus, even when its count is 0, so -30
      // seconds can start with "-00".
      if (negative && !signWritten) err = out->Append("-", 1);
      signWritten = true;
      // Counts of one digit are padded to two, 5 becoming "05", unless the format code turns that
      // off.
      if (!err && length == 1 && !parser.NoLeadingZeros()) err = out->Append("0", 1);
      if (!err) err = out->Append(text, length);
    }
    if (err) return err;
  }
  return kErrNone;
}

// A parse failure ends the loop but not the function: the sum so far is still stored in out and
// *offset still moves to where reading stopped. Callers must check the result before using either.
MgErr TextToRelTime(const ZRSubString &format, const ZRSubString &text, int32 *offset, const TypeDesc *td,
                    void *out) {
  const ArgKind kind = KindOf(td);
  if (!out || (kind != ArgKind::kInteger && kind != ArgKind::kFloat && kind != ArgKind::kComplex)) {
    DWarn("Non-numeric data in TextToRelTime");
    return kErrArg;
  }
  // An offset equal to the length is accepted and means no text is left to read.
  if (!offset || *offset < 0 || *offset > text.Length()) return kErrArg;
  const uInt8 *start = text.Data() ? text.Data() + *offset : nullptr;
  // Gives cursor and end a real address when the text has no data, so the range is empty and the
  // pointers can still be compared and subtracted.
  static const uInt8 kNoText = 0;
  const uInt8 *cursor = start ? start : &kNoText;
  const uInt8 *end = start ? text.Data() + text.Length() : &kNoText;
  RelTimeFormatParser parser(format);
  // Summed as a double: whole seconds stay exact up to 2^53, and a count
  // of weeks read in 64 bits can overflow any integer sum.
  double whole = 0;
  double fraction = 0;
  MgErr result = kErrNone;
  for (int32 r = parser.Rewind(); parser.More(); r = parser.Next()) {
    if (r < 0) {
      result = kErrArg;
      break;
    }
    uInt8 code = 0;
    double value = 0;
    if (parser.IsCode() && parser.Code() == 'W') {
      // Weeks: read here as the parser reads days.
      const uInt8 *p = cursor;
      while (p < end && (*p == ' ' || *p == '\t')) ++p;
      // DecStrToNum moves p past what it reads, so p still at number means no count was found. The
      // cursor moves only after a success, leaving it before the skipped blanks on failure.
      const uInt8 *number = p;
      value = double(DecStrToNum(&p, int32(end - p), kNumInt64));
      if (p == number) {
        result = kErrArg;
        break;
      }
      cursor = p;
      code = 'W';
    } else if (parser.TextIter(&cursor, end, &code, &value) < 0) {
      result = kErrArg;
      break;
    }
    // A token that yields no value leaves code at 0 and adds nothing to the sum.
    if (code == 0) continue;
    if (code == 'u') {
      // A later fraction replaces an earlier one, while repeated units add up.
      fraction = value;
    } else if (const int32 unit = UnitIndex(code); unit >= 0) {
      // Any fractional part of a unit's count is dropped. A count of 1 week and 2 days sums to
      // 604800 + 172800 = 777600 seconds.
      whole += std::trunc(value) * double(kUnitSeconds[unit]);
    } else {
      DWarn("Unknown code in TextToRelTime");
    }
  }
  *offset += int32(cursor - (start ? start : &kNoText));
  const double total = whole + fraction;
  ConvertNum(kNumDouble, &total, NumTypeOf(td), out);
  return result;
}
