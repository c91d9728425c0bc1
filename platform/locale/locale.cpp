// The locale texts over the C library's locale data (nl_langinfo_l of the
// environment's locale, so the process-wide locale stays as it is). The
// date and time formats come as strftime formats and are turned into
// pictures here; names are converted from the locale's character set to
// the engine's code page. The time separator is the text between hours
// and minutes in the locale's time format; the first day of the week is
// the C library's: a day of the week on which its weeks start (a date)
// and the 1-based position of the first weekday counted from that day.
#include "platform/locale/locale.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/locale/codepage.h"

namespace platform {
namespace {
// Names converted from the locale's character set to the engine's code
// page; characters outside the page come out as '?'. Plain ASCII is the
// same in both and needs no converter (every locale character set and
// every engine page is an ASCII superset); the converter is opened at the
// first other text and kept for the rest.
class EngineTextConverter {
 public:
  explicit EngineTextConverter(const char *codeset) : codeset_(codeset) {}
  ~EngineTextConverter() {
    if (opened_ && cd_ != iconv_t(-1)) iconv_close(cd_);
  }
  EngineTextConverter(const EngineTextConverter &) = delete;
  EngineTextConverter &operator=(const EngineTextConverter &) = delete;

  std::string operator()(const char *text) {
    const char *p = text;
    while (*p && !(*p & 0x80)) ++p;
    if (!*p) return text;
    if (!opened_) {
      cd_ = iconv_open(CodePageName(), codeset_);
      opened_ = true;
    }
    std::string out;
    if (cd_ == iconv_t(-1)) {
      for (p = text; *p; ++p) out += (*p & 0x80) ? '?' : *p;
      return out;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(text);
    size_t inLeft = std::strlen(text);
    while (inLeft > 0) {
      char buffer[64];
      char *to = buffer;
      size_t toLeft = sizeof buffer;
      const size_t r = iconv(cd_, &in, &inLeft, &to, &toLeft);
      out.append(buffer, size_t(to - buffer));
      if (r == size_t(-1) && errno != E2BIG) {
        if (errno == EINVAL) break;  // truncated sequence at the end
        out += '?';
        // Skip the rest of the character that does not convert.
        do {
          ++in;
          --inLeft;
        } while (inLeft > 0 && (uint8_t(*in) & 0xC0) == 0x80);
      }
    }
    return out;
  }

 private:
  const char *codeset_;
  bool opened_ = false;
  iconv_t cd_ = iconv_t(-1);
};

void AppendQuoted(std::string &picture, char c) {
  if (c == '\'') {
    picture += "''";
  } else {
    picture += '\'';
    picture += c;
    picture += '\'';
  }
}

// Turns a strftime format into a picture; false for a conversion the
// pictures cannot express.
bool FormatToPicture(const char *format, locale_t loc, std::string &picture, int depth = 0) {
  if (depth > 4) return false;
  for (const char *p = format; *p; ++p) {
    if (*p != '%') {
      const char c = *p;
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'')
        AppendQuoted(picture, c);
      else
        picture += c;
      continue;
    }
    ++p;
    bool unpadded = false;
    while (*p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#' || *p == 'E' || *p == 'O') {
      if (*p == '-') unpadded = true;
      ++p;
    }
    switch (*p) {
      case 'd': picture += unpadded ? "d" : "dd"; break;
      case 'e': picture += "d"; break;
      case 'a': picture += "ddd"; break;
      case 'A': picture += "dddd"; break;
      case 'm': picture += unpadded ? "M" : "MM"; break;
      case 'b':
      case 'h': picture += "MMM"; break;
      case 'B': picture += "MMMM"; break;
      case 'y': picture += "yy"; break;
      case 'Y': picture += "yyyy"; break;
      case 'H': picture += unpadded ? "H" : "HH"; break;
      case 'k': picture += "H"; break;
      case 'I': picture += unpadded ? "h" : "hh"; break;
      case 'l': picture += "h"; break;
      case 'M': picture += unpadded ? "m" : "mm"; break;
      case 'S': picture += unpadded ? "s" : "ss"; break;
      case 'p':
      case 'P': picture += "tt"; break;
      case 'T': picture += "HH:mm:ss"; break;
      case 'R': picture += "HH:mm"; break;
      case 'D': picture += "MM/dd/yy"; break;
      case 'F': picture += "yyyy-MM-dd"; break;
      case 'r': return FormatToPicture(nl_langinfo_l(T_FMT_AMPM, loc), loc, picture, depth + 1);
      case 'n':
      case 't': picture += ' '; break;
      case '%': picture += '%'; break;
      default: return false;
    }
  }
  return true;
}

std::string PictureOf(nl_item item, locale_t loc) {
  std::string picture;
  const char *format = nl_langinfo_l(item, loc);
  if (!format || !*format || !FormatToPicture(format, loc, picture)) return std::string();
  return picture;
}

// 0 Monday ... 6 Sunday; -1 when the locale's week data make no sense.
int FirstDayOfWeek(locale_t loc) {
  // The week's origin is a word (a date as YYYYMMDD) in place of a text.
  const uint32_t origin = uint32_t(reinterpret_cast<uintptr_t>(nl_langinfo_l(_NL_TIME_WEEK_1STDAY, loc)));
  const int position = *nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc);  // 1 the origin's day
  using namespace std::chrono;
  const year_month_day date{year(int(origin / 10000)), month(origin / 100 % 100), day(origin % 100)};
  if (!date.ok() || position < 1 || position > 7) return -1;
  const unsigned sunday0 = (weekday(sys_days(date)).c_encoding() + unsigned(position) - 1) % 7;
  return int((sunday0 + 6) % 7);
}

LocaleTexts ReadTexts(locale_t loc) {
  LocaleTexts t;
  EngineTextConverter toEngine(nl_langinfo_l(CODESET, loc));
  auto text = [&](nl_item item) { return toEngine(nl_langinfo_l(item, loc)); };
  t.shortDate = PictureOf(D_FMT, loc);
  // A locale with AM and PM names shows 12-hour times.
  t.am = text(AM_STR);
  t.pm = text(PM_STR);
  t.timeFormat = PictureOf(t.am.empty() ? T_FMT : T_FMT_AMPM, loc);
  if (t.timeFormat.empty()) t.timeFormat = PictureOf(T_FMT, loc);
  static const nl_item kDays[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
  static const nl_item kShortDays[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
  static const nl_item kMonths[12] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6,
                                      MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  static const nl_item kShortMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6,
                                           ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  for (int i = 0; i < 7; ++i) {
    t.days[i] = text(kDays[i]);
    t.shortDays[i] = text(kShortDays[i]);
  }
  for (int i = 0; i < 12; ++i) {
    t.months[i] = text(kMonths[i]);
    t.shortMonths[i] = text(kShortMonths[i]);
  }
  t.decimalSymbol = text(RADIXCHAR);
  t.timeSeparator = toEngine(LocaleTimeSeparator(PictureOf(T_FMT, loc).c_str()).c_str());
  t.firstDayOfWeek = FirstDayOfWeek(loc);
  // The C library has no long-date format; longDate stays empty.
  return t;
}

constexpr int kTextCategories = LC_TIME_MASK | LC_CTYPE_MASK | LC_NUMERIC_MASK;

// The environment's locale (or "C" when it is not installed) stays loaded
// for the rest of the run: the C library shares the loaded data with later
// uses of the same locale, so the engine's start, which sets the numeric
// and time categories to the user's default, reads no locale file again.
locale_t gSystemLocale = locale_t(0);

LocaleTexts ReadSystemTexts() {
  gSystemLocale = newlocale(kTextCategories, "", locale_t(0));
  if (!gSystemLocale) gSystemLocale = newlocale(kTextCategories, "C", locale_t(0));
  return gSystemLocale ? ReadTexts(gSystemLocale) : LocaleTexts();
}

std::atomic<const LocaleTexts *> gFixture{nullptr};
}  // namespace

const LocaleTexts &LocaleGet() {
  if (const LocaleTexts *fixture = gFixture.load(std::memory_order_acquire)) return *fixture;
  static const LocaleTexts system = ReadSystemTexts();
  return system;
}

bool LocaleRead(const char *name, LocaleTexts &out) {
  const locale_t loc = newlocale(kTextCategories, name, locale_t(0));
  if (!loc) return false;
  out = ReadTexts(loc);
  freelocale(loc);
  return true;
}

void LocaleSetFixture(const LocaleTexts *fixture) { gFixture.store(fixture, std::memory_order_release); }
}  // namespace platform
