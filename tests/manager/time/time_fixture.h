// Shared set-up of the time tests: a pinned time zone (US Eastern rules
// written out, so no zone database is needed), the time manager, and
// helpers that compute engine seconds independently of the engine.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tests/support/engine_setup.h"
#include "zr/time.h"

constexpr int64 kUnixToEngine = 2082844800;

// Engine seconds of a UTC calendar time.
inline int64 EngineSecondsUtc(int year, int month, int day, int hour, int minute, int second) {
  tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return int64(timegm(&t)) + kUnixToEngine;
}

inline QJTime StampOfSeconds(int64 seconds) {
  QJTime t;
  QJTimeSetSeconds(t, seconds);
  QJTimeSetFraction(t, 0);
  return t;
}

class PinnedZoneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    EnsureManagerCore();
    EXPECT_EQ(TimeMgrInit(), kErrNone);
  }
};
