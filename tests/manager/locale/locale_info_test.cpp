// The locale record: pictures translated into time codes, the record
// loaded from a fixture locale (names, formats, the first day of the week
// and the time separator) and from the C library's locales, zone names
// under pinned zones, name parsing, and the time manager's load and
// disposal.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "manager/locale/locale_internal.h"
#include "platform/locale/locale.h"
#include "tests/manager/memory/zone_guard.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/time.h"

namespace {
// Checks how a locale's texts become the record behind LocaleInfo::Get(), which is shared by the
// whole process and outlives a single test. The picture and separator tables call their
// translators directly; the other tests mostly install a fixture locale, call Load, and read the
// record back through getters or parsers. The fixture and the zone have to be set before Load for
// it to see them. Getters write into one reused string handle and answer 0, 1 for a bad argument
// or 2 without a record; the helper below turns that handle into a string, a null one into an
// empty string.
std::string Text(LStrHandle h) { return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), (*h)->cnt) : ""; }

// A picture and the text made from it.
struct PictureCase {
  const char *picture;
  const char *expected;
};

TEST(LocalePictureToFormat, Table) {
  const PictureCase cases[] = {
      {"h:mm:ss tt", "%#I:%M:%S %p"},
      {"hh:mm:ss tt", "%I:%M:%S %p"},
      {"HH:mm", "%H:%M"},
      {"H.m.s", "%#H.%#M.%#S"},
      {"M/d/yyyy", "%#m/%#d/%Y"},
      {"dddd, MMMM dd, yyyy", "%A, %B %d, %Y"},
      {"ddd d MMM yy", "%a %#d %b %y"},
      {"y yyyyy ddddd MMMMM t", "%#y %Y %A %B %p"},
      {"dd.MM.yyyy", "%d.%m.%Y"},
      // Quoted text is literal, '' is one quote, '%' prints as itself.
      {"HH'h'mm", "%Hh%M"},
      {"d 'de' MMMM 'de' yyyy", "%#d de %B de %Y"},
      {"H 'o''clock'", "%#H o'clock"},
      {"''HH''", "'%H'"},
      {"yyyy'%'", "%Y%%"},
      {"mm'ss", "%Mss"},  // an unclosed quote runs to the end
      {"", ""},
  };
  for (const PictureCase &c : cases) EXPECT_EQ(LocaleInfo::PictureToFormat(c.picture), c.expected) << c.picture;
}

TEST(LocaleTimeSeparator, Table) {
  // Just the text between the hours and the minutes counts. Quotes are dropped but spaces inside
  // them stay, so HH' h 'mm gives a space, h and a space.
  const PictureCase cases[] = {
      {"HH:mm:ss", ":"},
      {"H.mm.ss", "."},
      {"hh:mm:ss tt", ":"},
      {"tt h:mm", ":"},  // the designator before the hours is skipped
      {"HH'h'mm", "h"},  // quoted text is the separator
      {"HH' h 'mm", " h "},
      {"HHmm", ""},  // nothing between hours and minutes
      {"HH:ss", ""},  // no minutes after the hours
      {"mm:ss", ""},  // no hours
      {"", ""},
  };
  for (const PictureCase &c : cases) EXPECT_EQ(platform::LocaleTimeSeparator(c.picture), c.expected) << c.picture;
}

// Sets no designators, first weekday or time separator; tests that depend on those add their own
// or expect what the record then holds.
platform::LocaleTexts GermanTexts() {
  platform::LocaleTexts t;
  t.shortDate = "dd.MM.yyyy";
  t.timeFormat = "HH:mm:ss";
  const char *days[7] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  // The escape ends after E4 because r is not a hexadecimal digit. It makes one byte, which the
  // record must give back unchanged.
  const char *months[12] = {"Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
                            "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  for (int i = 0; i < 7; ++i) {
    t.days[i] = days[i];
    t.shortDays[i] = std::string(days[i], 2);
  }
  for (int i = 0; i < 12; ++i) {
    t.months[i] = months[i];
    t.shortMonths[i] = std::string(months[i], 3);
  }
  return t;
}

// Starts a test with no record and a pinned zone, and puts the shared state back afterwards so
// that other suites in the process do not see fixture data.
class LocaleInfoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override {
    zone_.emplace();
    SetZone("UTC0");
    // Load keeps stored values where a locale gives none, so names left by an earlier test would
    // otherwise show through.
    LocaleInfo::Get().Dispose();
  }
  void TearDown() override {
    // The installed fixture points at texts_, which dies with the test object, so it is withdrawn
    // before the reload below can read it.
    platform::LocaleSetFixture(nullptr);
    zone_.reset();
    // Leave the record as the time manager's start-up makes it.
    LocaleInfo::Get().Load();
    // The handle stays null in tests that never write a string, and is otherwise reused from call
    // to call, so it is freed once here.
    if (out_) DSDisposeHandle(UHandle(out_));
  }
  static void SetZone(const char *zone) { ZoneGuard::Set(zone); }
  void LoadFixture(const platform::LocaleTexts &texts) {
    // The copy has to be a member: the fixture is installed by address and read again by later
    // Load calls, after the caller's argument may be gone.
    texts_ = texts;
    platform::LocaleSetFixture(&texts_);
    LocaleInfo::Get().Load();
  }
  // Overwrites out_ but returns a separate string, so an earlier result survives the next call.
  std::string Format(int32 code) {
    EXPECT_EQ(LocaleInfo::Get().GetDateTimeFormat(code, &out_), 0) << char(code);
    return Text(out_);
  }

  platform::LocaleTexts texts_;
  LStrHandle out_ = nullptr;
  // Optional, so that TearDown can end the guard before it reloads the record instead of leaving
  // that to the destructor.
  std::optional<ZoneGuard> zone_;
};

TEST_F(LocaleInfoTest, WithoutRecordGettersGiveEmptyAndTwo) {
  LocaleInfo &info = LocaleInfo::Get();
  // The old text shows that a getter without a record empties its output and does not merely leave
  // it alone.
  ASSERT_EQ(LStrFromPtr(&out_, 3, "old"), 0);
  EXPECT_EQ(info.LongDayName(&out_, 0), 2);
  EXPECT_EQ(Text(out_), "");
  EXPECT_EQ(info.GetDateTimeFormat('x', &out_), 2);
  EXPECT_EQ(info.FirstDayOfWeek(), 0);
  const uInt8 text[] = "June";
  const uInt8 *cursor = text;
  // The end pointer, text + 4, leaves out the array's terminating zero.
  EXPECT_EQ(info.ParseLongMonthName(&cursor, text + 4), -1);
  EXPECT_EQ(cursor, text);
}

TEST_F(LocaleInfoTest, BadArgumentsGiveOne) {
  LoadFixture(GermanTexts());
  LocaleInfo &info = LocaleInfo::Get();
  // The first bad index on either side is tried: days run from 0 to 6, months from 0 to 11, and
  // zone names are 0 for standard and 1 for daylight.
  EXPECT_EQ(info.LongDayName(&out_, 7), 1);
  EXPECT_EQ(info.ShortDayName(&out_, -1), 1);
  EXPECT_EQ(info.LongMonthName(&out_, 12), 1);
  EXPECT_EQ(info.ShortMonthName(nullptr, 0), 1);
  EXPECT_EQ(info.AmPmName(nullptr, 0, false), 1);
  EXPECT_EQ(info.ZoneName(&out_, 2), 1);
  EXPECT_EQ(info.GetDateTimeFormat('x', nullptr), 1);
  ASSERT_EQ(LStrFromPtr(&out_, 3, "old"), 0);
  // An unknown format code is refused with 1 and still clears the old text.
  EXPECT_EQ(info.GetDateTimeFormat('y', &out_), 1);
  EXPECT_EQ(Text(out_), "");
}

TEST_F(LocaleInfoTest, LoadsNamesAndFormatsOfTheLocale) {
  // This load stores Mittwoch, and no Dispose follows. The second load has an empty name for day
  // 3, so the value found later can only come from here.
  LoadFixture(GermanTexts());
  platform::LocaleTexts german = GermanTexts();
  german.days[3].clear();  // a name the system does not give keeps its value
  german.shortMonths[0] = "Jan.";
  LoadFixture(german);
  LocaleInfo &info = LocaleInfo::Get();
  EXPECT_EQ(info.LongDayName(&out_, 3), 0);
  EXPECT_EQ(Text(out_), "Mittwoch");
  EXPECT_EQ(info.ShortMonthName(&out_, 0), 0);
  EXPECT_EQ(Text(out_), "Jan.");
  EXPECT_EQ(info.LongDayName(&out_, 1), 0);
  EXPECT_EQ(Text(out_), "Montag");
  EXPECT_EQ(info.ShortDayName(&out_, 0), 0);
  EXPECT_EQ(Text(out_), "So");
  EXPECT_EQ(info.LongMonthName(&out_, 2), 0);
  EXPECT_EQ(Text(out_), "M\xE4rz");
  EXPECT_EQ(info.ShortMonthName(&out_, 11), 0);
  EXPECT_EQ(Text(out_), "Dez");
  EXPECT_EQ(info.AmPmName(&out_, 1, false), 0);
  EXPECT_EQ(Text(out_), "");  // a 24-hour locale gives no designators
  EXPECT_EQ(Format('x'), "%d.%m.%Y");
  EXPECT_EQ(Format('X'), "%H:%M:%S");
  // The combined format is the date format, one space and the time format.
  EXPECT_EQ(Format('c'), "%d.%m.%Y %H:%M:%S");
  EXPECT_EQ(info.TimeSeparator(&out_), 0);
  EXPECT_EQ(Text(out_), ":");
  EXPECT_EQ(info.FirstDayOfWeek(), 0);

  // Loading the same locale again changes nothing.
  EXPECT_EQ(info.Load(), 0);
}

// Single letters lose the leading zero while mm and ss keep it, so five past nine in the evening
// prints as 9:05:00 PM.
TEST_F(LocaleInfoTest, EnglishPicturesWithoutLeadingZeros) {
  platform::LocaleTexts english = GermanTexts();
  english.shortDate = "M/d/yyyy";
  english.timeFormat = "h:mm:ss tt";
  english.am = "AM";
  english.pm = "PM";
  LoadFixture(english);
  EXPECT_EQ(Format('x'), "%#m/%#d/%Y");
  EXPECT_EQ(Format('X'), "%#I:%M:%S %p");
  EXPECT_EQ(Format('c'), "%#m/%#d/%Y %#I:%M:%S %p");
  EXPECT_EQ(LocaleInfo::Get().AmPmName(&out_, 1, false), 0);
  EXPECT_EQ(Text(out_), "PM");
}

TEST_F(LocaleInfoTest, MissingPicturesFallBackToTheDefaults) {
  platform::LocaleTexts none;
  // SetUp disposed the record, so what an empty locale leaves in place are the built-in defaults,
  // not German values.
  LoadFixture(none);
  EXPECT_EQ(Format('x'), "%m/%d/%Y");
  EXPECT_EQ(Format('X'), "%I:%M:%S %p");
  (void)LocaleInfo::Get().LongMonthName(&out_, 0);
  EXPECT_EQ(Text(out_), "January");  // the English default stays
}

TEST_F(LocaleInfoTest, ZoneNamesInUtc) {
  LoadFixture(GermanTexts());
  EXPECT_EQ(LocaleInfo::Get().ZoneName(&out_, 0), 0);
  EXPECT_EQ(Text(out_), "UTC");
  EXPECT_EQ(LocaleInfo::Get().ZoneName(&out_, 1), 0);
  EXPECT_EQ(Text(out_), "");  // no daylight saving: the July instant has no daylight name
}

TEST_F(LocaleInfoTest, ZoneNamesInCentralEurope) {
  // In this POSIX zone rule, offsets count westward, so CET-1 is one hour ahead of UTC. Daylight
  // time runs from the last Sunday of March to the last Sunday of October.
  SetZone("CET-1CEST,M3.5.0,M10.5.0/3");
  LoadFixture(GermanTexts());
  EXPECT_EQ(LocaleInfo::Get().ZoneName(&out_, 0), 0);
  EXPECT_EQ(Text(out_), "CET");
  EXPECT_EQ(LocaleInfo::Get().ZoneName(&out_, 1), 0);
  EXPECT_EQ(Text(out_), "CEST");

  const std::string text = "cest 12:00";
  const uInt8 *begin = reinterpret_cast<const uInt8 *>(text.data());
  const uInt8 *cursor = begin;
  EXPECT_EQ(LocaleInfo::Get().ParseZoneName(&cursor, begin + text.size()), 1);
  EXPECT_EQ(cursor - begin, 4);
  cursor = begin;
  // Ending at begin + 3 leaves "ces", which is neither CET nor the whole of CEST, so the cursor
  // must stay.
  EXPECT_EQ(LocaleInfo::Get().ParseZoneName(&cursor, begin + 3), -1);  // a name must stand whole at the cursor
  EXPECT_EQ(cursor, begin);
}

// The two day numberings differ by one place around the week: firstDay is (systemDay + 1) % 7, so
// Saturday 5 becomes 6 and Sunday 6 becomes 0.
struct WeekCase {
  const char *what;
  int systemDay;  // 0 Monday ... 6 Sunday, as the platform gives it
  const char *separator;
  int32 firstDay;  // 0 Sunday, as the record keeps it
  const char *storedSeparator;
};

TEST_F(LocaleInfoTest, FirstDayAndSeparatorComeFromTheLocale) {
  // In the last row the separator has four characters and the record keeps the first three.
  const WeekCase cases[] = {
      {"Monday first, dotted times", 0, ".", 1, "."},
      {"Sunday first, colon", 6, ":", 0, ":"},
      {"Saturday first", 5, ":", 6, ":"},
      {"no separator given", 0, "", 1, ":"},
      {"a separator past the system's buffer is cut", 0, " h. ", 1, " h."},
  };
  for (const WeekCase &c : cases) {
    // Without this, the row with an empty separator would keep what an earlier row stored and not
    // show the default colon.
    LocaleInfo::Get().Dispose();
    platform::LocaleTexts texts = GermanTexts();
    texts.firstDayOfWeek = c.systemDay;
    texts.timeSeparator = c.separator;
    LoadFixture(texts);
    EXPECT_EQ(LocaleInfo::Get().FirstDayOfWeek(), c.firstDay) << c.what;
    EXPECT_EQ(LocaleInfo::Get().TimeSeparator(&out_), 0) << c.what;
    EXPECT_EQ(Text(out_), c.storedSeparator) << c.what;
  }
}

TEST_F(LocaleInfoTest, FirstDayOutsideTheWeekKeepsTheStoredDay) {
  platform::LocaleTexts texts = GermanTexts();
  texts.firstDayOfWeek = 0;
  LoadFixture(texts);
  ASSERT_EQ(LocaleInfo::Get().FirstDayOfWeek(), 1);
  // These are the nearest values outside 0 to 6. Shifted like a valid day, -1 would become 0,
  // which the stored 1 tells apart.
  for (int systemDay : {-1, 7}) {
    texts_.firstDayOfWeek = systemDay;
    EXPECT_EQ(LocaleInfo::Get().Load(), 0) << systemDay;
    EXPECT_EQ(LocaleInfo::Get().FirstDayOfWeek(), 1) << systemDay;
  }
  // A new first day alone is a change.
  texts_.firstDayOfWeek = 6;
  EXPECT_EQ(LocaleInfo::Get().Load(), 1);
  EXPECT_EQ(LocaleInfo::Get().FirstDayOfWeek(), 0);
}

// The C library's own locale data, read by name: the C locale is always
// there, a Monday-first locale with dotted times only where installed.
TEST_F(LocaleInfoTest, CLocaleIsSundayFirstWithColon) {
  platform::LocaleTexts texts;
  ASSERT_TRUE(platform::LocaleRead("C", texts));
  LoadFixture(texts);
  EXPECT_EQ(LocaleInfo::Get().FirstDayOfWeek(), 0);
  EXPECT_EQ(LocaleInfo::Get().TimeSeparator(&out_), 0);
  EXPECT_EQ(Text(out_), ":");
}

TEST_F(LocaleInfoTest, FinnishLocaleIsMondayFirstWithDot) {
  platform::LocaleTexts texts;
  // The skip also returns from the test, so texts that could not be read are never loaded.
  if (!platform::LocaleRead("fi_FI.UTF-8", texts)) GTEST_SKIP() << "locale fi_FI.UTF-8 is not installed";
  LoadFixture(texts);
  EXPECT_EQ(LocaleInfo::Get().FirstDayOfWeek(), 1);
  EXPECT_EQ(LocaleInfo::Get().TimeSeparator(&out_), 0);
  EXPECT_EQ(Text(out_), ".");
}

struct ParseCase {
  const char *text;
  int which;  // 0 long month, 1 short month, 2 long day, 3 short day, 4 AM/PM 12-hour, 5 AM/PM 24-hour
  int32 index;
  int moved;
};

// Months are replaced with English names while the days stay German, so the rows below mix both
// languages.
TEST_F(LocaleInfoTest, ParsesNamesWithoutCase) {
  platform::LocaleTexts english = GermanTexts();
  const char *months[12] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
  for (int i = 0; i < 12; ++i) {
    english.months[i] = months[i];
    english.shortMonths[i] = std::string(months[i], 3);
  }
  english.am = "AM";
  english.pm = "P.M.";
  LoadFixture(english);
  // A match moves the cursor by the length of the name, and a miss gives -1 without moving it.
  // Long month parsing also takes the short form: "Jun" gives 5 and moves 3. In 24-hour mode the
  // AM/PM parser answers 0 and consumes nothing.
  const ParseCase cases[] = {
      {"june 5", 0, 5, 4},    {"DECEMBER", 0, 11, 8}, {"Jun", 0, 5, 3},     {"xyz", 0, -1, 0},
      {"sep 1", 1, 8, 3},     {"Mo", 1, -1, 0},       {"montag,", 2, 1, 6}, {"DI", 3, 2, 2},
      {"p.m. x", 4, 1, 4},    {"am", 4, 0, 2},        {"x", 4, -1, 0},      {"13:00", 5, 0, 0},
  };
  LocaleInfo &info = LocaleInfo::Get();
  for (const ParseCase &c : cases) {
    const std::string text = c.text;
    const uInt8 *begin = reinterpret_cast<const uInt8 *>(text.data());
    const uInt8 *end = begin + text.size();
    const uInt8 *cursor = begin;
    // No row expects -2, so a which value without a case would fail and not pass for a miss.
    int32 index = -2;
    switch (c.which) {
      case 0: index = info.ParseLongMonthName(&cursor, end); break;
      case 1: index = info.ParseShortMonthName(&cursor, end); break;
      case 2: index = info.ParseLongDayName(&cursor, end); break;
      case 3: index = info.ParseShortDayName(&cursor, end); break;
      case 4: index = info.ParseAmPm(&cursor, end, false); break;
      case 5: index = info.ParseAmPm(&cursor, end, true); break;
    }
    EXPECT_EQ(index, c.index) << c.text;
    EXPECT_EQ(cursor - begin, c.moved) << c.text;
  }
}

TEST_F(LocaleInfoTest, TimeManagerLoadsAndDisposesTheRecord) {
  LoadFixture(GermanTexts());
  // Finishing drops the record but leaves the fixture installed, so the TimeMgrInit below loads
  // the German names again.
  TimeMgrFinish();
  EXPECT_EQ(LocaleInfo::Get().LongDayName(&out_, 1), 2);
  ASSERT_EQ(TimeMgrInit(), 0);
  EXPECT_EQ(LocaleInfo::Get().LongDayName(&out_, 1), 0);
  EXPECT_EQ(Text(out_), "Montag");
}
}  // namespace
