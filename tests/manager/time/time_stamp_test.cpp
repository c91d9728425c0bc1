// Time stamps: the split of doubles, 128-bit arithmetic, file times, the
// millisecond comparison across the wrap and rounding to integers.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "zr/time.h"

namespace {
// Checks time stamps made of a signed count of whole seconds and an unsigned 64-bit fraction that
// is added on top. Inputs and expected results are mostly exact bit patterns, so a slip in a
// carry, a sign or a rounding shows at once. Only the clock test depends on the machine, and it
// allows five seconds either way. The constant is the file time of second 0, counted in 100 ns
// units from 1601.
constexpr uInt64 kEpochFileTime = 0x0153B281E0FB4000ull;

// The value is seconds + fraction / 2^64, so Stamp(-1, 0x8000000000000000) is -0.5.
QJTime Stamp(int64 seconds, uInt64 fraction) {
  QJTime t;
  QJTimeSetSeconds(t, seconds);
  QJTimeSetFraction(t, fraction);
  return t;
}

struct DoubleCase {
  double value;
  int64 seconds;
  uInt64 fraction;
};

// The seconds are the floor of the value and the fraction is the rest above it: -1.25 becomes -2
// and 0.75, whose bits are 0xC000000000000000. NaN and values that are too large end at the
// largest stamp.
TEST(TimeStamp, DoublesSplitExactly) {
  const double inf = std::numeric_limits<double>::infinity();
  const DoubleCase cases[] = {
      {0.0, 0, 0},
      {1.5, 1, 0x8000000000000000ull},
      {-0.5, -1, 0x8000000000000000ull},
      {-1.25, -2, 0xC000000000000000ull},
      {3.0, 3, 0},
      {-3.0, -3, 0},
      {std::ldexp(1.0, -64), 0, 1},
      {std::ldexp(1.0, -140), 0, 0},  // below 2^-139: zero
      {-std::ldexp(1.0, -140), 0, 0},
      {inf, 0x7FFFFFFFFFFFFFFFll, ~0ull},
      {std::nan(""), 0x7FFFFFFFFFFFFFFFll, ~0ull},
      {-inf, std::numeric_limits<int64>::min(), 0},
      {1e300, 0x7FFFFFFFFFFFFFFFll, ~0ull},
  };
  for (const DoubleCase &c : cases) {
    SCOPED_TRACE(c.value);
    QJTime t;
    QJTimeFromDouble(c.value, &t);
    EXPECT_EQ(QJTimeSeconds(t), c.seconds);
    EXPECT_EQ(QJTimeFraction(t), c.fraction);
  }
  for (double v : {0.0, 1.5, -0.5, 123456789.25, -987654.125, 3.0e9}) {
    QJTime t;
    QJTimeFromDouble(v, &t);
    EXPECT_EQ(QJTimeToDouble(t), v);
  }
}

TEST(TimeStamp, AddingCarriesAcrossTheWords) {
  QJTime a = Stamp(5, ~0ull);
  QJTimeAdd(&a, Stamp(0, 1));
  EXPECT_EQ(QJTimeSeconds(a), 6);
  EXPECT_EQ(QJTimeFraction(a), 0u);
  QJTime b = Stamp(-1, 0x8000000000000000ull);  // -0.5
  QJTimeAdd(&b, Stamp(0, 0x8000000000000000ull));
  EXPECT_EQ(QJTimeSeconds(b), 0);
  EXPECT_EQ(QJTimeFraction(b), 0u);
  // The carry stops after count further words.
  uInt32 words[6] = {~0u, ~0u, ~0u, ~0u, 7, 0};
  // The four low words are all ones, so adding 1 turns them to 0 and still carries out. A carry
  // that ran on would make the 7 an 8.
  AddCarry64(words, 2, 1, 0, 1);
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[2], 0u);
  EXPECT_EQ(words[3], 0u);
  EXPECT_EQ(words[4], 7u);
}

TEST(TimeStamp, OrderComparesSecondsSigned) {
  EXPECT_TRUE(QJTimeLess(Stamp(-1, ~0ull), Stamp(0, 0)));
  EXPECT_TRUE(QJTimeLess(Stamp(3, 1), Stamp(3, 2)));
  EXPECT_FALSE(QJTimeLess(Stamp(3, 2), Stamp(3, 2)));
  EXPECT_FALSE(QJTimeLess(Stamp(4, 0), Stamp(3, ~0ull)));
}

TEST(TimeStamp, FileTimes) {
  EXPECT_EQ(QJTimeToFileTime(Stamp(0, 0)), kEpochFileTime);
  EXPECT_EQ(QJTimeToFileTime(Stamp(1, 0x8000000000000000ull)), kEpochFileTime + 15000000);
  EXPECT_EQ(QJTimeToFileTime(Stamp(-1, 0x8000000000000000ull)), kEpochFileTime - 5000000);
  // 36525 days of 86400 seconds. The count is too large for a signed 32-bit integer but fits the
  // unsigned one used below.
  const uInt64 ft = kEpochFileTime + 3155760000ull * 10000000ull;  // 2004-01-01
  FileTime f = {uInt32(ft), uInt32(ft >> 32)};
  QJTime t;
  FileTimeToQJTime(&t, &f);
  EXPECT_EQ(QJTimeSeconds(t), 3155760000ll);
  EXPECT_EQ(QJTimeToFileTime(t), ft);
  uInt32 seconds = 0;
  FileTimeToSecs(&f, &seconds);
  EXPECT_EQ(seconds, 3155760000u);
  FileTime back;
  SecsToWin32FileTime(3155760000.0, &back);
  EXPECT_EQ(back.low, f.low);
  EXPECT_EQ(back.high, f.high);
}

TEST(TimeStamp, NowAgreesWithTheSystemClock) {
  const double unixNow = double(time(nullptr));
  double now;
  GetFloat64Time(&now);
  EXPECT_NEAR(now - 2082844800.0, unixNow, 5.0);
  EXPECT_NEAR(double(TimeInSecs()) - 2082844800.0, unixNow, 5.0);
  SecsAndMillis sm;
  GetSecsAndMillis(&sm);
  EXPECT_NEAR(double(sm.seconds) - 2082844800.0, unixNow, 5.0);
  EXPECT_GE(sm.millis, 0);
  EXPECT_LT(sm.millis, 1000);
}

TEST(TimeStamp, MillisecondComparisonSurvivesTheWrap) {
  EXPECT_GT(MillisecCmp(5, 0xFFFFFFF0u), 0);
  EXPECT_LT(MillisecCmp(0xFFFFFFF0u, 5), 0);
  EXPECT_EQ(MillisecCmp(0xFFFFFFF0u, 0xFFFFFFF0u), 0);
  // The difference is taken modulo 2^32: 0x10 - 0xFFFFFFF0 leaves 0x20.
  EXPECT_EQ(MillisecCmp(0x10, 0xFFFFFFF0u), 0x20);
}

}  // namespace
