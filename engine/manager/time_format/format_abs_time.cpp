// Time stamps written as local time by a time sub-format.
#include <ctime>

#include "manager/locale/locale_internal.h"
#include "manager/strings/sub_string_text.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/memory.h"
#include "zr/time_format.h"

namespace {
// Writes a time stamp into a sub-string by walking a time sub-format token by token. FormatAbsTime
// converts the stamp to local calendar fields once, and AppendToken then sends each code to the
// locale's names, the fraction writer or the C library, and copies literals. The codes 'X', 'x'
// and 'c' expand to another sub-format and go through FormatAbsTime again in append mode. A stamp
// outside the writable range takes a separate walk that puts placeholders where the codes stand.
constexpr size_t kStrftimeLimit = 254;

// Stamps from the engine's epoch up to the time manager's limit can be
// written: exactly those that keeping within that range leaves alone.
bool Writable(QJTime stamp) { return !QJTimeClampToTimeT(&stamp); }

// Takes over the handle and frees it whether or not the name call or the append succeeded. It gets
// the handle's address because the caller fills the handle within the same argument list, where
// the order of evaluation is not fixed; the value is read here, after that call is done.
MgErr AppendHandle(ZRSubString *out, MgErr err, LStrHandle *h) {
  if (err == kErrNone && *h) err = out->Append(LStrBuf(**h), (**h)->cnt);
  if (*h) DSDisposeHandle(UHandle(*h));
  *h = nullptr;
  return err;
}

MgErr AppendName(ZRSubString *out, uInt8 code, const LocalTimeFields &f, bool twentyFourHour) {
  const LocaleInfo &locale = LocaleInfo::Get();
  LStrHandle h = nullptr;
  switch (code) {
    case 'A': return AppendHandle(out, locale.LongDayName(&h, f.weekDay), &h);
    case 'a': return AppendHandle(out, locale.ShortDayName(&h, f.weekDay), &h);
    case 'B': return AppendHandle(out, locale.LongMonthName(&h, f.month), &h);
    case 'b': return AppendHandle(out, locale.ShortMonthName(&h, f.month), &h);
    case 'p': return AppendHandle(out, locale.AmPmName(&h, f.hour > 11 ? 1 : 0, twentyFourHour), &h);
    default:
      // The zone name of the daylight-saving flag; nothing when unknown.
      if (f.dst < 0) return kErrNone;
      return AppendHandle(out, locale.ZoneName(&h, f.dst > 0 ? 1 : 0), &h);
  }
}

// The C library's text of one code on the calendar fields.
MgErr AppendStrftime(ZRSubString *out, char code, const LocalTimeFields &f, bool noLeadingZeros) {
  const tm t = TmFromLocalFields(f);
  const char format[3] = {'%', code, '\0'};
  char text[kStrftimeLimit + 1];
  // The result is 0 both for an empty text and for one that does not fit; either way no bytes are
  // appended.
  const size_t length = strftime(text, sizeof text, format, &t);
  // Zeros are skipped while another digit follows, so "007" becomes "7" and "00" keeps its last
  // "0".
  size_t skip = 0;
  if (noLeadingZeros)
    while (skip + 1 < length && text[skip] == '0' && text[skip + 1] >= '0' && text[skip + 1] <= '9') ++skip;
  return out->Append(text + skip, int32(length - skip));
}

MgErr AppendPlaceholders(TimeFormatParser &parser, ZRSubString *out) {
  for (int32 r = parser.Rewind(); parser.More(); r = parser.Next()) {
    // A token error ends the walk, but what earlier tokens appended stays in the output.
    if (r < 0) return kErrArg;
    const MgErr err = parser.AppendPlaceholder(out, true);
    if (err != kErrNone) return err;
  }
  return kErrNone;
}

MgErr AppendToken(TimeFormatParser &parser, const QJTime &stamp, const LocalTimeFields &f, double fraction,
                  ZRSubString *out, int32 minFractionDigits) {
  if (!parser.IsCode()) return PutText(out, parser.TokenText(), true);
  switch (const uInt8 code = parser.Code()) {
    case 'A': case 'B': case 'a': case 'b': case 'p': case 'Z':
      return AppendName(out, code, f, parser.TwentyFourHour());
    case 'u':
      return AppendTimeFraction(out, parser.Value(), fraction, true, minFractionDigits);
    case 'X': case 'x': case 'c': {
      ZRInlineSubString format;
      // This goes one level deep at most, since GetOSTimeFormat refuses a locale format that
      // itself holds 'X', 'x' or 'c'.
      if (parser.GetOSTimeFormat(&format) == 0) return FormatAbsTime(format, stamp, out, true, minFractionDigits);
      // Without a usable locale format the C library writes its own form of the code, with its
      // zeros kept.
      return AppendStrftime(out, char(code), f, false);
    }
    case 0:
      return kErrNone;  // a code cut off by the end of the sub-format
    default:
      return AppendStrftime(out, char(code), f, parser.NoLeadingZeros());
  }
}
}  // namespace

MgErr FormatAbsTime(const ZRSubString &subFormat, QJTime stamp, ZRSubString *out, bool append,
                    int32 minFractionDigits) {
  if (!append) {
    if (const MgErr err = out->SetLength(0)) return err;
  }
  LocalTimeFields fields;
  double fraction = 0;
  QJTimeToLocalFields(stamp, &fields, &fraction);
  TimeFormatParser parser(subFormat);
  // Writable works on its own copy, so the clamping inside it does not alter this stamp.
  if (!Writable(stamp)) return AppendPlaceholders(parser, out);
  for (int32 r = parser.Rewind(); parser.More(); r = parser.Next()) {
    if (r < 0) return kErrArg;
    const MgErr err = AppendToken(parser, stamp, fields, fraction, out, minFractionDigits);
    if (err != kErrNone) return err;
  }
  return kErrNone;
}
