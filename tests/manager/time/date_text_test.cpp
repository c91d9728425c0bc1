// Date and time texts and reading them back, with the locale replaced by
// a fixture and the zone pinned.
#include <cstring>
#include <string>

#include "platform/locale/locale.h"
#include "tests/manager/locale/english_locale.h"
#include "tests/manager/time/time_fixture.h"

namespace {
// Turns engine seconds into text through the locale's pictures, and reads such text back into
// fields through the same pictures. The locale is a set of texts owned by the test fixture, so a
// test edits a picture and the next call uses it. Expected values depend on the pinned Eastern
// zone. The last test works without a fixture and takes its pictures from the system instead.
platform::LocaleTexts EnglishTexts() {
  platform::LocaleTexts t = EnglishNames();
  t.shortDate = "M/d/yy";
  t.longDate = "dddd, MMMM dd, yyyy";
  t.timeFormat = "h:mm:ss tt";
  return t;
}

class DateTextTest : public PinnedZoneTest {
 protected:
  void SetUp() override {
    texts_ = EnglishTexts();
    platform::LocaleSetFixture(&texts_);
  }
  // The locale layer works on texts_ itself, not on a copy, so it must let go of it before the
  // test object is destroyed.
  void TearDown() override { platform::LocaleSetFixture(nullptr); }
  // Engine seconds of a local (Eastern) time.
  static uInt32 Local(int year, int month, int day, int hour, int minute, int second) {
    // Months count from 1 and the year is written in full here, unlike LocalTimeFields below,
    // where July 2005 is month 6 and year 105.
    DateRec d = {second, minute, hour, day, month, year, 0, 0, -1};
    return DateToSecs(&d);
  }
  platform::LocaleTexts texts_;
};

TEST_F(DateTextTest, DatesByStyle) {
  const uInt32 s = Local(2005, 7, 4, 15, 4, 5);  // a Monday
  // Style 2 is the long picture with short names: "Monday, July 04" becomes "Mon, Jul 04". Styles
  // outside 0 to 2 are not refused: 3 and -5 give the short date, 9 the same text as 2.
  const struct {
    int32 style;
    const char *text;
  } cases[] = {
      {0, "7/4/05"},
      {1, "Monday, July 04, 2005"},
      {2, "Mon, Jul 04, 2005"},
      {3, "7/4/05"},  // 3 counts as 0
      {-5, "7/4/05"},
      {9, "Mon, Jul 04, 2005"},
  };
  for (const auto &c : cases) {
    char out[kTimeTextSize];
    DateStringByStyle(s, c.style, out);
    EXPECT_STREQ(out, c.text) << "style " << c.style;
  }
  EXPECT_STREQ(DateCString(s, 0), "7/4/05");
}

TEST_F(DateTextTest, LongDateWithoutALocalePictureUsesTheDefault) {
  texts_.longDate.clear();
  char out[kTimeTextSize];
  DateStringByStyle(Local(2005, 7, 4, 15, 4, 5), 1, out);
  EXPECT_STREQ(out, "Monday, July 4, 2005");
  DateStringByStyle(Local(2005, 7, 4, 15, 4, 5), 2, out);
  EXPECT_STREQ(out, "Mon, Jul 4, 2005");  // quoted text keeps its letters
}

TEST_F(DateTextTest, Times) {
  const uInt32 afternoon = Local(2005, 7, 4, 15, 4, 5);
  const uInt32 midnight = Local(2005, 7, 4, 0, 30, 0);
  char out[kTimeTextSize];
  TimeString(afternoon, 1, out);
  EXPECT_STREQ(out, "3:04:05 PM");
  // Without seconds the separator before them goes too, while the designator stays.
  TimeString(afternoon, 0, out);
  EXPECT_STREQ(out, "3:04 PM");
  TimeString(midnight, 1, out);
  EXPECT_STREQ(out, "12:30:00 AM");
  DateTimeString(afternoon, out);
  EXPECT_STREQ(out, "Mon, Jul 04, 2005 3:04:05 PM");
  EXPECT_STREQ(ASCIITime(afternoon), "Mon, Jul 04, 2005 3:04:05 PM");
  const SecsAndMillis sm = {afternoon, 7};
  TimeStringWithMillis(&sm, out);
  // The milliseconds are padded to three digits and follow the whole time text, even its
  // designator.
  EXPECT_STREQ(out, "3:04:05 PM.007");
  texts_.timeFormat = "HH'h'mm";
  EXPECT_STREQ(TimeCString(afternoon, 1), "15h04");
}

TEST_F(DateTextTest, DatesPast2038) {
  char out[kTimeTextSize];
  // Past the 32-bit second count of the engine, so through a stamp.
  texts_.shortDate = "yyyy-MM-dd";
  // Seconds counted from 1904 in an unsigned 32-bit number last until February 2040, so this date
  // fits; a signed 32-bit count from 1970 ends in January 2038.
  DateStringByStyle(Local(2039, 12, 31, 23, 0, 0), 0, out);
  EXPECT_STREQ(out, "2039-12-31");
}

TEST_F(DateTextTest, NoLocalePictureGivesAnEmptyText) {
  texts_.shortDate.clear();
  texts_.timeFormat.clear();
  // The old content shows that an empty picture still writes the terminator, rather than leaving
  // the buffer alone.
  char out[kTimeTextSize] = "x";
  DateStringByStyle(0, 0, out);
  EXPECT_STREQ(out, "");
  std::strcpy(out, "x");
  TimeString(0, 1, out);
  EXPECT_STREQ(out, "");
}

struct ReadCase {
  const char *name;
  const char *shortDate;
  const char *timeFormat;
  char kind;
  const char *text;
  bool ok;
  int consumed;
  LocalTimeFields expected;  // fields not read keep the fill value 77
};

// No case reads a real 77, so a field that still holds it was not written.
constexpr int F = 77;
// Years are stored less 1900 and months from 0, so "7/4/05" gives 4, 6, 105. Twelve o'clock is the
// special hour: 12 AM is stored as 0 and 12 PM stays 12, while 3 PM becomes 15. Reading stops
// where the picture ends, leaving " rest" unread, and a weekday name is stepped over without being
// stored. A failed read changes neither position nor fields, even when it fails late: "7/4/" has a
// good month and day, yet both stay 77.
const ReadCase kReadCases[] = {
    {"short date", "M/d/yy", "h:mm:ss tt", 'x', "7/4/05", true, 6, {F, F, F, 4, 6, 105, F, F, F}},
    {"two-digit year 38 is 1938", "M/d/yy", "", 'x', "12/31/38", true, 8, {F, F, F, 31, 11, 38, F, F, F}},
    {"four-digit year", "dd.MM.yyyy", "", 'x', "04.07.2040 rest", true, 10, {F, F, F, 4, 6, 140, F, F, F}},
    {"month names", "dd-MMM-yyyy", "", 'x', "04-Jul-2005", true, 11, {F, F, F, 4, 6, 105, F, F, F}},
    {"full names", "dddd, MMMM d, yyyy", "", 'x', "Monday, July 4, 2005", true, 20, {F, F, F, 4, 6, 105, F, F, F}},
    {"afternoon", "", "h:mm:ss tt", 'X', "3:04:05 PM", true, 10, {5, 4, 15, F, F, F, F, F, F}},
    {"midnight hour", "", "h:mm:ss tt", 'X', "12:30:00 AM", true, 11, {0, 30, 0, F, F, F, F, F, F}},
    {"noon hour", "", "h:mm:ss tt", 'X', "12:30:00 PM", true, 11, {0, 30, 12, F, F, F, F, F, F}},
    {"24-hour", "", "HH:mm", 'X', "23:59", true, 5, {F, 59, 23, F, F, F, F, F, F}},
    {"date and time", "M/d/yy", "h:mm tt", 'c', "7/4/05 3:04 PM", true, 14, {F, 4, 15, 4, 6, 105, F, F, F}},
    {"month 13", "M/d/yy", "", 'x', "13/4/05", false, 0, {F, F, F, F, F, F, F, F, F}},
    {"missing year", "M/d/yy", "", 'x', "7/4/", false, 0, {F, F, F, F, F, F, F, F, F}},
    {"year before 1903", "M/d/yyyy", "", 'x', "7/4/1850", false, 0, {F, F, F, F, F, F, F, F, F}},
    {"hour 24", "", "HH:mm", 'X', "24:00", false, 0, {F, F, F, F, F, F, F, F, F}},
    {"no designator", "", "h:mm tt", 'X', "3:04 XM", false, 0, {F, F, F, F, F, F, F, F, F}},
    {"unknown month name", "dd-MMM-yy", "", 'x', "04-Jux-05", false, 0, {F, F, F, F, F, F, F, F, F}},
    {"five M", "MMMMM", "", 'x', "July", false, 0, {F, F, F, F, F, F, F, F, F}},
    {"era letter S", "S", "", 'x', "1", false, 0, {F, F, F, F, F, F, F, F, F}},
};

TEST_F(DateTextTest, ReadingLocaleDateAndTimeTexts) {
  for (const ReadCase &c : kReadCases) {
    SCOPED_TRACE(c.name);
    texts_.shortDate = c.shortDate;
    texts_.timeFormat = c.timeFormat;
    const uInt8 *text = reinterpret_cast<const uInt8 *>(c.text);
    const uInt8 *end = text + std::strlen(c.text);
    const uInt8 *position = text;
    LocalTimeFields f = {F, F, F, F, F, F, F, F, F};
    EXPECT_EQ(bool(ReadOSDateTimeText(&position, end, &f, c.kind)), c.ok);
    EXPECT_EQ(position - text, c.consumed);
    // Compares the whole record, so a write to one of the last three fields, which the message
    // does not print, fails as well.
    EXPECT_EQ(std::memcmp(&f, &c.expected, sizeof f), 0)
        << f.second << " " << f.minute << " " << f.hour << " " << f.day << " " << f.month << " " << f.year;
  }
}

// A separator at the end of the picture steps past the end of the text:
// the read counts, but the result says the text ran out.
TEST_F(DateTextTest, ReadingPastTheEndReportsIt) {
  texts_.shortDate = "M/d/yy.";
  const char *text = "7/4/05";
  const uInt8 *position = reinterpret_cast<const uInt8 *>(text);
  LocalTimeFields f = {};
  // The text has six bytes and the final "." of the picture moves the position to 7. Unlike the
  // failures in the table, this false comes with stored fields, so a caller cannot take it to mean
  // that nothing was read.
  EXPECT_FALSE(ReadOSDateTimeText(&position, position + 6, &f, 'x'));
  EXPECT_EQ(position - reinterpret_cast<const uInt8 *>(text), 7);
  EXPECT_EQ(f.year, 105);
}
}  // namespace

namespace {
// The system's texts, read from the C locale (the first use without a
// fixture reads them): its strftime formats become pictures.
class SystemLocaleTest : public PinnedZoneTest {};

TEST_F(SystemLocaleTest, CLocaleTextsBecomePictures) {
  // Must come before LocaleGet, whose first use without a fixture reads the environment's locale.
  setenv("LC_ALL", "C", 1);
  const platform::LocaleTexts &t = platform::LocaleGet();
  EXPECT_EQ(t.shortDate, "MM/dd/yy");
  EXPECT_EQ(t.timeFormat, "hh:mm:ss tt");
  // The C locale yields no long date picture; this is the case in which long dates use the default
  // one.
  EXPECT_EQ(t.longDate, "");
  EXPECT_EQ(t.am, "AM");
  EXPECT_EQ(t.pm, "PM");
  EXPECT_EQ(t.days[0], "Sunday");
  EXPECT_EQ(t.shortMonths[11], "Dec");
  char out[kTimeTextSize];
  DateStringByStyle(0, 0, out);  // 1904-01-01 00:00 UTC, 1903-12-31 local
  EXPECT_STREQ(out, "12/31/03");
}
}  // namespace
