// Reading a time stamp from text by a time sub-format.
#include "manager/format/format_internal.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/debug.h"
#include "zr/except.h"
#include "zr/time_format.h"
#include "zr/ui_services.h"

namespace {
// 'y': 38-99 are 1938-1999, 0-37 are 2000-2037, 100 and above full years.
int32 YearsSince1900OfShortYear(int32 year) {
  // Results count from 1900: 2024 gives 124, 99 stays 99 and 5 gives 105.
  if (year >= 100) return year - 1900;
  return year >= 38 ? year : year + 100;
}

// What one walk over the format has gathered. The fields start from the caller's stamp, so parts
// the format does not name keep their old values.
struct Reading {
  LocalTimeFields fields;
  double fraction = 0;
  bool hourRead24 = false;  // an 'H' was read
  bool meridiemSeen = false;
  int32 hourCorrection = 0;  // applied after the walk
  bool anyField = false;
};

void Store(Reading &r, uInt8 code, double value, const uInt8 *tokenStart, const uInt8 *end) {
  LocalTimeFields &f = r.fields;
  // Locale codes read whole stamps in seconds; every other value fits.
  const int32 v = value > -2147483648.0 && value < 2147483647.0 ? int32(value) : 0;
  switch (code) {
    case 'A': case 'a': f.weekDay = v; break;
    case 'B': case 'b': f.month = v; break;
    case 'H': f.hour = v; r.hourRead24 = true; break;
    case 'I': f.hour = v; break;
    case 'M': f.minute = v; break;
    case 'S': f.second = v; break;
    case 'd': f.day = v; break;
    // The text counts days of the year from 1 and the field from 0, as with 'm' below.
    case 'j': f.yearDay = v - 1; break;
    case 'm': f.month = v - 1; break;
    case 'u': r.fraction = value; break;
    case 'Y': f.year = v - 1900; break;
    case 'y': f.year = YearsSince1900OfShortYear(v); break;
    case 'p':
      // The first marker counts and later ones are ignored; after an 'H' the hour is already on
      // the 24-hour clock and needs no correction.
      if (r.meridiemSeen || r.hourRead24) break;
      r.meridiemSeen = true;
      // 12 AM is hour 0 and 12 PM stays 12; other PM hours move by 12.
      if (f.hour == 12)
        r.hourCorrection = v == 0 ? -12 : 0;
      else
        r.hourCorrection = v == 1 ? 12 : 0;
      break;
    case 'X': case 'x': case 'c': {
      DInternalWarn("Reading the locale's date and time fields again");
      LocalTimeFields read;
      DateFieldsClear(&read);
      // The value of a locale code is a whole stamp in seconds, which does not say which fields
      // the text held. The same text is therefore read again from the token's start, into a
      // cleared record that is merged when the reading succeeds.
      const uInt8 *p = tokenStart;
      if (ReadOSDateTimeText(&p, end, &read, char(code))) DateFieldsMerge(&f, &read);
      break;
    }
    default:
      break;  // 'D', 'U', 'W', 'w' and 'Z' are read but not kept
  }
}
}  // namespace

MgErr TextToAbsTimeCore(const ZRSubString &subFormat, const ZRSubString &textSpan, int32 *offset, QJTime *stamp) {
  static const uInt8 kNoText = 0;
  const uInt8 *const text = textSpan.Data() ? textSpan.Data() : &kNoText;
  const int32 length = textSpan.Length();
  if (!stamp || !offset || *offset < 0 || length < 0 || *offset > length) return kErrArg;
  Reading r;
  QJTimeToLocalFields(*stamp, &r.fields, &r.fraction);
  // The daylight-saving flag of the old stamp need not hold for the date being read, so it is set
  // to unknown.
  r.fields.dst = -1;
  const uInt8 *const start = text + *offset;
  const uInt8 *const end = text + length;
  const uInt8 *cursor = start;
  TimeFormatParser parser(subFormat);
  bool tokenError = false;
  int32 lastRead = 0;
  for (int32 t = parser.Rewind(); parser.More(); t = parser.Next()) {
    if (t < 0) {
      tokenError = true;
      break;
    }
    // TextIter moves the cursor, and Store needs the place where the token began to read locale
    // codes again.
    const uInt8 *tokenStart = cursor;
    uInt8 code;
    double value;
    // An unreadable token does not stop the walk; lastRead holds the result of the latest token,
    // and that one is tested after the loop.
    lastRead = parser.TextIter(&cursor, end, &code, &value);
    // A skipped placeholder moves the cursor but carries no value, so it must not overwrite a
    // field with 0.
    if (parser.IsCode() && lastRead >= 0 && lastRead != kTimePlaceholderSkipped) {
      r.anyField = true;
      Store(r, code, value, tokenStart, end);
    }
  }
  *offset += int32(cursor - start);
  // The offset has moved by now even when an error is returned, while the stamp is still
  // untouched. A format that yielded no field succeeds and leaves the stamp as it was.
  if (tokenError || lastRead < 0 || !r.anyField) return tokenError || lastRead < 0 ? kErrArg : kErrNone;
  // With the correction 3 PM becomes 15 and 12 AM becomes 0.
  r.fields.hour += r.hourCorrection;
  QJTime read;
  const MgErr err = LocalFieldsToQJTime(&r.fields, &r.fraction, &read);
  if (err != kErrNone) return err;
  QJTimeClampToTimeT(&read);
  *stamp = read;
  return kErrNone;
}

MgErr TextToAbsTimeFromG(LStrHandle format, LStrHandle text, int32 *offset, QJTime *stamp) {
  return ZRCallGuarded([&]() -> MgErr {
    ZRInlineSubString expanded;
    const ZRStrSpan formatText(format);
    // The expanded text, not the handle's own, is what the core reads as a sub-format. A missing
    // format is passed on as a null pointer.
    const MgErr err = FormatValueByCode(nullptr, format ? &formatText : nullptr, 0, &expanded);
    if (err != kErrNone) return err;
    return TextToAbsTimeCore(expanded, ZRStrSpan(text), offset, stamp);
  });
}
