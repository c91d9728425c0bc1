// Reading a date or time written in the locale's short-date or time
// format: the picture is walked letter run by letter run over the text.
#include <algorithm>
#include <string>

#include "platform/locale/locale.h"
#include "zr/time.h"

namespace {
class Reader {
 public:
  Reader(const uInt8 *position, const uInt8 *end) : p_(position), end_(end) {}
  const uInt8 *position() const { return p_; }

  // Up to maxDigits decimal digits (at least one) within [low, high].
  bool Number(int maxDigits, int low, int high, int *value) {
    int v = 0, n = 0;
    while (n < maxDigits && p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      v = v * 10 + (*p_++ - '0');
      ++n;
    }
    *value = v;
    return n > 0 && v >= low && v <= high;
  }
  // Index of the first name the text begins with, -1 when none.
  int Name(const std::string *names, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string &name = names[i];
      if (!name.empty() && Begins(name)) {
        p_ += name.size();
        return i;
      }
    }
    return -1;
  }
  bool Begins(const std::string &text) const {
    return p_ <= end_ && size_t(end_ - p_) >= text.size() && std::equal(text.begin(), text.end(), p_);
  }
  void Skip(size_t n) { p_ += n; }

 private:
  const uInt8 *p_;
  const uInt8 *end_;
};

struct Result {
  int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
  int meridiem = -1;  // 0 AM, 1 PM
};

bool ReadPicture(const std::string &picture, Reader &r, Result &out) {
  const platform::LocaleTexts &names = platform::LocaleGet();
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    const int n = int(run);
    switch (c) {
      case 'H':
      case 'h':
        if (!r.Number(n > 2 ? n : 2, 0, 23, &out.hour)) return false;
        break;
      case 'M':
        if (n <= 2) {
          if (!r.Number(2, 1, 12, &out.month)) return false;
        } else if (n <= 4) {
          const int m = r.Name(n == 3 ? names.shortMonths : names.months, 12);
          if (m < 0) return false;
          out.month = m + 1;
        } else {
          return false;
        }
        break;
      case 'd':
        if (n <= 2) {
          if (!r.Number(2, 1, 31, &out.day)) return false;
        } else if (n <= 4) {
          // The day name is read past; the date itself decides the day.
          if (r.Name(n == 3 ? names.shortDays : names.days, 7) < 0) return false;
        } else {
          return false;
        }
        break;
      case 'm':
        if (!r.Number(n == 1 ? 2 : n, 0, 59, &out.minute)) return false;
        break;
      case 's':
        if (!r.Number(n == 1 ? 2 : n, 0, 59, &out.second)) return false;
        break;
      case 't':
        if (r.Begins(names.am)) {
          out.meridiem = 0;
          r.Skip(names.am.size());
        } else if (r.Begins(names.pm)) {
          out.meridiem = 1;
          r.Skip(names.pm.size());
        } else {
          return false;
        }
        break;
      case 'y': {
        int y;
        const int high = n == 1 ? 9 : n == 2 ? 99 : 0x7FFFFFFF;
        if (!r.Number(n, n >= 3 ? 1903 : 0, high, &y)) return false;
        if (y < 100) y += y > 37 ? 1900 : 2000;
        out.year = y - 1900;
        break;
      }
      case 'S':
        return false;
      default:
        // Any other picture character stands for one character of text.
        r.Skip(run);
        break;
    }
    i += run;
  }
  return true;
}
}  // namespace

Bool32 ReadOSDateTimeText(const uInt8 **position, const uInt8 *end, LocalTimeFields *fields, char kind) {
  try {
    const platform::LocaleTexts &locale = platform::LocaleGet();
    Reader r(*position, end);
    Result got;
    bool ok;
    switch (kind) {
      case 'x': ok = ReadPicture(locale.shortDate, r, got); break;
      case 'X': ok = ReadPicture(locale.timeFormat, r, got); break;
      case 'c':
        ok = ReadPicture(locale.shortDate, r, got);
        if (ok) {
          r.Skip(1);
          ok = ReadPicture(locale.timeFormat, r, got);
        }
        break;
      default: ok = false;
    }
    if (!ok) return false;
    if (got.hour >= 0) fields->hour = got.meridiem < 0 ? got.hour : got.hour % 12 + (got.meridiem == 1 ? 12 : 0);
    if (got.minute >= 0) fields->minute = got.minute;
    if (got.second >= 0) fields->second = got.second;
    if (got.day >= 0) fields->day = got.day;
    if (got.month >= 0) fields->month = got.month - 1;
    if (got.year >= 0) fields->year = got.year;
    *position = r.position();
    // A picture character skipped at the very end may have stepped past it.
    return r.position() <= end;
  } catch (...) {
    return false;
  }
}
