// Shared set-up of the time-format tests: a pinned zone (US Eastern rules
// written out, so no zone database is needed) and a fixture locale with a
// 24-hour time, a month-first date and English names, restored after
// each test.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "manager/locale/locale_internal.h"
#include "platform/locale/locale.h"
#include "tests/manager/locale/english_locale.h"
#include "tests/manager/memory/zone_guard.h"
#include "tests/support/engine_setup.h"
#include "zr/time.h"

class TimeFormatTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    EXPECT_EQ(TimeMgrInit(), kErrNone);
  }
  void SetUp() override {
    zone_.emplace();
    ZoneGuard::Set("EST5EDT,M3.2.0,M11.1.0");
    texts_ = EnglishTexts();
    platform::LocaleSetFixture(&texts_);
    LocaleInfo::Get().Dispose();
    LocaleInfo::Get().Load();
  }
  void TearDown() override {
    platform::LocaleSetFixture(nullptr);
    zone_.reset();
    LocaleInfo::Get().Dispose();
    LocaleInfo::Get().Load();
  }

  static platform::LocaleTexts EnglishTexts() {
    platform::LocaleTexts t = EnglishNames();
    t.shortDate = "MM/dd/yyyy";
    t.timeFormat = "HH:mm:ss";
    return t;
  }

  platform::LocaleTexts texts_;
  std::optional<ZoneGuard> zone_;
};
