// Local time with the zone pinned: calendar fields for 2000 (through the C
// library) and 2040 (past 32-bit C times), the way back, date records,
// impossible dates and clamping.
#include <cstdint>

#include "tests/manager/time/time_fixture.h"

namespace {
struct LocalCase {
  const char *name;
  int year, month, day, hour;  // UTC, minutes and seconds 4:05
  LocalTimeFields expected;
};

// Eastern time: UTC-5, UTC-4 in summer. Past 2038 the daylight flag reads
// 0, but the offset is still the one in force at that instant.
const LocalCase kLocalCases[] = {
    {"2000 summer", 2000, 7, 4, 12, {5, 4, 8, 4, 6, 100, 2, 185, 1}},
    {"2000 winter", 2000, 1, 15, 3, {5, 4, 22, 14, 0, 100, 5, 13, 0}},
    {"2000 leap day", 2000, 2, 29, 17, {5, 4, 12, 29, 1, 100, 2, 59, 0}},
    {"2040 summer", 2040, 7, 4, 12, {5, 4, 8, 4, 6, 140, 3, 185, 0}},
    {"2040 winter", 2040, 1, 15, 3, {5, 4, 22, 14, 0, 140, 6, 13, 0}},
    {"2040 leap day", 2040, 2, 29, 17, {5, 4, 12, 29, 1, 140, 3, 59, 0}},
    {"1903 (before C times)", 1903, 12, 31, 12, {5, 4, 7, 31, 11, 3, 4, 364, 0}},
};

TEST_F(PinnedZoneTest, LocalFieldsOf2000And2040) {
  for (const LocalCase &c : kLocalCases) {
    SCOPED_TRACE(c.name);
    const QJTime t = StampOfSeconds(EngineSecondsUtc(c.year, c.month, c.day, c.hour, 4, 5));
    LocalTimeFields f;
    double fraction = -1;
    QJTimeToLocalFields(t, &f, &fraction);
    EXPECT_EQ(fraction, 0.0);
    const LocalTimeFields &e = c.expected;
    EXPECT_EQ(f.second, e.second);
    EXPECT_EQ(f.minute, e.minute);
    EXPECT_EQ(f.hour, e.hour);
    EXPECT_EQ(f.day, e.day);
    EXPECT_EQ(f.month, e.month);
    EXPECT_EQ(f.year, e.year);
    EXPECT_EQ(f.weekDay, e.weekDay);
    EXPECT_EQ(f.yearDay, e.yearDay);
    EXPECT_EQ(f.dst, e.dst);
    // And back: the fields give the same stamp.
    QJTime back;
    const double half = 0.5;
    ASSERT_EQ(LocalFieldsToQJTime(&f, &half, &back), 0);
    EXPECT_EQ(QJTimeSeconds(back), QJTimeSeconds(t));
    EXPECT_EQ(QJTimeFraction(back), 0x8000000000000000ull);
  }
}

TEST_F(PinnedZoneTest, AFractionJustBelowTheNextSecondCountsAsIt) {
  QJTime t = StampOfSeconds(EngineSecondsUtc(2000, 1, 1, 4, 59, 59));
  QJTimeSetFraction(t, 0xFFFFFFFFFFFFDC00ull);
  LocalTimeFields f;
  double fraction = -1;
  QJTimeToLocalFields(t, &f, &fraction);
  EXPECT_EQ(f.hour, 0);
  EXPECT_EQ(f.minute, 0);
  EXPECT_EQ(f.second, 0);
  EXPECT_EQ(f.day, 1);
  EXPECT_EQ(fraction, 0.0);
  QJTimeSetFraction(t, 0xFFFFFFFFFFFFDBFFull);
  QJTimeToLocalFields(t, &f, &fraction);
  EXPECT_EQ(f.second, 59);
  EXPECT_GT(fraction, 0.99);
}

TEST_F(PinnedZoneTest, StampsOutsideTheFileTimeRangeGiveTheEpoch) {
  LocalTimeFields f;
  QJTimeToLocalFields(StampOfSeconds(-9561628800ll - 1), &f, nullptr);  // before 1601
  const LocalTimeFields epoch = {0, 0, 0, 1, 0, 4, 5, 0, 0};
  EXPECT_EQ(std::memcmp(&f, &epoch, sizeof f), 0);
  // The last stamp, a fraction short of a second that does not exist.
  QJTime last = StampOfSeconds(INT64_MAX);
  QJTimeSetFraction(last, 0xFFFFFFFFFFFFFFFFull);
  QJTimeToLocalFields(last, &f, nullptr);
  EXPECT_EQ(std::memcmp(&f, &epoch, sizeof f), 0);
}

TEST_F(PinnedZoneTest, DateRecordsCountFromOne) {
  DateRec d;
  SecsToDate(uInt32(EngineSecondsUtc(2000, 12, 31, 17, 0, 0)), &d);
  EXPECT_EQ(d.year, 2000);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(d.hour, 12);
  EXPECT_EQ(d.weekDay, 1);   // Sunday
  EXPECT_EQ(d.yearDay, 366);  // leap year
  EXPECT_EQ(DateToSecs(&d), uInt32(EngineSecondsUtc(2000, 12, 31, 17, 0, 0)));
}

// The calendar decides: February has 28 days in a common year, so
// February 30 is March 2 there, and March 1 in a leap year.
TEST_F(PinnedZoneTest, February30RollsIntoMarchByTheCalendar) {
  const struct {
    int year;
    int marchDay;
  } cases[] = {{2001, 2}, {2000, 1}, {1900, 2}, {2040, 1}, {2041, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.year);
    DateRec feb30 = {0, 0, 12, 30, 2, c.year, 0, 0, 0};
    DateRec march = {0, 0, 12, c.marchDay, 3, c.year, 0, 0, 0};
    if (c.year > 1903) {
      EXPECT_EQ(DateToSecs(&feb30), DateToSecs(&march));
    } else {
      LocalTimeFields f = {0, 0, 12, 30, 1, c.year - 1900, 0, 0, -1};
      LocalTimeFields m = {0, 0, 12, c.marchDay, 2, c.year - 1900, 0, 0, -1};
      QJTime a, b;
      ASSERT_EQ(LocalFieldsToQJTime(&f, nullptr, &a), 0);
      ASSERT_EQ(LocalFieldsToQJTime(&m, nullptr, &b), 0);
      EXPECT_EQ(QJTimeSeconds(a), QJTimeSeconds(b));
    }
  }
  // Months outside 1..12 carry into the year.
  LocalTimeFields month13 = {0, 0, 0, 1, 12, 100, 0, 0, -1};
  LocalTimeFields january = {0, 0, 0, 1, 0, 101, 0, 0, -1};
  QJTime a, b;
  EXPECT_EQ(LocalFieldsToQJTime(&month13, nullptr, &a), kErrNone);
  EXPECT_EQ(LocalFieldsToQJTime(&january, nullptr, &b), kErrNone);
  EXPECT_EQ(QJTimeSeconds(a), QJTimeSeconds(b));
}

TEST_F(PinnedZoneTest, ImpossibleTimesGiveTheZeroStampAndAnError) {
  const LocalTimeFields bad[] = {
      {0, 0, 24, 1, 0, 100, 0, 0, -1},
      {0, 60, 0, 1, 0, 100, 0, 0, -1},
      {-1, 0, 0, 1, 0, 100, 0, 0, -1},
      {0, 0, 0, 1, 0, -400, 0, 0, -1},  // year 1500
  };
  for (const LocalTimeFields &f : bad) {
    QJTime t = StampOfSeconds(99);
    EXPECT_EQ(LocalFieldsToQJTime(&f, nullptr, &t), 1);
    EXPECT_EQ(QJTimeSeconds(t), 0);
    EXPECT_EQ(QJTimeFraction(t), 0u);
  }
}

TEST_F(PinnedZoneTest, ClampingToCTimes) {
  const int64 limit = kUnixToEngine + 0x7FFFFFFF;
  const struct {
    int64 seconds;
    int64 clamped;
    bool changed;
  } cases[] = {
      {EngineSecondsUtc(1900, 6, 1, 0, 0, 0), 0, true},
      {EngineSecondsUtc(2000, 6, 1, 0, 0, 0), EngineSecondsUtc(2000, 6, 1, 0, 0, 0), false},
      {limit, limit, false},
      {limit + 1, limit, true},
      {EngineSecondsUtc(2100, 1, 1, 0, 0, 0), limit, true},
  };
  for (const auto &c : cases) {
    QJTime t = StampOfSeconds(c.seconds);
    EXPECT_EQ(bool(QJTimeClampToTimeT(&t)), c.changed) << c.seconds;
    EXPECT_EQ(QJTimeSeconds(t), c.clamped);
  }
}
}  // namespace
