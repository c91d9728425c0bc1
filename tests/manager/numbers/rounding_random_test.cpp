// Rounding doubles to 32-bit integers, and the random number generator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/numeric.h"

namespace {

// Pins how doubles become signed and unsigned 32-bit integers at ties, at the ends of the range
// and for NaN, then checks the random generator. Out-of-range doubles clamp to the nearest limit,
// and NaN gives the largest value. The generator keeps its state between calls, so the tests seed
// it before drawing, and a sequence depends on all draws since the last seed.
TEST(RndToNearest, TiesGoToTheEvenNeighbour) {
  // 0.49999999999999994 is the largest double below one half; adding 0.5 and truncating would
  // round it up to 1.
  const struct {
    double x;
    int32 expected;
  } cases[] = {{2.5, 2},          {3.5, 4},           {-2.5, -2},         {-3.5, -4},
               {0.5, 0},          {-0.5, 0},          {1.4999999999999998, 1},
               {0.49999999999999994, 0},              {-7.6, -8},         {1e10, 0x7FFFFFFF},
               {-1e10, int32(0x80000000u)},           {2147483647.0, 0x7FFFFFFF},
               {-2147483648.0, int32(0x80000000u)},   {2147483646.5, 2147483646},
               {std::numeric_limits<double>::quiet_NaN(), 0x7FFFFFFF}};
  for (const auto &c : cases) EXPECT_EQ(RndToNearest(c.x), c.expected) << c.x;
}

TEST(RndToNearest, UnsignedVersion) {
  const struct {
    double x;
    uInt32 expected;
  } cases[] = {{-0.4, 0},  {4.5, 4}, {5.5, 6}, {-1e10, 0}, {4294967294.5, 4294967294u},
               {4294967295.5, 0xFFFFFFFFu}, {1e12, 0xFFFFFFFFu}, {std::numeric_limits<double>::quiet_NaN(), 0xFFFFFFFFu}};
  for (const auto &c : cases) EXPECT_EQ(RndToNearestU32(c.x), c.expected) << c.x;
}

std::vector<double> Sequence(int32 n) {
  std::vector<double> values;
  for (int32 i = 0; i < n; ++i) {
    double r = -1;
    RandomGen(&r);
    values.push_back(r);
  }
  return values;
}

TEST(RandomGen, SameMillisecondGivesTheSameSequence) {
  RandomGenSeed(5000);
  const auto first = Sequence(50);
  RandomGenSeed(5000 + 16384 * 3);  // only the low 14 bits seed
  EXPECT_EQ(Sequence(50), first);
  RandomGenSeed(5001);
  EXPECT_NE(Sequence(50), first);
}

// A zero seed would stay zero in a recurrence that only multiplies, so 1234 takes its place.
TEST(RandomGen, ATickCountOfZeroModuloTheSeedRangeSeedsWith1234) {
  RandomGenSeed(1234);
  const auto expected = Sequence(20);
  RandomGenSeed(16384 * 7);
  EXPECT_EQ(Sequence(20), expected);
}

// The first value from seed 1234, worked out from the recurrence: the
// seeds are 1234, 1234 * 8191 and that times 8191 (each modulo 16384), and
// one step multiplies them by 171, 172 and 170 modulo 30269, 30307, 30323.
TEST(RandomGen, FollowsTheWichmannHillRecurrence) {
  RandomGenSeed(1234);
  double r;
  RandomGen(&r);
  // This gives y0 = 15150 and z0 = 1234, and the step below then yields 29400, 29705 and 27842.
  const int64 y0 = (1234 * 8191) % 16384, z0 = (y0 * 8191) % 16384;
  const double x = double(171 * 1234 % 30269), y = double(172 * y0 % 30307), z = double(170 * z0 % 30323);
  // The comparison is exact, so the terms must be added in this order to round the same way.
  double sum = x * (1.0 / 30269);
  sum += y * (1.0 / 30307);
  sum += z * (1.0 / 30323);
  EXPECT_EQ(r, sum - std::floor(sum));
}

TEST(RandomGen, ValuesLieInTheUnitInterval) {
  EnsureManagerCore();
  ASSERT_EQ(RandomGenInit(), kErrNone);
  double lowest = 1, highest = 0, sum = 0;
  constexpr int32 kCount = 20000;
  for (int32 i = 0; i < kCount; ++i) {
    double r;
    RandomGen(&r);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 1);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
    sum += r;
  }
  RandomGenFini();
  EXPECT_LT(lowest, 0.001);
  EXPECT_GT(highest, 0.999);
  // The mean of 20000 uniform values has a standard deviation near 0.002, so 0.01 allows about
  // five of them.
  EXPECT_NEAR(sum / kCount, 0.5, 0.01);
}

}  // namespace
